/*
 * Finds paths and clear lines on the 17 x 13 grid for monsters and player 1. FindPathMonster and
 * FindPathPlayer fill the obstacle grid by their own rules and hand it to RunWaveSearch, which
 * spreads out from the start and then walks back from the target. The result stays in the
 * mission's one PathSearch until the next search overwrites it, so FindSafeCell copies what it
 * needs after each of its searches. The sight functions read the map cells directly and need no
 * search.
 */
#include "world/path_search.h"

#include <cstdlib>

#include "game/game.h"

// Clears the grids and the last result but leaves both switches alone, since a caller sets them
// before the search that begins with this reset.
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

// A player's cell by the centre of its box; -1 when absent.
bool PlayerCell(const Game& g, int i, int& c, int& r) {
  const Player& p = g.mission.players.p[i];
  // An absent player leaves c and r untouched, so callers must go by the returned bool.
  if (!p.present) return false;
  c = CellOf(p.x);
  r = CellOf(p.y);
  return true;
}

}  // namespace

// Expects a wave grid of zeros, as ResetSearch leaves it; old numbers would pass for visited
// cells. The start's own obstacle value is not tested, so a monster in a blocked cell can still
// leave it, while a blocked target elsewhere is never reached and gives false.
bool RunWaveSearch(PathSearch& s, int c0, int r0, int c1, int r1, int step_limit) {
  if (!Inside(c0, r0) || !Inside(c1, r1)) return false;
  s.wave[c0][r0] = 1;
  // The wave value is a byte: at most 254 layers whatever the caller asks.
  const int limit = step_limit <= 0 ? 256 : step_limit;
  // Each layer spreads from the cells the previous one reached; a cell's wave
  // is its distance, so this gives the same grid as sweeping every cell.
  std::array<uint8_t, 17 * 13> cols_a{}, rows_a{}, cols_b{}, rows_b{};
  uint8_t* cur_c = cols_a.data();
  uint8_t* cur_r = rows_a.data();
  uint8_t* nxt_c = cols_b.data();
  uint8_t* nxt_r = rows_b.data();
  int cur_n = 1;
  cur_c[0] = static_cast<uint8_t>(c0);
  cur_r[0] = static_cast<uint8_t>(r0);
  bool found = false;
  for (int j = 1; j < 255; ++j) {
    int nxt_n = 0;
    for (int i = 0; i < cur_n; ++i) {
      const int c = cur_c[i], r = cur_r[i];
      const int nc[4] = {c, c, c + 1, c - 1};
      const int nr[4] = {r + 1, r - 1, r, r};
      for (int k = 0; k < 4; ++k) {
        if (!Inside(nc[k], nr[k]) || s.wave[nc[k]][nr[k]] != 0 || s.obstacle[nc[k]][nr[k]] == 1) continue;
        // Marked on discovery, not when its turn comes, so a cell next to two front cells is
        // listed once and 17 * 13 entries are enough.
        s.wave[nc[k]][nr[k]] = static_cast<uint8_t>(j + 1);
        nxt_c[nxt_n] = static_cast<uint8_t>(nc[k]);
        nxt_r[nxt_n] = static_cast<uint8_t>(nr[k]);
        ++nxt_n;
      }
    }
    // Stands before the target test, so a target first reached in the limiting layer does not
    // count: a limit of 4 finds targets up to two steps away. The 256 used for "no limit" is never
    // met, as j + 1 ends at 255.
    if (j + 1 == limit) break;
    if (s.wave[c1][r1] != 0) {
      found = true;
      break;
    }
    if (nxt_n == 0) break;  // nothing left to reach
    std::swap(cur_c, nxt_c);
    std::swap(cur_r, nxt_r);
    cur_n = nxt_n;
  }
  if (!found) return false;

  s.path_length = static_cast<uint8_t>(s.wave[c1][r1] - 1);
  int c = c1, r = r1;
  // Steps back each time to a neighbour whose wave is one lower. A target holding 4 gives length 3
  // and fills entries 3, 2, 1. The last pass lands on the start, so the direction left behind is
  // the first move.
  for (int k = s.path_length; k >= 1; --k) {
    s.path_columns[k] = static_cast<uint8_t>(c);
    s.path_rows[k] = static_cast<uint8_t>(r);
    const int want = s.wave[c][r] - 1;
    // Neighbour order column + 1, column - 1, row + 1, row - 1; the code is
    // the direction of travel from that neighbour back to this cell.
    const int dc[4] = {1, -1, 0, 0};
    const int dr[4] = {0, 0, 1, -1};
    // 0 left, 1 up, 2 right, 3 down: coming from the neighbour at column + 1 means moving left,
    // hence the leading 0.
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
  // Reached only on success; after a failed search the switch stays set and applies to the next
  // one.
  s.danger_switch = false;
  return true;
}

bool FindPathMonster(Game& g, int c0, int r0, int c1, int r1, bool cautious, int step_limit) {
  PathSearch& s = g.mission.path;
  ResetSearch(s);
  if (c0 == c1 && r0 == r1) return false;
  const Difficulty d = g.state.difficulty;
  // A hazard blocks by the difficulty's caution, drawn afresh for each hazard.
  const auto avoids = [&] {
    // The draws come before the fixed tests, so Normal and Hard use up random numbers even when
    // the map's switch or `cautious` settles the answer. A cell with both a bomb and a blast is
    // asked about twice and has two chances to block.
    if (d == Difficulty::Normal && g.rng.random(8) == 0) return true;
    if (d == Difficulty::Hard && g.rng.random(4) == 0) return true;
    return d == Difficulty::Nightmare || g.mission.map.pathfinder != 0 || cautious;
  };
  for (int c = 0; c < 17; ++c)
    for (int r = 0; r < 13; ++r) {
      const MapCell& cell = g.mission.map.cell(c, r);
      uint8_t blocked = cell.solid ? 1 : 0;
      if (!blocked) {
        // Every hazard is tried, so each search draws the same count of randoms.
        if (cell.has_bomb && avoids()) blocked = 1;
        if (cell.blast && avoids()) blocked = 1;
        if (s.danger_switch && cell.danger && avoids()) blocked = 1;
      }
      s.obstacle[c][r] = blocked;
    }
  return RunWaveSearch(s, c0, r0, c1, r1, step_limit);
}

bool FindPathPlayer(Game& g, int c0, int r0, int c1, int r1, int step_limit) {
  PathSearch& s = g.mission.path;
  ResetSearch(s);
  if (c0 == c1 && r0 == r1) return false;
  const bool can_push = g.mission.players.p[1].can_push;
  for (int c = 0; c < 17; ++c)
    for (int r = 0; r < 13; ++r) {
      const MapCell& cell = g.mission.map.cell(c, r);
      // Burning and endangered cells do not count here, unlike in a monster's search.
      s.obstacle[c][r] = cell.solid && !(cell.has_bomb && can_push) ? 1 : 0;
    }
  return RunWaveSearch(s, c0, r0, c1, r1, step_limit);
}

SafeCell FindSafeCell(Game& g, int c, int r, int radius) {
  SafeCell out{c, r, kNoSafeDirection};
  int best = 250;
  for (int dc = c - radius; dc <= c + radius; ++dc)
    for (int dr = r - radius; dr <= r + radius; ++dr) {
      if (!InGrid(dc, dr) || g.mission.map.cell(dc, dr).danger) continue;
      // The search to one's own cell gives false, so that cell is not picked here even when no
      // danger covers it. The radius bounds both the scanned square and the wave.
      if (!FindPathMonster(g, c, r, dc, dr, false, radius)) continue;
      const int len = g.mission.path.path_length;
      // Only a strictly shorter path replaces the best, so among equals the first scanned wins:
      // the leftmost column, then the topmost row.
      if (len > 0 && len < best) {
        best = len;
        out = {dc, dr, g.mission.path.first_direction};
      }
    }
  if (out.direction != kNoSafeDirection) return out;
  // Nowhere safe in reach: at least step off into any open neighbour.
  constexpr int kDc[4] = {1, -1, 0, 0};
  constexpr int kDr[4] = {0, 0, -1, 1};
  constexpr uint8_t kCode[4] = {2, 0, 1, 3};
  // Tries right, left, up, down without looking at danger. The cell returned is still (c, r); only
  // the direction tells the caller to move.
  for (int k = 0; k < 4; ++k) {
    const int nc = c + kDc[k], nr = r + kDr[k];
    if (InGrid(nc, nr) && !g.mission.map.cell(nc, nr).solid) return {c, r, kCode[k]};
  }
  return out;
}

bool SeeThrough(const Game& g, int c, int r) {
  if (!InGrid(c, r)) return false;
  const MapCell& cell = g.mission.map.cell(c, r);
  return !cell.solid || cell.has_bomb;
}

bool SeesPlayer(const Game& g, int i, int c, int r, int range, int direction) {
  int pc = 0, pr = 0;
  if (direction < 0 || direction > 3 || !PlayerCell(g, i, pc, pr)) return false;
  constexpr int kDc[4] = {-1, 0, 1, 0};  // 0 left, 1 up, 2 right, 3 down
  constexpr int kDr[4] = {0, -1, 0, 1};
  // Starts at 0, so range 3 covers the viewer's own cell and three more.
  for (int k = 0; k <= range; ++k) {
    const int cc = c + kDc[direction] * k, rr = r + kDr[direction] * k;
    if (!SeeThrough(g, cc, rr)) return false;
    if (cc == pc && rr == pr) return true;
  }
  return false;
}

// Directions are numbered differently here than in SeesPlayer and the path codes: 0 is up here but
// left there, so a code must be converted before it is passed across.
int FlameLine(Game& g, int c, int r, int direction) {
  if (direction < 0 || direction > 3) return 0;
  constexpr int kDc[4] = {0, 0, 1, -1};  // 0 up, 1 down, 2 right, 3 left
  constexpr int kDr[4] = {-1, 1, 0, 0};
  int free_cells = 0;
  // Needs no bound of its own, because SeeThrough is false beyond the grid.
  for (int cc = c, rr = r;; cc += kDc[direction], rr += kDr[direction]) {
    if (!SeeThrough(g, cc, rr)) break;
    ++free_cells;
    if (!g.mission.path.line_damage_switch) continue;
    for (int i = 1; i <= 2; ++i) {
      int pc = 0, pr = 0;
      if (!PlayerCell(g, i, pc, pr) || pc != cc || pr != rr) continue;
      HurtPlayer(g, i, 1);
      PlayerHit(g, i);
    }
  }
  // The starting cell was counted too: with it and two more cells open the count is 3 and the
  // result 2.
  return free_cells - 1;
}

int Manhattan(int c1, int r1, int c2, int r2) { return std::abs(c1 - c2) + std::abs(r1 - r2); }
