#include "monsters/blast_hits.h"

// Filled in by the monster families; no monster exists yet.
void HitByBlast(Game&, MonsterKind, const Rect&, bool) {}
void HitPoolByBlast(Game&, MonsterKind, const Rect&, int) {}
void HitMinesByBlast(Game&, const Rect&) {}
int CountMonstersTouching(const Game&, const Rect&) { return 0; }
