#pragma once
// Steps on the cell grid that several monster kinds share.
#include <array>

#include "game/game.h"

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
