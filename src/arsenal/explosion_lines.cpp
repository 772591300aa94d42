#include "arsenal/explosion_lines.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateBlasts(Game&) {}
void DrawBlasts(Game&) {}
