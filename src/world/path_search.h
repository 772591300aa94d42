#pragma once
// Breadth-first wave search over the 17 x 13 grid. One shared set of buffers:
// read a search's result before starting the next one.
#include <array>
#include <cstdint>

#include "shell/direction.h"

struct Game;

struct PathSearch {
  // 1 = blocked; after a found search 2 = start, 3 = path cell, 4 = target.
  std::array<std::array<uint8_t, 13>, 17> obstacle{};
  // 0 = unvisited; the start holds 1, a cell n steps away n + 1.
  std::array<std::array<uint8_t, 13>, 17> wave{};
  // Entry k (1..path_length) is the k-th cell after the start.
  std::array<uint8_t, 193> path_columns{}, path_rows{};
  uint8_t path_length = 0;
  Direction first_direction = Direction::None;  // None when no path was found
  // Set by a caller that wants `danger` cells to count as hazards; a found path clears it.
  bool danger_switch = false;
  // While set, FlameLine hurts the players standing on the line.
  bool line_damage_switch = false;
};

void ResetSearch(PathSearch& s);
// Runs the wave from (c0, r0) to (c1, r1) over the obstacle grid already filled
// in `s`; true when a path was found. A step limit of 0 allows 254 layers.
bool RunWaveSearch(PathSearch& s, int c0, int r0, int c1, int r1, int step_limit);
// A monster's search: walls block; a bomb, a burning cell and (with the danger
// switch) a cell in a bomb's cross block by the difficulty's caution, or always
// when `cautious` or the map's path-finder switch is set.
bool FindPathMonster(Game& g, int c0, int r0, int c1, int r1, bool cautious, int step_limit);
// Player 1's search: walls block, except a bomb's cell while player 1 can kick.
bool FindPathPlayer(Game& g, int c0, int r0, int c1, int r1, int step_limit);

struct SafeCell {
  int column = 0, row = 0;
  Direction direction = Direction::None;  // None: no safe cell and no free neighbour
};
// The nearest cell within `radius` that no bomb's cross covers, by path length.
SafeCell FindSafeCell(Game& g, int c, int r, int radius);
// Player i stands on the clear line of up to `range` cells from (c, r) in
// `direction` (None sees nothing).
bool SeesPlayer(const Game& g, int i, int c, int r, int range, Direction direction);
// Free cells after (c, r) in `direction` (None gives 0), -1 when (c, r) itself
// is blocked. Hurts players on it while the line damage switch is set.
int FlameLine(Game& g, int c, int r, Direction direction);
int Manhattan(int c1, int r1, int c2, int r2);
// Sight passes over floor and bombs, not walls or the grid's edge.
bool SeeThrough(const Game& g, int c, int r);
