#include "monsters/game_classes.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateMonsterKind(Game&, MonsterKind, int) {}
void DrawMonsterKind(Game&, MonsterKind, int) {}
void DrawNameLabels(Game&, MonsterKind) {}
void UpdateMines(Game&) {}
void DrawMines(Game&) {}
void UpdateRayEffects(Game&) {}
void DrawRayEffects(Game&) {}
void UpdateSpits(Game&) {}
void DrawSpits(Game&) {}
void UpdateFlames(Game&) {}
void DrawFlames(Game&) {}
void CreateRayEffectList(Game&) {}
