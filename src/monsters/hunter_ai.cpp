// The hunters' shared procedure: at every cell centre flee danger, hunt the
// nearer player, patrol the waypoint graph or wander; between centres walk on.
#include "monsters/hunter_ai.h"

#include <algorithm>

#include "monsters/grid_steps.h"

namespace {

Direction Opposite(Direction d) {
  switch (d) {
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::Right: return Direction::Left;
    case Direction::Left: return Direction::Right;
    default: return Direction::None;
  }
}

int Idx(Direction d) { return static_cast<int>(d); }

// Takes one picture of the surroundings for all rules of a decision. Blocked and dangerous stay
// apart: a cell in a bomb's cross can be open to walk.
Senses Sense(const Game& g, const Monster& m) {
  Senses s;
  const Player& p1 = g.mission.players.p[1];
  const Player& p2 = g.mission.players.p[2];
  if (p1.present) s.d1 = Manhattan(m.column, m.row, PlayerColumn(p1), PlayerRow(p1));
  if (p2.present) s.d2 = Manhattan(m.column, m.row, PlayerColumn(p2), PlayerRow(p2));
  for (int k = 0; k < 4; ++k) {
    const int c = m.column + kDc[k], r = m.row + kDr[k];
    if (!InGrid(c, r)) {
      s.blocked[k] = s.dangerous[k] = true;
      continue;
    }
    const MapCell& cell = g.mission.map.cell(c, r);
    s.blocked[k] = cell.solid || cell.has_bomb || cell.blast;
    s.dangerous[k] = cell.danger;
  }
  if (InGrid(m.column, m.row)) {
    s.own_danger = g.mission.map.cell(m.column, m.row).danger;
    s.own_bomb = g.mission.map.cell(m.column, m.row).has_bomb;
  }
  return s;
}

Direction PathStep(Game& g, Monster& m, const HunterTraits& t) {
  if (!t.danger_only_at_base_speed || m.speed == m.base_speed) g.mission.path.danger_switch = true;
  if (!FindPathMonster(g, m.column, m.row, m.target_column, m.target_row, false, t.step_limit)) return Direction::None;
  m.mode = HunterMode::Walking;
  return FromSearchCode(g.mission.path.first_direction);
}

// The direction comes straight from the safe-cell search. The switch is cleared first because the
// path searches here set it on the shared state.
Direction Flee(Game& g, Monster& m, const HunterTraits& t) {
  g.mission.path.danger_switch = false;
  const SafeCell safe = FindSafeCell(g, m.column, m.row, t.flee_radius);
  m.target_column = static_cast<uint8_t>(safe.column);
  m.target_row = static_cast<uint8_t>(safe.row);
  m.idle = false;
  m.mode = HunterMode::Walking;
  return FromSearchCode(safe.direction);
}

// The side chosen here is only a target: PathStep gives the step, which can still be None. With no
// heading kept and no safe side, the target is the monster's own cell.
Direction RandomFree(Game& g, Monster& m, const HunterTraits& t, const Senses& s) {
  // A safe side is also unblocked, so true here guarantees that the draw below ends.
  bool any_safe = false;
  for (int k = 0; k < 4; ++k) any_safe = any_safe || (!s.blocked[k] && !s.dangerous[k]);
  Direction d = Direction::None;
  // Drawn before the heading is looked at, so a standing monster uses up this number too; testing
  // the heading first would shift the random sequence.
  const bool keep = g.rng.random(2) == 1;
  if (keep && m.direction != Direction::None && !s.blocked[Idx(m.direction)]) {
    d = m.direction;
  } else if (any_safe) {
    // A dangerous neighbour may come up; only a free one ends the draw.
    do d = static_cast<Direction>(g.rng.random(4));
    while (s.blocked[Idx(d)]);
  }
  if (d == Direction::None) {
    m.target_column = static_cast<uint8_t>(m.column);
    m.target_row = static_cast<uint8_t>(m.row);
  } else {
    m.target_column = static_cast<uint8_t>(m.column + kDc[Idx(d)]);
    m.target_row = static_cast<uint8_t>(m.row + kDr[Idx(d)]);
  }
  const Direction step = PathStep(g, m, t);
  if (t.turn_hold > 0) m.decision_hold = static_cast<uint16_t>(t.turn_hold);
  return step;
}

// Waypoints are stored in pixels, 48 to a cell: x = 100 gives column 2. On false, c and r stay
// untouched.
bool WaypointCell(const Game& g, int index, int& c, int& r) {
  if (index < 0 || index >= static_cast<int>(g.mission.map.waypoints.size())) return false;
  const Waypoint& w = g.mission.map.waypoints[static_cast<size_t>(index)];
  c = w.x / 48;
  r = w.y / 48;
  return true;
}

// Runs one path search per waypoint and compares route lengths, unreachable ones counting as 9999:
// lengths 7, 4, 4 and 9999 choose index 2. With none reachable the result is -1, and HunterStep
// searches again on its next free tick.
void ChooseNearestWaypoint(Game& g, Monster& m, const HunterTraits& t) {
  int best = 9999, chosen = -1;
  for (size_t i = 0; i < g.mission.map.waypoints.size(); ++i) {
    int c = 0, r = 0;
    WaypointCell(g, static_cast<int>(i), c, r);
    g.mission.path.danger_switch = true;
    const int len = FindPathMonster(g, m.column, m.row, c, r, false, t.step_limit) ? g.mission.path.path_length : 9999;
    if (len <= best) {  // the last one holding the smallest value wins
      best = len;
      chosen = static_cast<int>(i);
    }
  }
  m.waypoint = static_cast<int16_t>(best == 9999 ? -1 : chosen);
}

// Tests all links before drawing, then redraws on an unreachable slot, so the reachable links have
// equal chances.
void ChooseNextWaypoint(Game& g, Monster& m, const HunterTraits& t) {
  if (m.waypoint < 0 || m.waypoint >= static_cast<int>(g.mission.map.waypoints.size())) return;
  const Waypoint& w = g.mission.map.waypoints[static_cast<size_t>(m.waypoint)];
  std::array<bool, kWaypointLinks> reachable{};
  bool any = false;
  for (int k = 0; k < kWaypointLinks; ++k) {
    int c = 0, r = 0;
    if (w.links[static_cast<size_t>(k)] < 0) continue;
    if (!WaypointCell(g, w.links[static_cast<size_t>(k)], c, r)) continue;  // a dangling link leads nowhere
    g.mission.path.danger_switch = true;
    reachable[static_cast<size_t>(k)] = FindPathMonster(g, m.column, m.row, c, r, false, t.step_limit);
    any = any || reachable[static_cast<size_t>(k)];
  }
  if (!any) return;  // keep it: the random rule takes over
  int slot = 0;
  for (int tries = 0; tries < 100; ++tries) {
    slot = g.rng.random(kWaypointLinks);
    if (reachable[static_cast<size_t>(slot)]) break;
  }
  m.waypoint = w.links[static_cast<size_t>(slot)];
  // -1 sends HunterStep back to ChooseNearestWaypoint.
  if (m.waypoint >= static_cast<int>(g.mission.map.waypoints.size())) m.waypoint = -1;
}

// On its current waypoint the monster picks the next one before searching; elsewhere it keeps
// heading for the one it has. None lets Decide fall through to the random step.
Direction Patrol(Game& g, Monster& m, const HunterTraits& t) {
  int c = 0, r = 0;
  if (WaypointCell(g, m.waypoint, c, r) && c == m.column && r == m.row) {
    ChooseNextWaypoint(g, m, t);
    if (WaypointCell(g, m.waypoint, c, r)) {
      m.target_column = static_cast<uint8_t>(c);
      m.target_row = static_cast<uint8_t>(r);
    }
    return PathStep(g, m, t);
  }
  if (m.waypoint < 0) return Direction::None;
  if (WaypointCell(g, m.waypoint, c, r)) {
    m.target_column = static_cast<uint8_t>(c);
    m.target_row = static_cast<uint8_t>(r);
  }
  return PathStep(g, m, t);
}

// A tie goes to player 1. The range is inclusive: with 4, distance 4 is hunted and 5 is not. The
// fire-ray hunter has its own test instead, but a negative range stops it too.
Direction Hunt(Game& g, Monster& m, const HunterTraits& t, const Senses& s) {
  const int range = t.chase_range[static_cast<size_t>(DifficultyIndex(g))];
  if (range < 0) return Direction::None;
  const int who = s.d2 < s.d1 ? 2 : 1;
  const int dist = who == 2 ? s.d2 : s.d1;
  if (dist >= 999) return Direction::None;
  if (m.kind == MonsterKind::FireRayHunter ? !FearHunts(m, dist, who) : dist > range) return Direction::None;
  const Player& p = g.mission.players.p[who];
  // Clamped before the narrowing, since a column of -1 would otherwise become target 255.
  m.target_column = static_cast<uint8_t>(std::clamp(PlayerColumn(p), 0, 16));
  m.target_row = static_cast<uint8_t>(std::clamp(PlayerRow(p), 0, 12));
  return PathStep(g, m, t);
}

// Rules 1 and 2; true when they decided.
bool DangerRules(Game& g, Monster& m, const HunterTraits& t, const Senses& s, Direction& out) {
  const bool flees = m.kind == MonsterKind::FireRayHunter ? FearFlees(m, s) : s.own_danger;
  if (flees) {
    // On Normal the draws 1, 2 and 3 wander and 0 flees; on Hard 0 wanders and 1 flees. Otherwise
    // nothing is drawn and it flees.
    if (t.danger_rule == DangerRule::MostlyWander) {
      const Difficulty d = g.state.difficulty;
      const bool wander =
          (d == Difficulty::Normal && g.rng.random(4) != 0) || (d == Difficulty::Hard && g.rng.random(2) == 0);
      if (wander) {
        out = RandomFree(g, m, t, s);
        return true;
      }
    }
    out = Flee(g, m, t);
    return true;
  }
  // Standing still counts as a decision here: true keeps Decide from trying later rules, which
  // could walk into the danger.
  if (s.cornered()) {
    out = s.own_bomb ? Flee(g, m, t) : Direction::None;
    return true;
  }
  return false;
}

// The first rule with an answer wins: danger, attack, hunt, patrol, random step. For a bold hunter
// danger moves behind the hunt, so a reachable player in range outweighs a bomb's cross.
Direction Decide(Game& g, Monster& m, const HunterTraits& t, const Senses& s) {
  Direction d = Direction::None;
  const bool bold = t.bold_first && m.variant == kHunterVariantBold;
  if (!bold && DangerRules(g, m, t, s, d)) return d;
  if (t.start_attack != nullptr && t.start_attack(g, m, s)) return m.direction;
  d = Hunt(g, m, t, s);
  if (d != Direction::None) return d;
  if (bold && DangerRules(g, m, t, s, d)) return d;
  if (m.kind != MonsterKind::FireRayHunter || m.fear < 0.5f) {
    d = Patrol(g, m, t);
    if (d != Direction::None) return d;
  }
  return RandomFree(g, m, t, s);
}

// Each axis closes in by at most the speed: 2 pixels away at speed 1.5 takes steps of 1.5 and 0.5.
// Clearing the direction keeps MoveAndAnimate from adding its own movement.
void CentreInCell(Monster& m) {
  const float cx = static_cast<float>(CellWorldX(m.column)), cy = static_cast<float>(CellWorldY(m.row));
  // One step toward the corner, never past it.
  if (m.x != cx) m.x = std::abs(cx - m.x) <= m.speed ? cx : m.x + (cx > m.x ? m.speed : -m.speed);
  if (m.y != cy) m.y = std::abs(cy - m.y) <= m.speed ? cy : m.y + (cy > m.y ? m.speed : -m.speed);
  m.direction = Direction::None;
}

int Delay(const Game& g, const std::array<int, 3>& by_difficulty) {
  return by_difficulty[static_cast<size_t>(DifficultyIndex(g))];
}

// A delay of 3 shows a pattern for four ticks: the one that sets it and three that count down.
// Sound and action fire once, on the tick their pattern comes up, with the sound first.
void AnimateAttack(Game& g, Monster& m, const HunterTraits& t) {
  const HunterAttack& a = t.attack;
  if (m.frame_delay > 0) {
    --m.frame_delay;
    return;
  }
  ++m.frame;
  if (m.frame > a.last_pattern) {
    m.frame = 0;
    m.mode = HunterMode::Walking;
    m.image = WalkSheet(m.direction);
    return;
  }
  m.frame_delay = static_cast<uint16_t>(m.frame == a.hold_pattern ? a.hold_ticks : Delay(g, a.delay));
  if (m.frame == a.sound_pattern && a.sound != nullptr) a.sound(g, m);
  if (m.frame == a.action_pattern && a.action != nullptr) a.action(g, m);
}

// The rectangles are refreshed after the move so that they match the new position. A new heading
// restarts the walk at pattern 0 of its sheet.
void MoveAndAnimate(Game& g, Monster& m, const HunterTraits& t) {
  m.idle = m.direction == Direction::None;
  if (t.never_idle && m.idle) {
    m.idle = false;
    m.frame = 0;  // stands on pattern 1
  }
  if (m.direction != Direction::None) {
    const int k = Idx(m.direction);
    m.x += static_cast<float>(kDc[k]) * m.speed;
    m.y += static_cast<float>(kDr[k]) * m.speed;
    const MonsterSheet s = WalkSheet(m.direction);
    if (m.image != s) m.frame = 0;
    m.image = s;
  } else {
    m.frame = 0;
  }
  SetMonsterRects(m);
  if (m.frame_delay > 0) {
    --m.frame_delay;
  } else if (!m.idle) {
    // With a last pattern of 25 the frames run 0 to 25 and wrap; a delay of 0 advances every tick.
    m.frame = static_cast<uint16_t>(m.frame >= t.last_walk_pattern ? 0 : m.frame + 1);
    m.frame_delay = static_cast<uint16_t>(Delay(g, t.walk_delay));
  }
}

}  // namespace

int DifficultyIndex(const Game& g) { return std::clamp(static_cast<int>(g.state.difficulty), 0, 2); }
int PlayerColumn(const Player& p) { return CellOf(p.x); }
int PlayerRow(const Player& p) { return CellOf(p.y); }

// Counts clockwise from Left, unlike Direction's order of Up, Down, Right, Left, so a cast can't
// replace it.
int SightCode(Direction d) {
  switch (d) {
    case Direction::Up: return 1;
    case Direction::Down: return 3;
    case Direction::Right: return 2;
    case Direction::Left: return 0;
    default: return -1;
  }
}

// Leaves frame_delay alone, so pattern 0 stays up for what remains of the walking delay. Direction
// None gets the downward sheet.
void StartAttack(Monster& m) {
  m.mode = HunterMode::Attacking;
  m.frame = 0;
  switch (m.direction) {
    case Direction::Up: m.image = MonsterSheet::FireUp; break;
    case Direction::Left: m.image = MonsterSheet::FireLeft; break;
    case Direction::Right: m.image = MonsterSheet::FireRight; break;
    default: m.image = MonsterSheet::FireDown; break;
  }
}

// Offsets are measured from player 1 even when player 2 is nearer: 96 pixels to the right over a
// unit of 48 gives 2.
void PlaySoundFrom(Game& g, const Monster& m, int id, double unit) {
  const Player& p1 = g.mission.players.p[1];
  PlaySoundAt(g, id, (m.x - p1.x) / unit, (m.y - p1.y) / unit);
}

// An attack or a hold uses up the tick before anything is sensed. Otherwise the monster decides
// only at a cell centre, but moves between centres too.
void HunterStep(Game& g, Monster& m, const HunterTraits& t) {
  if (t.each_tick != nullptr) t.each_tick(g, m);
  if (m.mode == HunterMode::Attacking) {
    AnimateAttack(g, m, t);
    return;
  }
  if (m.decision_hold > 0) {
    --m.decision_hold;
    MoveAndAnimate(g, m, t);
    return;
  }
  const Senses s = Sense(g, m);
  if (m.kind == MonsterKind::FireRayHunter) UpdateFearModel(g, m, s);
  if (m.waypoint == -1) ChooseNearestWaypoint(g, m, t);
  if (s.blocked[0] && s.blocked[1] && s.blocked[2] && s.blocked[3]) {
    CentreInCell(m);
  } else {
    if (m.direction != Direction::None) {
      const int k = Idx(m.direction);
      const int c = m.column + kDc[k], r = m.row + kDr[k];
      // Checked between centres as well, so a bomb placed ahead turns the monster back midway.
      if (InGrid(c, r) && g.mission.map.cell(c, r).has_bomb) m.direction = Opposite(m.direction);
    }
    const int rx = RoundHalfEven(m.x), ry = RoundHalfEven(m.y);
    if (rx % 48 == 0 && ry % 48 == 0) {
      // Snaps once per cell. A slow monster rounds to the centre for several ticks: at speed 0.3,
      // 96 becomes 96.3, which rounds to 96 again, and snapping each time would hold it there for
      // good.
      if (m.column != m.last_column || m.row != m.last_row) {
        m.x = static_cast<float>(rx);
        m.y = static_cast<float>(ry);
        m.last_column = m.column;
        m.last_row = m.row;
      }
      m.direction = Decide(g, m, t, s);
      if (m.mode == HunterMode::Attacking) return;
      // Only kinds with an attack animation use Standing; the next successful path step or flight
      // sets Walking again.
      if (m.direction == Direction::None && t.attack.last_pattern > 0) m.mode = HunterMode::Standing;
    }
  }
  MoveAndAnimate(g, m, t);
}

// These forward to the file-local steps unchanged, so a change to a step also reaches its callers
// outside.
Senses SenseAround(const Game& g, const Monster& m) { return Sense(g, m); }
Direction PathStepToTarget(Game& g, Monster& m, const HunterTraits& t) { return PathStep(g, m, t); }
Direction FleeFromDanger(Game& g, Monster& m, const HunterTraits& t) { return Flee(g, m, t); }
Direction RandomFreeStep(Game& g, Monster& m, const HunterTraits& t, const Senses& s) { return RandomFree(g, m, t, s); }
void CentreInOwnCell(Monster& m) { CentreInCell(m); }
void WalkAndAnimate(Game& g, Monster& m, const HunterTraits& t) { MoveAndAnimate(g, m, t); }
Direction OppositeOf(Direction d) { return Opposite(d); }
