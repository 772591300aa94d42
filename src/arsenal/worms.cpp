#include "arsenal/worms.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateWorms(Game&) {}
void DrawWorms(Game&) {}
