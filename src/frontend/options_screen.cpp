#include "frontend/options_screen.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void OptionsTick(Game&) {}
void DrawOptionsScreen(Game&) {}
