#include "world/path_search.h"

#include <cstdlib>

#include "game/game.h"

void ResetSearch(PathSearch& s) {
  for (auto& col : s.obstacle) col.fill(0);
  for (auto& col : s.wave) col.fill(0);
  s.path_columns.fill(0);
  s.path_rows.fill(0);
  s.path_length = 0;
  s.first_direction = kNoDirection;
}

namespace {

bool Inside(int c, int r) { return c >= 0 && c < 17 && r >= 0 && r < 13; }

}  // namespace

bool RunWaveSearch(PathSearch& s, int c0, int r0, int c1, int r1, int step_limit) {
  if (!Inside(c0, r0) || !Inside(c1, r1)) return false;
  s.wave[c0][r0] = 1;
  // The wave value is a byte: at most 254 layers whatever the caller asks.
  const int limit = step_limit <= 0 ? 256 : step_limit;
  bool found = false;
  for (int j = 1; j < 255; ++j) {
    for (int c = 0; c < 17; ++c) {
      for (int r = 0; r < 13; ++r) {
        if (s.wave[c][r] != j) continue;
        const int nc[4] = {c, c, c + 1, c - 1};
        const int nr[4] = {r + 1, r - 1, r, r};
        for (int k = 0; k < 4; ++k) {
          if (!Inside(nc[k], nr[k]) || s.wave[nc[k]][nr[k]] != 0 || s.obstacle[nc[k]][nr[k]] == 1) continue;
          s.wave[nc[k]][nr[k]] = static_cast<uint8_t>(j + 1);
        }
      }
    }
    if (j + 1 == limit) break;
    if (s.wave[c1][r1] != 0) {
      found = true;
      break;
    }
  }
  if (!found) return false;

  s.path_length = static_cast<uint8_t>(s.wave[c1][r1] - 1);
  int c = c1, r = r1;
  for (int k = s.path_length; k >= 1; --k) {
    s.path_columns[k] = static_cast<uint8_t>(c);
    s.path_rows[k] = static_cast<uint8_t>(r);
    const int want = s.wave[c][r] - 1;
    // Neighbour order column + 1, column - 1, row + 1, row - 1; the code is
    // the direction of travel from that neighbour back to this cell.
    const int dc[4] = {1, -1, 0, 0};
    const int dr[4] = {0, 0, 1, -1};
    const uint8_t code[4] = {0, 2, 1, 3};
    for (int n = 0; n < 4; ++n) {
      const int pc = c + dc[n], pr = r + dr[n];
      if (!Inside(pc, pr) || s.wave[pc][pr] != want) continue;
      s.first_direction = code[n];
      c = pc;
      r = pr;
      if (k > 1) s.obstacle[c][r] = 3;
      break;
    }
  }
  s.obstacle[c1][r1] = 4;
  s.obstacle[c0][r0] = 2;
  s.danger_switch = false;
  return true;
}

bool FindPathPlayer(Game& g, int c0, int r0, int c1, int r1, int step_limit) {
  PathSearch& s = g.path;
  ResetSearch(s);
  if (c0 == c1 && r0 == r1) return false;
  const bool can_push = g.players.p[1].can_push;
  for (int c = 0; c < 17; ++c)
    for (int r = 0; r < 13; ++r) {
      const MapCell& cell = g.map.cell(c, r);
      s.obstacle[c][r] = cell.solid && !(cell.has_bomb && can_push) ? 1 : 0;
    }
  return RunWaveSearch(s, c0, r0, c1, r1, step_limit);
}

int Manhattan(int c1, int r1, int c2, int r2) { return std::abs(c1 - c2) + std::abs(r1 - r2); }
