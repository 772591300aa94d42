#pragma once
// Steps on the cell grid that several monster kinds share.
#include <array>

#include "game/game.h"

inline constexpr int kDc[4] = {0, 0, 1, -1};  // by Direction: Up, Down, Right, Left
inline constexpr int kDr[4] = {-1, 1, 0, 0};

// The path search's codes (0 left, 1 up, 2 right, 3 down) as a walking direction.
constexpr Direction FromSearchCode(int code) {
  switch (code) {
    case 0: return Direction::Left;
    case 1: return Direction::Up;
    case 2: return Direction::Right;
    case 3: return Direction::Down;
    default: return Direction::None;
  }
}

constexpr MonsterSheet WalkSheet(Direction d) {
  switch (d) {
    case Direction::Up: return MonsterSheet::GoUp;
    case Direction::Down: return MonsterSheet::GoDown;
    case Direction::Left: return MonsterSheet::GoLeft;
    default: return MonsterSheet::GoRight;
  }
}

// A random wanderer's turn at a cell centre: half the time on along its way if
// that side is open, else a random open side, walked by a one-step path search;
// no decision again for `hold` ticks. Boxed in on every side, it stands.
void WanderTurn(Game& g, Monster& m, const std::array<bool, 4>& blocked, int hold);
