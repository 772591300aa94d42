#include "monsters/game_classes.h"

// The attack objects arrive with their own code; the hunters already start them.
void LaunchSpit(Game&, int, int, double, double) {}
void CastFlame(Game&, int, double, double) {}
void AddRayEffect(Game&, int, int, int, int) {}
void LayMine(Game&, int, int, int, double, double) {}
void UpdateMines(Game&) {}
void DrawMines(Game&) {}
void UpdateRayEffects(Game&) {}
void DrawRayEffects(Game&) {}
void UpdateSpits(Game&) {}
void DrawSpits(Game&) {}
void UpdateFlames(Game&) {}
void DrawFlames(Game&) {}
void CreateRayEffectList(Game&) {}
