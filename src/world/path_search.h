#pragma once
// Breadth-first wave search over the 17 x 13 grid. One shared set of buffers:
// read a search's result before starting the next one.
#include <array>
#include <cstdint>

struct Game;

inline constexpr uint8_t kNoDirection = 255;

struct PathSearch {
  // 1 = blocked; after a found search 2 = start, 3 = path cell, 4 = target.
  std::array<std::array<uint8_t, 13>, 17> obstacle{};
  // 0 = unvisited; the start holds 1, a cell n steps away n + 1.
  std::array<std::array<uint8_t, 13>, 17> wave{};
  // Entry k (1..path_length) is the k-th cell after the start.
  std::array<uint8_t, 193> path_columns{}, path_rows{};
  uint8_t path_length = 0;
  uint8_t first_direction = kNoDirection;  // 0 left, 1 up, 2 right, 3 down
  bool danger_switch = false;
  bool line_damage_switch = false;
};

void ResetSearch(PathSearch& s);
// Runs the wave from (c0, r0) to (c1, r1) over the obstacle grid already filled
// in `s`; true when a path was found. A step limit of 0 allows 254 layers.
bool RunWaveSearch(PathSearch& s, int c0, int r0, int c1, int r1, int step_limit);
// Player 1's search: walls block, except a bomb's cell while player 1 can kick.
bool FindPathPlayer(Game& g, int c0, int r0, int c1, int r1, int step_limit);
int Manhattan(int c1, int r1, int c2, int r2);
