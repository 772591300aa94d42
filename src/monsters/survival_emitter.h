#pragma once
// The invisible spawners of the survival arenas: each counts the ticks since
// it was placed and releases monsters on its own cell as that count grows.
#include <cstdint>
#include <vector>

struct Game;

struct Spawner {
  float x = 0, y = 0;  // world pixels of the cell corner
  int16_t column = 0, row = 0;
  int32_t ticks = 0;      // game ticks since placement
  uint8_t brood = 0;      // releases only spitters and broodlings
  uint8_t heavy = 0;      // releases only robots, fire-ray hunters and bombers
  uint32_t released = 0;  // monsters it has let out, for the run's record
};

struct SpawnerList {
  std::vector<Spawner> list;  // in placement order
};

void UpdateSpawners(Game& g);
// A spawner on cell (column, row); `brood` and `heavy` pick its kind.
void PlaceSpawner(Game& g, int column, int row, int brood, int heavy);
// Forgets every spawner, as a new map starts.
void ClearSpawners(Game& g);
