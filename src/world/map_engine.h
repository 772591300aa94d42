#pragma once
#include <string>
struct Game;

// The arena grid. Filled in by the map model.
struct MapGrid {
  bool loaded = false;
  std::string title;
};

void ClearMap(Game& g);
// Solid cell test for the pointer ring; cells outside the arena count as solid.
bool MapCellSolid(const Game& g, int column, int row);
void UpdateCellRects(Game& g);
void DrawMapBackground(Game& g);
void DrawWallShadows(Game& g);
void DrawWalls(Game& g);
void DrawDestWallShadows(Game& g);
void DrawDestWalls(Game& g);
