#include "world/map_engine.h"
#include "shell/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void ClearMap(Game&) {}
void UpdateCellRects(Game&) {}
void DrawMapBackground(Game&) {}
void DrawWallShadows(Game&) {}
void DrawWalls(Game&) {}
void DrawDestWallShadows(Game&) {}
void DrawDestWalls(Game&) {}
bool MapCellSolid(const Game&, int column, int row) { return column < 0 || column > 16 || row < 0 || row > 12; }
