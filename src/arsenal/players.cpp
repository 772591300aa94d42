#include "arsenal/players.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdatePlayers(Game&) {}
void DrawPlayers(Game&) {}
void DrawStatus(Game&) {}
