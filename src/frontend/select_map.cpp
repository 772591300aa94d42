#include "frontend/select_map.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void TFormSelectMap::Tick(Game&) {}
void TFormSelectMap::Draw(Game&) {}
void TFormSelectMap::RefreshLists(Game&) {}
bool TFormSelectMap::ShowScoreClick(Game&) { return false; }
