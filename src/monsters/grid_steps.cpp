/*
 * Picks a neighbouring cell at random, stores it as the monster's target and lets the path search,
 * not the draw, settle the direction it walks.
 */
#include "monsters/grid_steps.h"

void WanderTurn(Game& g, Monster& m, const std::array<bool, 4>& blocked, int hold) {
  if (blocked[0] && blocked[1] && blocked[2] && blocked[3]) {
    m.direction = Direction::None;
    return;
  }
  Direction d = Direction::None;
  if (g.rng.random(2) == 1 && m.direction != Direction::None && !blocked[static_cast<size_t>(m.direction)]) {
    d = m.direction;
  } else {
    // Ends because the test at the top has ruled out four blocked sides; without that return the
    // draw would repeat forever.
    do d = static_cast<Direction>(g.rng.random(4));
    while (blocked[static_cast<size_t>(d)]);
  }
  const int k = static_cast<int>(d);
  m.target_column = static_cast<uint8_t>(m.column + kDc[k]);
  m.target_row = static_cast<uint8_t>(m.row + kDr[k]);
  g.mission.path.danger_switch = false;
  m.direction = FindPathMonster(g, m.column, m.row, m.target_column, m.target_row, false, 1)
                    ? FromSearchCode(g.mission.path.first_direction)
                    : Direction::None;
  m.decision_hold = static_cast<decltype(m.decision_hold)>(hold);
}
