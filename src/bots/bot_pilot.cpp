#include "bots/bot_pilot.h"

#include <algorithm>
#include <cmath>

#include "game/game.h"
#include "world/dialog_script.h"
#include "world/trigger_text.h"

namespace {

constexpr int kDc[4] = {-1, 0, 1, 0};  // by facing: left, up, right, down
constexpr int kDr[4] = {0, -1, 0, 1};
constexpr int kMaxPath = kBotPathCells;
// How far ahead a bot reads the closing arena (ticks).
constexpr int kSuddenDeathSight = 400;

// What sets the skills apart: how soon a bot looks again, how far ahead it
// plans (cells), how often it errs (per thousand looks), the ticks of slack it
// keeps between itself and a blast, and whether it thinks one move further:
// where an opponent could still run to once a bomb is down.
struct SkillRow {
  int reaction;
  int depth;
  int errors;
  int margin;
  bool foresight;
};
constexpr SkillRow kSkills[3] = {
    {28, 5, 220, 4, false},  // easy
    {16, 9, 50, 10, true},   // normal
    {10, 12, 8, 16, true},   // hard
};

const SkillRow& Skill(const BotMind& m) { return kSkills[std::min<int>(m.skill, 2)]; }

int BombCell(double v) { return RoundHalfEven(v) / 48; }

bool Inside(int c, int r) { return c >= 0 && c < kMapColumns && r >= 0 && r < kMapRows; }

int FreshFuse(const Game& g, int owner) { return 1 + 5 * (StageReload(g, owner) + 1); }

// Ticks until a live bomb goes off by its own fuse, as `viewer` expects it.
int Fuse(const Game& g, const Bomb& b, int viewer) {
  if (b.remote && b.owner == -viewer) return 0;
  if (b.remote) return b.owner == viewer ? FreshFuse(g, viewer) : kNever;
  const int last = b.owner == kMonsterOwner ? 7 : 5;
  return b.countdown + 1 + std::max(0, last - b.frame) * (StageReload(g, b.owner) + 1);
}

struct LiveBomb {
  int column, row, power, at;
};

// Marks what one blast line burns: up to a wall, a crate (whose blast hurts
// nobody) or another bomb (which it sets off, handled by the caller).
template <class F>
void Cross(const Game& g, const std::array<std::array<int8_t, kMapRows>, kMapColumns>& bomb_at, const LiveBomb& b,
           F burn) {
  burn(b.column, b.row);
  for (int d = 0; d < 4; ++d)
    for (int k = 1; k <= b.power; ++k) {
      const int c = b.column + kDc[d] * k, r = b.row + kDr[d] * k;
      if (!Inside(c, r)) break;
      if (bomb_at[c][r] >= 0) {
        burn(c, r);
        break;
      }
      const MapCell& cell = g.mission.map.cell(c, r);
      if (cell.destructible || cell.solid) break;
      burn(c, r);
    }
}

struct Reach {
  std::array<std::array<int16_t, kMapRows>, kMapColumns> dist{};   // -1: not reached
  std::array<std::array<int8_t, kMapRows>, kMapColumns> parent{};  // facing taken into the cell
};

double Pace(const Player& p) { return std::max(0.5f, p.speed); }

int TicksPerCell(const Player& p) { return static_cast<int>(std::ceil(48.0 / Pace(p))) + 2; }

// Ticks the pilot needs to stand on the centre of (c, r), the cell it is in:
// a plan made from the cell counts from there, and a pilot caught between two
// cells walks back (or on) to line up before it turns.
int OffCentre(const Player& p, int c, int r) {
  const double px = std::abs(p.x - 48.0 * c) + std::abs(p.y - 48.0 * r);
  return static_cast<int>(std::ceil(px / Pace(p)));
}

// A bomb stops a pilot as a wall does once its layer has stepped off it; one
// still underfoot is only walkable for the pilot on it (the search's start).
bool Walkable(const Game& g, int c, int r) {
  return Inside(c, r) && !g.mission.map.cell(c, r).solid && !g.mission.map.cell(c, r).has_bomb;
}

// Is standing in (c, r) from tick `t0` to `t1` clear of its blasts, with `margin` to spare?
bool ClearAt(const BurnMap& b, int c, int r, int t0, int t1, int margin) {
  return b.from[c][r] - margin > t1 || b.until[c][r] + margin < t0;
}

// Cells the pilot reaches from (c0, r0) within `depth` steps without walking
// through a blast on the way; `start` is the tick it sets off; (wc, wr) is a
// cell taken as wall (a bomb about to be laid there).
void TimedReach(const Game& g, const BurnMap& burn, int c0, int r0, int tpc, int margin, int depth, int start,
                Reach& out, int wc = -1, int wr = -1) {
  for (auto& col : out.dist) col.fill(-1);
  std::array<std::pair<int8_t, int8_t>, kMapColumns * kMapRows> queue{};
  size_t head = 0, tail = 0;
  out.dist[c0][r0] = 0;
  out.parent[c0][r0] = -1;
  queue[tail++] = {static_cast<int8_t>(c0), static_cast<int8_t>(r0)};
  while (head < tail) {
    const auto [c, r] = queue[head++];
    const int k = out.dist[c][r];
    if (k >= depth) continue;
    for (int d = 0; d < 4; ++d) {
      const int nc = c + kDc[d], nr = r + kDr[d];
      if (!Walkable(g, nc, nr) || out.dist[nc][nr] >= 0 || (nc == wc && nr == wr)) continue;
      // A blast reaches the pilot's core from a third of the way into the cell
      // until two thirds of the way out of it.
      const int enter = start + k * tpc + tpc / 3;
      if (!ClearAt(burn, nc, nr, enter, enter + tpc + tpc / 3, margin)) continue;
      out.dist[nc][nr] = static_cast<int16_t>(k + 1);
      out.parent[nc][nr] = static_cast<int8_t>(d);
      queue[tail++] = {static_cast<int8_t>(nc), static_cast<int8_t>(nr)};
    }
  }
}

// The nearest reached cell no blast will touch; false when there is none.
// Among equally near ones it takes the one with the most open neighbours, so
// a pilot does not hide in a dead end an opponent's bomb can seal.
bool NearestShelter(const Game& g, const BurnMap& burn, const Reach& reach, int& sc, int& sr) {
  int best = kNever;
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      const int d = reach.dist[c][r];
      if (d < 0 || burn.from[c][r] != kNever) continue;
      int open = 0;
      for (int k = 0; k < 4; ++k) open += Walkable(g, c + kDc[k], r + kDr[k]) ? 1 : 0;
      const int cost = 4 * d + (open <= 1 ? 3 : 0);
      if (cost >= best) continue;
      best = cost;
      sc = c;
      sr = r;
    }
  return best != kNever;
}

// Writes the path from the pilot to (c, r) into the mind.
void TakePath(BotMind& m, const Reach& reach, int c, int r, std::array<std::pair<int8_t, int8_t>, kMaxPath>& path,
              int& length) {
  std::array<std::pair<int8_t, int8_t>, kMapColumns * kMapRows> back{};
  int n = 0;
  while (reach.parent[c][r] >= 0 && n < static_cast<int>(back.size())) {
    back[static_cast<size_t>(n++)] = {static_cast<int8_t>(c), static_cast<int8_t>(r)};
    const int d = reach.parent[c][r];
    c -= kDc[d];
    r -= kDr[d];
  }
  length = std::min(n, kMaxPath);
  for (int k = 0; k < length; ++k) path[static_cast<size_t>(k)] = back[static_cast<size_t>(n - 1 - k)];
  m.goal_column = length > 0 ? path[static_cast<size_t>(length - 1)].first : static_cast<int8_t>(c);
  m.goal_row = length > 0 ? path[static_cast<size_t>(length - 1)].second : static_cast<int8_t>(r);
}

bool CanLay(const Game& g, int i) {
  const Player& p = g.mission.players.p[i];
  return p.bomb_cooldown == 0 && CountBombs(g, i) < p.bomb_limit;
}

// A bomb laid on (c, r) when the pilot stands there `t0` ticks from now still
// leaves it a way out of every blast.
bool EscapesOwnBomb(const Game& g, int i, int c, int r, int t0, int margin) {
  const Player& p = g.mission.players.p[i];
  BurnMap burn;
  ComputeBurnMap(g, i, burn, c, r, p.bomb_power, t0 + FreshFuse(g, i));
  Reach reach;
  TimedReach(g, burn, c, r, TicksPerCell(p), margin, kFuseWalkCells + 2, t0, reach);
  int sc = 0, sr = 0;
  return NearestShelter(g, burn, reach, sc, sr);
}

// Opponent o, as i sees it, has nowhere to run once i lays a bomb on (c, r)
// `t0` ticks from now: every cell it can reach in time burns.
bool Traps(const Game& g, int i, int o, int c, int r, int t0) {
  const Player& q = g.mission.players.p[o];
  const int oc = CellOf(q.x), orow = CellOf(q.y);
  BurnMap burn;
  ComputeBurnMap(g, o, burn, c, r, g.mission.players.p[i].bomb_power, t0 + FreshFuse(g, i));
  if (burn.from[oc][orow] == kNever) return false;  // not in any blast
  Reach reach;
  TimedReach(g, burn, oc, orow, TicksPerCell(q), 0, kFuseWalkCells + 2, OffCentre(q, oc, orow), reach, c, r);
  int sc = 0, sr = 0;
  return !NearestShelter(g, burn, reach, sc, sr);
}

// What a bomb on (c, r) would do: crates broken, pilots caught.
int BombValue(const Game& g, int i, int c, int r, int power) {
  int value = 0;
  for (int d = 0; d < 4; ++d)
    for (int k = 1; k <= power; ++k) {
      const int cc = c + kDc[d] * k, rr = r + kDr[d] * k;
      if (!Inside(cc, rr)) break;
      const MapCell& cell = g.mission.map.cell(cc, rr);
      if (cell.destructible) {
        value += 10;
        break;
      }
      if (cell.solid) break;
      for (int o = 1; o <= kMaxPilots; ++o) {
        const Player& q = g.mission.players.p[o];
        if (o != i && q.present && CellOf(q.x) == cc && CellOf(q.y) == rr) value += 30;
      }
    }
  for (int o = 1; o <= kMaxPilots; ++o) {
    const Player& q = g.mission.players.p[o];
    if (o != i && q.present && CellOf(q.x) == c && CellOf(q.y) == r) value += 30;
  }
  return value;
}

// Monsters standing in a bomb's cross on a mission: each is worth a crate.
int MonsterValue(const Game& g, int c, int r, int power) {
  int value = 0;
  for (int d = 0; d < 4; ++d)
    for (int k = 1; k <= power; ++k) {
      const int cc = c + kDc[d] * k, rr = r + kDr[d] * k;
      if (!Inside(cc, rr)) break;
      const MapCell& cell = g.mission.map.cell(cc, rr);
      if (cell.solid) break;
      if (cell.occupied) value += 10;
    }
  return value;
}

// A monster's touch hurts: the cells monsters stand on and step to next count
// as burning for a while.
void AddMonsters(const Game& g, BurnMap& burn, int tpc) {
  for (int c = 1; c < kMapColumns - 1; ++c)
    for (int r = 1; r < kMapRows - 1; ++r) {
      if (!g.mission.map.cell(c, r).occupied) continue;
      for (int d = -1; d < 4; ++d) {
        const int cc = d < 0 ? c : c + kDc[d], rr = d < 0 ? r : r + kDr[d];
        burn.from[cc][rr] = 0;
        burn.until[cc][rr] = std::max(burn.until[cc][rr], 2 * tpc);
      }
    }
}

// The cells of the mission's triggers that lead on (its way out).
bool IsExitCell(const Game& g, int c, int r) {
  for (const TriggerZone& z : g.mission.map.triggers) {
    if (z.active == 0 || !TriggerTextLeavesMap(z.text)) continue;
    const int x = 48 * c + 24 - 8, y = 48 * r + 24 - 12;  // the cell's middle, in zone coordinates
    if (x >= z.x && x < z.x + std::max(1, z.width) && y >= z.y && y < z.y + std::max(1, z.height)) return true;
  }
  return false;
}

// The pilot has remote bombs out, and setting them off now (with every bomb
// they chain) burns nothing where it stands.
bool ClearOfOwnRemotes(const Game& g, int i, int c0, int r0) {
  bool any = false;
  for (const Bomb& b : g.mission.bombs.slots) any = any || (b.active && b.remote && b.owner == i);
  if (!any) return false;
  BurnMap now;
  ComputeBurnMap(g, -i, now);
  return now.from[c0][r0] > 0;
}

struct Plan {
  int score = -1;
  int column = -1, row = -1;
  BotIntent intent = BotIntent::Idle;
  bool lay = false;
};

// The best few bomb places, best first: the first one the bot can walk away from wins.
constexpr int kLayChoices = 4;
void Offer(std::array<Plan, kLayChoices>& top, const Plan& p) {
  for (int k = 0; k < kLayChoices; ++k)
    if (p.score > top[static_cast<size_t>(k)].score) {
      for (int j = kLayChoices - 1; j > k; --j) top[static_cast<size_t>(j)] = top[static_cast<size_t>(j - 1)];
      top[static_cast<size_t>(k)] = p;
      return;
    }
}

// The path still ahead of the pilot stays clear of every blast, as `burn` now says.
bool PathStillClear(const Player& p, const BurnMap& burn, const std::array<std::pair<int8_t, int8_t>, kMaxPath>& path,
                    int length, int step, int tpc, int margin) {
  if (step >= length) return true;
  const int lead = OffCentre(p, path[static_cast<size_t>(step)].first, path[static_cast<size_t>(step)].second);
  for (int k = step; k < length; ++k) {
    const auto [pc, pr] = path[static_cast<size_t>(k)];
    const int centre = lead + (k - step) * tpc;
    if (!ClearAt(burn, pc, pr, std::max(0, centre - 2 * tpc / 3), centre + 2 * tpc / 3, margin)) return false;
  }
  return true;
}

// A bot's whole look at the arena: where to go next, and whether to lay a bomb there.
void Think(Game& g, int i, BotMind& m, std::array<std::pair<int8_t, int8_t>, kMaxPath>& path, int& length, int& step) {
  const Player& p = g.mission.players.p[i];
  const SkillRow& s = Skill(m);
  const int c0 = CellOf(p.x), r0 = CellOf(p.y);
  const int tpc = TicksPerCell(p);
  const int start = OffCentre(p, c0, r0);
  const bool mission = !g.versus.active();
  BurnMap burn;
  ComputeBurnMap(g, i, burn);
  if (mission) AddMonsters(g, burn, tpc);
  m.detonate = ClearOfOwnRemotes(g, i, c0, r0);
  Reach reach;
  TimedReach(g, burn, c0, r0, tpc, s.margin, s.depth, start, reach);
  m.lay_bomb = false;

  if (burn.from[c0][r0] != kNever) {
    // Already on the way to a shelter that is still one, on a way still clear:
    // keep going, or a pilot between two equal shelters turns back and forth.
    if (m.intent == BotIntent::Flee && length > 0 && Inside(m.goal_column, m.goal_row) &&
        burn.from[m.goal_column][m.goal_row] == kNever &&
        PathStillClear(p, burn, path, length, step, tpc, s.margin / 2))
      return;
    length = 0;
    // In a cross: the nearest cell out of every blast, else the one that burns last.
    int sc = c0, sr = r0;
    if (!NearestShelter(g, burn, reach, sc, sr)) {
      // Nothing within the plan's depth and slack: look as far as a fuse lets
      // anyone walk, with no slack at all; any way out beats standing in a cross.
      TimedReach(g, burn, c0, r0, tpc, 0, kFuseWalkCells + 2, start, reach);
      if (!NearestShelter(g, burn, reach, sc, sr)) {
        int latest = burn.from[c0][r0];
        for (int c = 0; c < kMapColumns; ++c)
          for (int r = 0; r < kMapRows; ++r)
            if (reach.dist[c][r] >= 0 && burn.from[c][r] > latest) {
              latest = burn.from[c][r];
              sc = c;
              sr = r;
            }
      }
    }
    m.intent = BotIntent::Flee;
    step = 0;
    TakePath(m, reach, sc, sr, path, length);
    return;
  }
  length = 0;
  step = 0;

  // A slip: a step to some open neighbour instead of the plan.
  if (static_cast<int>(g.rng.random(1000)) < s.errors) {
    const int d = static_cast<int>(g.rng.random(4));
    const int nc = c0 + kDc[d], nr = r0 + kDr[d];
    if (reach.dist[nc][nr] == 1 && burn.from[nc][nr] == kNever) {
      m.intent = BotIntent::Wander;
      TakePath(m, reach, nc, nr, path, length);
      return;
    }
  }

  Plan best;
  const bool can_lay = CanLay(g, i);
  // Items lying in the open.
  if (g.mission.particles)
    for (const Particle& it : g.mission.particles->list()) {
      if (!IsBonusKind(it.kind)) continue;
      const int c = BombCell(it.x), r = BombCell(it.y);
      if (!Inside(c, r) || reach.dist[c][r] < 0 || burn.from[c][r] != kNever || g.mission.map.cell(c, r).destructible)
        continue;
      if (60 - 4 * reach.dist[c][r] > best.score) best = Plan{60 - 4 * reach.dist[c][r], c, r, BotIntent::Fetch, false};
    }
  // A mission's way out in reach beats everything else; crates nearer it come first.
  std::array<std::pair<int8_t, int8_t>, kMapColumns * kMapRows> exits{};
  int exit_count = 0;
  if (mission)
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        if (!IsExitCell(g, c, r)) continue;
        exits[static_cast<size_t>(exit_count++)] = {static_cast<int8_t>(c), static_cast<int8_t>(r)};
        if (reach.dist[c][r] >= 0 && burn.from[c][r] == kNever && 200 - 4 * reach.dist[c][r] > best.score)
          best = Plan{200 - 4 * reach.dist[c][r], c, r, BotIntent::Wander, false};
      }
  auto to_exit = [&](int c, int r) {
    int far = 0;
    for (int k = 0; k < exit_count; ++k) {
      const int d =
          std::abs(c - exits[static_cast<size_t>(k)].first) + std::abs(r - exits[static_cast<size_t>(k)].second);
      far = k == 0 ? d : std::min(far, d);
    }
    return far;
  };
  // Places to lay a bomb: the most crates and pilots for the shortest walk; a
  // bot with foresight values most a bomb that leaves an opponent nowhere to run.
  std::array<Plan, kLayChoices> lays{};
  if (can_lay)
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        const int d = reach.dist[c][r];
        if (d < 0 || burn.from[c][r] != kNever || (g.mission.map.cell(c, r).has_bomb && d > 0)) continue;
        int value = BombValue(g, i, c, r, p.bomb_power) + (mission ? MonsterValue(g, c, r, p.bomb_power) : 0);
        if (value >= 30 && s.foresight && d <= 2)
          for (int o = 1; o <= kMaxPilots; ++o)
            if (o != i && g.mission.players.p[o].present && Traps(g, i, o, c, r, start + d * tpc)) value += 120;
        if (value > 0)
          Offer(lays, Plan{mission ? std::max(1, value - 3 * d - to_exit(c, r) / 2) : value - 3 * d, c, r,
                           value >= 30 ? BotIntent::Hunt : BotIntent::Dig, true});
      }
  for (const Plan& lay : lays) {
    if (lay.score <= best.score) break;
    if (EscapesOwnBomb(g, i, lay.column, lay.row, start + reach.dist[lay.column][lay.row] * tpc, s.margin)) {
      best = lay;
      break;
    }
  }
  if (best.score < 0) {
    // Nothing worth it in reach: walk toward the nearest opponent by the wave search.
    int target = 0, far = kNever;
    for (int o = 1; o <= kMaxPilots; ++o) {
      const Player& q = g.mission.players.p[o];
      if (o == i || !q.present) continue;
      const int d = std::abs(CellOf(q.x) - c0) + std::abs(CellOf(q.y) - r0);
      if (d < far) {
        far = d;
        target = o;
      }
    }
    int gc = c0, gr = r0, gd = kNever;
    if (mission) {
      // A mission: on toward the nearest way out, as far as the arena is open.
      for (int c = 0; c < kMapColumns && exit_count > 0; ++c)
        for (int r = 0; r < kMapRows; ++r) {
          if (reach.dist[c][r] < 0 || burn.from[c][r] != kNever) continue;
          const int d = 4 * to_exit(c, r) + reach.dist[c][r];
          if (d < gd) {
            gd = d;
            gc = c;
            gr = r;
          }
        }
    } else if (target != 0) {
      const int tc = CellOf(g.mission.players.p[target].x), tr = CellOf(g.mission.players.p[target].y);
      for (int c = 0; c < kMapColumns; ++c)
        for (int r = 0; r < kMapRows; ++r) {
          if (reach.dist[c][r] <= 0 || burn.from[c][r] != kNever) continue;
          const int d = std::abs(c - tc) + std::abs(r - tr);
          if (d < gd) {
            gd = d;
            gc = c;
            gr = r;
          }
        }
    }
    best = Plan{0, gc, gr, BotIntent::Wander, false};
  }
  m.intent = best.intent;
  m.lay_bomb = best.lay;
  TakePath(m, reach, best.column, best.row, path, length);
}

// Turns the next cell of the path into held directions, lining the pilot up on
// the cell first so it does not catch a wall's corner.
uint8_t Steer(const Player& p, int nc, int nr) {
  const double tx = 48.0 * nc, ty = 48.0 * nr;
  const double dx = tx - p.x, dy = ty - p.y;
  const bool across = std::abs(dx) > std::abs(dy);
  auto bit = [](int facing) { return static_cast<uint8_t>(1 << facing); };
  if (across) {
    if (std::abs(dy) > 2) return bit(dy < 0 ? kFaceUp : kFaceDown);
    return bit(dx < 0 ? kFaceLeft : kFaceRight);
  }
  if (std::abs(dx) > 2) return bit(dx < 0 ? kFaceLeft : kFaceRight);
  if (std::abs(dy) > 2) return bit(dy < 0 ? kFaceUp : kFaceDown);
  return 0;
}

}  // namespace

void ComputeBurnMap(const Game& g, int viewer, BurnMap& out, int extra_column, int extra_row, int extra_power,
                    int extra_at) {
  for (auto& col : out.from) col.fill(kNever);
  for (auto& col : out.until) col.fill(-1);
  // Sudden death: the next rings to close crush whatever stands there, for good.
  const VersusMatch& vm = g.versus;
  if (vm.phase == VersusPhase::Playing) {
    const int first_close = vm.setup.round_seconds * kVersusTicksPerSecond;
    for (int ring = vm.rings_closed + 1; ring <= kLastRing; ++ring) {
      const int in = first_close + (ring - 1) * kRingTicks - vm.round_ticks;
      if (in > kSuddenDeathSight) break;
      for (int c = ring; c < kMapColumns - ring; ++c)
        for (int r = ring; r < kMapRows - ring; ++r)
          if (ArenaRing(c, r) == ring) {
            out.from[c][r] = std::max(0, in);
            out.until[c][r] = kNever;
          }
    }
  }
  for (const Blast& b : g.mission.blasts.slots) {
    if (!b.active || b.from_wall || !Inside(b.column, b.row)) continue;
    out.from[b.column][b.row] = 0;
    out.until[b.column][b.row] = std::max<int>(out.until[b.column][b.row], b.life);
  }
  std::array<LiveBomb, kBombSlots + 1> bombs{};
  std::array<std::array<int8_t, kMapRows>, kMapColumns> bomb_at{};
  for (auto& col : bomb_at) col.fill(-1);
  int n = 0;
  for (const Bomb& b : g.mission.bombs.slots) {
    if (!b.active) continue;
    const int c = BombCell(b.x), r = BombCell(b.y);
    if (!Inside(c, r)) continue;
    bombs[static_cast<size_t>(n)] = {c, r, b.power, Fuse(g, b, viewer)};
    bomb_at[c][r] = static_cast<int8_t>(n++);
  }
  if (Inside(extra_column, extra_row) && bomb_at[extra_column][extra_row] < 0) {
    bombs[static_cast<size_t>(n)] = {extra_column, extra_row, extra_power,
                                     extra_at >= 0 ? extra_at : FreshFuse(g, viewer)};
    bomb_at[extra_column][extra_row] = static_cast<int8_t>(n++);
  }
  // Chains: a blast sets off every bomb it reaches, so that bomb goes no later.
  for (bool changed = true; changed;) {
    changed = false;
    for (int k = 0; k < n; ++k) {
      const LiveBomb& b = bombs[static_cast<size_t>(k)];
      if (b.at >= kNever) continue;
      Cross(g, bomb_at, b, [&](int c, int r) {
        const int j = bomb_at[c][r];
        if (j >= 0 && bombs[static_cast<size_t>(j)].at > b.at) {
          bombs[static_cast<size_t>(j)].at = b.at;
          changed = true;
        }
      });
    }
  }
  for (int k = 0; k < n; ++k) {
    const LiveBomb& b = bombs[static_cast<size_t>(k)];
    // A remote bomb may go off whenever its owner likes: its cross is never safe.
    const int at = b.at >= kNever ? 0 : b.at;
    const int until = b.at >= kNever ? kNever : b.at + kBlastLife;
    Cross(g, bomb_at, b, [&](int c, int r) {
      out.from[c][r] = std::min(out.from[c][r], at);
      out.until[c][r] = std::max(out.until[c][r], until);
    });
  }
}

void SetBot(Game& g, int i, int skill) {
  if (!IsPilot(i)) return;
  BotMind& m = g.bots.mind[static_cast<size_t>(i)];
  m = BotMind{};
  m.on = skill >= 0;
  m.skill = static_cast<uint8_t>(std::clamp(skill, 0, 2));
  // Bots of one match do not all look at the same tick.
  m.think_in = 1 + i;
  g.bots.path_length[static_cast<size_t>(i)] = 0;
}

bool BotAnswersDialog(Game& g) {
  DialogState& d = g.mission.dialog;
  if (!d.open || !IsPilot(d.player) || !g.bots.mind[static_cast<size_t>(d.player)].on) return false;
  if (g.state.now_ms < d.input_time) return false;
  RunDialog(g, d.answer_command[0]);
  return true;
}

void UpdateBots(Game& g) {
  for (int i = 1; i <= kMaxPilots; ++i) {
    BotMind& m = g.bots.mind[static_cast<size_t>(i)];
    PilotCommand& cmd = g.mission.players.command[i];
    const uint8_t before = cmd.held;
    cmd = {};
    if (!m.on || !g.mission.players.p[i].present) continue;
    const Player& p = g.mission.players.p[i];
    auto& path = g.bots.path[static_cast<size_t>(i)];
    int& length = g.bots.path_length[static_cast<size_t>(i)];
    int& step = g.bots.path_step[static_cast<size_t>(i)];
    if (--m.think_in <= 0) {
      Think(g, i, m, path, length, step);
      const int reaction = Skill(m).reaction;
      m.think_in = reaction + static_cast<int>(g.rng.random(static_cast<uint32_t>(reaction / 2 + 1)));
    }
    // Walk the path cell by cell; at its end lay the planned bomb.
    while (step < length) {
      const auto [nc, nr] = path[static_cast<size_t>(step)];
      if (std::abs(p.x - 48.0 * nc) <= 2 && std::abs(p.y - 48.0 * nr) <= 2)
        ++step;
      else
        break;
    }
    if (step < length) {
      m.next_column = path[static_cast<size_t>(step)].first;
      m.next_row = path[static_cast<size_t>(step)].second;
      cmd.held = Steer(p, m.next_column, m.next_row);
    } else {
      m.next_column = m.next_row = -1;
      const int c = CellOf(p.x), r = CellOf(p.y);
      cmd.held = Steer(p, c, r);  // settle on the cell
      if (m.lay_bomb && cmd.held == 0 && c == m.goal_column && r == m.goal_row && CanLay(g, i)) {
        m.lay_bomb = false;
        // The arena moved on since the plan: lay only with a way out as it stands now.
        if (EscapesOwnBomb(g, i, c, r, 0, Skill(m).margin)) {
          cmd.held = cmd.pressed = PilotCommand::kBomb;
          m.think_in = 1;  // and look again at once: now it stands on a bomb
        } else {
          m.think_in = std::min(m.think_in, 2);
        }
      }
    }
    if (m.detonate) {
      cmd.pressed |= PilotCommand::kDetonate;
      m.detonate = false;
    }
    cmd.pressed |= static_cast<uint8_t>(cmd.held & ~before);
    m.held = cmd.held;
  }
}
