#pragma once
struct Game;

void UpdateSpawners(Game& g);
// A spawner on cell (column, row); `brood` and `heavy` pick its kind.
void PlaceSpawner(Game& g, int column, int row, int brood, int heavy);
