#include "world/trigger_system.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateTriggers(Game&) {}
