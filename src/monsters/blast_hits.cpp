#include "monsters/blast_hits.h"

// The pooled families and the mines arrive with their own code.
void HitPoolByBlast(Game&, MonsterKind, const Rect&, int) {}
void HitMinesByBlast(Game&, const Rect&) {}
