#include "arsenal/inventory.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void InventoryStep(Game&) {}
bool InventoryPanelOpen(const Game&) { return false; }
void DrawInventoryPanel(Game&) {}
void DrawFloorItems(Game&) {}
