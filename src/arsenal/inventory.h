#pragma once
struct Game;

void InventoryStep(Game& g);
bool InventoryPanelOpen(const Game& g);
void DrawInventoryPanel(Game& g);
void DrawFloorItems(Game& g);
