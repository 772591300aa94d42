#include "arsenal/bomb_unit.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateBombs(Game&) {}
void DrawBombs(Game&) {}
