#include "frontend/esc_menu.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
bool EscMenuTick(Game&) { return false; }
void DrawEscMenu(Game&) {}
