#include "world/map_save_load.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
bool ReadMapFile(Game&, const std::string&) { return false; }
