#include "world/g_scenery.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateScenery(Game&) {}
void DrawSceneryLayer(Game&, int) {}
