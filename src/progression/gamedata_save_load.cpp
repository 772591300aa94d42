#include "progression/gamedata_save_load.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void LoadProgress(Game&) {}
