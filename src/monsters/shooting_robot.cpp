// ShootingRobot: a robot that hunts player 1 over short paths, patrols the
// waypoints, flees bombs, shoots along its line of sight and mutters.
#include <algorithm>

#include <cmath>

#include "monsters/hunter_ai.h"
#include "monsters/monster_spawns.h"
#include "monsters/pool_monsters.h"

namespace {

// Robots live in pool slots, and each active one is updated on its own. On a cell centre Decide
// picks a heading: flight from danger first, then a short path to player 1, then the waypoint
// patrol, and a random free step when these give nothing. Between centres the robot keeps its
// heading, unless a bomb lies ahead or it is shut in. Movement, rects, animation, shooting and
// noises follow in that order, and a freeze or the pause after a turn skips them all. The path
// search state in the mission is shared, so each search sets its switch first and its result is
// read before the next.
constexpr int kDc[4] = {-1, 0, 1, 0};  // by heading: left, up, right, down
// Path results are stored as headings without conversion, so both tables must keep the numbering
// of the search. It differs from the order of Direction.
constexpr int kDr[4] = {0, -1, 0, 1};
constexpr int kPatrolLimit = 100;
constexpr int kHuntLimit = 8;

MonsterSheet HeadingSheet(uint8_t h) {
  switch (h) {
    case 0: return MonsterSheet::GoLeft;
    case 1: return MonsterSheet::GoUp;
    case 2: return MonsterSheet::GoRight;
    default: return MonsterSheet::GoDown;
  }
}

void SetRects(RobotSlot& s) {
  const int sx = RoundHalfEven(s.x) - kArenaOffsetX, sy = RoundHalfEven(s.y) - kArenaOffsetY;
  s.draw_rect = {sx, sy, sx + 48, sy + 48};
  // The hit box is 28 pixels wide inside the 48 pixel cell, so a blast has to reach 10 pixels in.
  // Both rects are relative to the arena, not the world.
  s.hit_rect = {sx + 10, sy + 10, sx + 38, sy + 38};
}

bool WallOrBomb(const Game& g, int c, int r) {
  if (!InGrid(c, r)) return true;
  const MapCell& cell = g.mission.map.cell(c, r);
  return cell.solid || cell.has_bomb;
}

bool WaypointCell(const Game& g, int index, int& c, int& r) {
  // Also rejects -1, the mark for no waypoint. On failure c and r keep their old values.
  if (index < 0 || index >= static_cast<int>(g.mission.map.waypoints.size())) return false;
  const Waypoint& w = g.mission.map.waypoints[static_cast<size_t>(index)];
  c = w.x / 48;
  r = w.y / 48;
  return true;
}

int NearestWaypoint(Game& g, int c0, int r0) {
  int best = 9999, chosen = -1;
  for (size_t i = 0; i < g.mission.map.waypoints.size(); ++i) {
    int c = 0, r = 0;
    WaypointCell(g, static_cast<int>(i), c, r);
    g.mission.path.danger_switch = true;
    const int len = FindPathMonster(g, c0, r0, c, r, false, kPatrolLimit) ? g.mission.path.path_length : 9999;
    // Lengths of 7, 4 and 4 choose the third. Unreachable ones also pass this test at 9999, which
    // is why the return checks best and not chosen.
    if (len <= best) {  // the last one holding the smallest value wins
      best = len;
      chosen = static_cast<int>(i);
    }
  }
  return best == 9999 ? -1 : chosen;
}

// A reachable linked waypoint, or the current one when none is reachable.
int NextWaypoint(Game& g, int current, int c0, int r0) {
  // The index is not checked here: current must be a valid waypoint, which Patrol has confirmed
  // through WaypointCell.
  const Waypoint& w = g.mission.map.waypoints[static_cast<size_t>(current)];
  std::array<bool, kWaypointLinks> reachable{};
  bool any = false;
  for (int k = 0; k < kWaypointLinks; ++k) {
    int c = 0, r = 0;
    if (!WaypointCell(g, w.links[static_cast<size_t>(k)], c, r)) continue;
    g.mission.path.danger_switch = true;
    reachable[static_cast<size_t>(k)] = FindPathMonster(g, c0, r0, c, r, false, kPatrolLimit);
    any = any || reachable[static_cast<size_t>(k)];
  }
  if (!any) return current;
  int slot = 0;
  // Draws until it hits a reachable link, so each reachable one is equally likely. The bound keeps
  // the loop finite; after 100 misses the last slot drawn is used.
  for (int tries = 0; tries < 100; ++tries) {
    slot = g.rng.random(kWaypointLinks);
    if (reachable[static_cast<size_t>(slot)]) break;
  }
  const int next = w.links[static_cast<size_t>(slot)];
  return next < static_cast<int>(g.mission.map.waypoints.size()) ? next : -1;
}

// Patrol step; kHeadingNone without a usable waypoint path.
uint8_t Patrol(Game& g, RobotSlot& s, int c, int r) {
  if (g.mission.map.waypoints.empty()) return kHeadingNone;
  // A negative index asks for a fresh start from the nearest waypoint. If that finds none either,
  // the lookup below fails and the patrol gives no heading.
  if (s.waypoint < 0) s.waypoint = NearestWaypoint(g, c, r);
  int wc = 0, wr = 0;
  // The next waypoint is chosen only on reaching the current one, so detours for hunting or
  // fleeing do not lose the place in the route.
  if (WaypointCell(g, s.waypoint, wc, wr) && wc == c && wr == r) s.waypoint = NextWaypoint(g, s.waypoint, c, r);
  if (!WaypointCell(g, s.waypoint, wc, wr)) return kHeadingNone;
  g.mission.path.danger_switch = true;
  if (!FindPathMonster(g, c, r, wc, wr, false, kPatrolLimit) || g.mission.path.first_direction > 3) {
    // This only holds the animation for the tick; Decide may still find a random step, and
    // UpdateOne sets the flag again.
    s.moving = false;
    return kHeadingNone;
  }
  s.target_column = static_cast<uint8_t>(wc);
  s.target_row = static_cast<uint8_t>(wr);
  return static_cast<uint8_t>(g.mission.path.first_direction);
}

void Decide(Game& g, RobotSlot& s) {
  const int c = CellOf(s.x), r = CellOf(s.y);
  const bool own_danger = InGrid(c, r) && g.mission.map.cell(c, r).danger;
  std::array<bool, 4> blocked{};
  bool any_free = false;
  for (int k = 0; k < 4; ++k) {
    const int nc = c + kDc[k], nr = r + kDr[k];
    if (!InGrid(nc, nr)) {
      blocked[static_cast<size_t>(k)] = true;
      continue;
    }
    const MapCell& cell = g.mission.map.cell(nc, nr);
    // Dangerous neighbours are closed only to a robot that stands in safety. One already in danger
    // may cross them, or it could find no way out.
    blocked[static_cast<size_t>(k)] = cell.solid || cell.has_bomb || cell.blast || (!own_danger && cell.danger);
    any_free = any_free || !blocked[static_cast<size_t>(k)];
  }
  const uint8_t old = s.heading;
  if (!any_free) {
    s.heading = kHeadingNone;
    s.moving = false;
    return;
  }
  uint8_t h = kHeadingNone;
  // Bounded so a robot whose every rule fails cannot hang the tick.
  for (int tries = 0; h == kHeadingNone && tries < 64; ++tries) {
    if (own_danger) {
      g.mission.path.danger_switch = false;
      const SafeCell safe = FindSafeCell(g, c, r, 8);
      s.target_column = static_cast<uint8_t>(safe.column);
      s.target_row = static_cast<uint8_t>(safe.row);
      h = safe.direction <= 3 ? safe.direction : kHeadingNone;
      if (h != kHeadingNone) break;
    } else {
      const Player& p1 = g.mission.players.p[1];
      const int tc = p1.present ? std::clamp(PlayerColumn(p1), 0, kMapColumns - 1) : c;
      const int tr = p1.present ? std::clamp(PlayerRow(p1), 0, kMapRows - 1) : r;
      g.mission.path.danger_switch = true;
      // The length must be below 8, so a player 7 steps away is hunted and one 8 steps away is
      // left to the patrol.
      if (FindPathMonster(g, c, r, tc, tr, false, kHuntLimit) && g.mission.path.path_length < kHuntLimit &&
          g.mission.path.first_direction <= 3) {
        s.target_column = static_cast<uint8_t>(tc);
        s.target_row = static_cast<uint8_t>(tr);
        h = static_cast<uint8_t>(g.mission.path.first_direction);
        break;
      }
      h = Patrol(g, s, c, r);
      if (h != kHeadingNone) break;
    }
    // A blocked draw starts the next try, which runs the rules above again. With a single free
    // side, 64 misses in a row have odds of about one in a hundred million.
    const int k = g.rng.random(4);
    if (blocked[static_cast<size_t>(k)]) continue;
    h = static_cast<uint8_t>(k);
    s.target_column = static_cast<uint8_t>(c + kDc[k]);
    s.target_row = static_cast<uint8_t>(r + kDr[k]);
  }
  s.heading = h;
  // A changed heading costs five ticks in which UpdateOne returns early, without moving, animating
  // or counting down the shot.
  if (h != old) s.turn_cooldown = 5;  // the move below still happens
}

int ShotReload(const Game& g) {
  switch (g.state.difficulty) {
    case Difficulty::Normal: return 120;
    case Difficulty::Hard: return 80;
    default: return 40;
  }
}

void PlayFrom(Game& g, const RobotSlot& s, SoundId id) {
  const Player& p1 = g.mission.players.p[1];
  // Player 1 is the listener: a robot 300 pixels to the right is heard at offset 10.
  PlaySoundAt(g, id, (s.x - p1.x) / 30, (s.y - p1.y) / 30);
}

void UpdateOne(Game& g, RobotSlot& s) {
  if (g.state.freeze_timer != 0) {
    if (g.state.freeze_timer >= 1000)
      for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, s.x + 20, s.y + 18);
    return;
  }
  s.moving = true;
  if (s.turn_cooldown > 0) {
    --s.turn_cooldown;
    return;
  }
  const int c = CellOf(s.x), r = CellOf(s.y);
  // With walls or bombs on all four sides the robot slides to the centre of its cell, at most one
  // step of speed per tick and landing exactly on the last. It has no heading then, so the move
  // further down does not add to it.
  if (WallOrBomb(g, c - 1, r) && WallOrBomb(g, c + 1, r) && WallOrBomb(g, c, r - 1) && WallOrBomb(g, c, r + 1)) {
    const double cx = CellWorldX(c), cy = CellWorldY(r);
    if (s.x != cx) s.x = std::abs(cx - s.x) <= s.speed ? cx : s.x + (cx > s.x ? s.speed : -s.speed);
    if (s.y != cy) s.y = std::abs(cy - s.y) <= s.speed ? cy : s.y + (cy > s.y ? s.speed : -s.speed);
    s.heading = kHeadingNone;
  }
  // A bomb ahead turns the robot round at once, even between centres and without the turning
  // pause. Adding 2 reverses the heading: 0 becomes 2 and 3 becomes 1. The first test keeps
  // kHeadingNone out of the tables.
  if (s.heading <= 3 && InGrid(c + kDc[s.heading], r + kDr[s.heading]) &&
      g.mission.map.cell(c + kDc[s.heading], r + kDr[s.heading]).has_bomb)
    s.heading = static_cast<uint8_t>((s.heading + 2) % 4);  // left<->right, up<->down
  const int rx = RoundHalfEven(s.x), ry = RoundHalfEven(s.y);
  if (rx % 48 == 0 && ry % 48 == 0) {
    // Snapping removes the fraction so that errors do not add up. It also means speed must be
    // above 0.5: from 96 a step of 0.5 still rounds to 96 and would be undone on the next tick.
    s.x = rx;
    s.y = ry;
    Decide(g, s);
  }
  if (s.heading <= 3) {
    s.x += kDc[s.heading] * s.speed;
    s.y += kDr[s.heading] * s.speed;
    s.image = HeadingSheet(s.heading);
  }
  SetRects(s);
  if (s.moving) {
    if (s.frame_delay > 0) {
      --s.frame_delay;
    } else {
      s.frame = static_cast<uint16_t>(s.frame >= 16 ? 0 : s.frame + 1);
      const Difficulty d = g.state.difficulty;
      s.frame_delay = static_cast<uint8_t>(d == Difficulty::Normal ? 4 : d == Difficulty::Hard ? 3 : 2);
    }
  }
  if (s.shot_cooldown > 0) {
    --s.shot_cooldown;
  } else if (s.heading <= 3) {
    // Only player 1 in the line of sight sets off a shot.
    const int sc = (RoundHalfEven(s.x) + 24 - 8) / 48, sr = (RoundHalfEven(s.y) + 24 - 12) / 48;
    // The cell tested is the one under the middle of the shot, which starts 8 pixels left of the
    // robot and 12 above it.
    if (SeesPlayer(g, 1, sc, sr, 8, s.heading)) {
      // Must be set before the spawn, as it carries the direction for the shot.
      g.mission.fx.params.value = s.heading;
      SpawnParticle(g, ParticleKind::RobotFireShot, RoundHalfEven(s.x) - 8, RoundHalfEven(s.y) - 12);
      PlayFrom(g, s, SoundId::Laser);
      // The reload has to fit in 8 bits; the longest, 120, does.
      s.shot_cooldown = static_cast<uint8_t>(ShotReload(g));
    }
  }
  // Machine noises only: the looks generator.
  for (SoundId id : {SoundId::RobotMutter1, SoundId::RobotMutter2, SoundId::RobotMutter3})
    if (g.fx_rng.random(10000) == 0) PlayFrom(g, s, id);
}

}  // namespace

void SpawnShootingRobot(Game& g, double speed, double x, double y) {
  const int di = DifficultyIndex(g);
  // Callers pass the base speed; Normal and Hard slow it down.
  const double divisor = di == 0 ? 1.5 : di == 1 ? 1.3 : 1.0;
  MonsterPool<RobotSlot>& pool = g.mission.pools.robots;
  RobotSlot s;
  s.x = x;
  s.y = y;
  s.speed = speed / divisor;
  s.heading = static_cast<uint8_t>(g.rng.random(4));
  s.image = HeadingSheet(s.heading);
  s.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(4));  // looks only
  s.target_column = static_cast<uint8_t>(std::clamp(CellOf(x), 0, kMapColumns - 1));
  s.target_row = static_cast<uint8_t>(std::clamp(CellOf(y), 0, kMapRows - 1));
  s.active = true;
  SetRects(s);
  // The whole slot is overwritten, so nothing of the robot that used it before remains.
  pool.slots[static_cast<size_t>(pool.Acquire())] = s;
}

void UpdateRobots(Game& g) {
  for (RobotSlot& s : g.mission.pools.robots.slots)
    if (s.active) UpdateOne(g, s);
}

void DrawRobots(Game& g) {
  EngineDevice& d = g.device;
  const KindImages& set = g.images.kind(MonsterKind::ShootingRobot);
  // Drawn top to bottom so lower robots stand in front.
  std::array<int, kPoolSlots> order{};
  int n = 0;
  for (int i = 0; i < kPoolSlots; ++i)
    if (g.mission.pools.robots.slots[static_cast<size_t>(i)].active) order[static_cast<size_t>(n++)] = i;
  // A stable sort keeps robots of equal height in slot order, so overlapping ones do not swap
  // places from frame to frame.
  std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) {
    return RoundHalfEven(g.mission.pools.robots.slots[static_cast<size_t>(a)].y) <
           RoundHalfEven(g.mission.pools.robots.slots[static_cast<size_t>(b)].y);
  });
  for (int k = 0; k < n; ++k) {
    const RobotSlot& s = g.mission.pools.robots.slots[static_cast<size_t>(order[static_cast<size_t>(k)])];
    const SpriteImage& img = set[static_cast<KindSheet>(s.image)];
    const int sx = RoundHalfEven(s.x) - kArenaOffsetX, sy = RoundHalfEven(s.y) - kArenaOffsetY;
    const float px = static_cast<float>(sx + s.sprite_dx), py = static_cast<float>(sy + s.sprite_dy);
    if (g.settings.gfx_smooth_animation)
      d.DrawSpriteColored(img, px, py, s.frame == 0 ? 16 : s.frame - 1, 0x50FFFFFF, 5);
    d.DrawSprite(img, px, py, s.frame, 4);
    if (g.state.freeze_timer != 0)
      DrawFrostOverlay(g, s.freeze_pattern, static_cast<float>(sx - 18), static_cast<float>(sy + s.sprite_dy - 18),
                       static_cast<float>(sx - 14), static_cast<float>(sy + s.sprite_dy - 14));
  }
}

void HitRobotsByBlast(Game& g, const Rect& hit_rect, int owner) {
  for (RobotSlot& s : g.mission.pools.robots.slots) {
    if (!s.active || !MayTouch(s.hit_rect, hit_rect) || !RectsTouch(s.hit_rect, hit_rect)) continue;
    // Clearing the flag frees the slot without moving others, so the loop can run forwards and the
    // position is still readable below.
    s.active = false;
    PoolMonsterDies(g, s.x, s.y, PoolDeath{ParticleKind::SootStain, ParticleKind::RobotCorpse, true, 30, 1, 2}, owner);
  }
}
