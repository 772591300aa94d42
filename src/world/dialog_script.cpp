#include "world/dialog_script.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void UpdateScriptZones(Game&) {}
void UpdateDialog(Game&) {}
void DrawDialog(Game&) {}
