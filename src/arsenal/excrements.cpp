#include "arsenal/excrements.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateDroppings(Game&) {}
void DrawDroppings(Game&) {}
