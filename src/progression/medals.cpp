#include "progression/medals.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void MedalPanelStep(Game&) {}
void DrawMedalPanel(Game&) {}
bool RaiseRank(Game&, const std::string&) { return false; }
