// Bomber: plays like a bomb-laying pilot. It reads a 9 x 9 window around
// itself, goes for a nearby player or else the nearest breakable wall, bombs
// from a cell its blast reaches the target from and runs. It eats fire and
// bomb items. A blast leaves it a scorched crawler, briefly immune.
#include <algorithm>
#include <cstdlib>

#include "monsters/item_pickup.h"
#include "monsters/kind_ops.h"

namespace {

using K = MonsterKind;

// clang-format off
const HunterTraits kBomberTraits = {
  .kind = K::Bomber,
  .sprite_x = 3, .sprite_y = 24,
  .last_walk_pattern = 23, .walk_delay = {1, 1, 1},
  .chase_range = {-1, -1, -1}, .step_limit = 20, .flee_radius = 10, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = true,
  .never_idle = false, .tinted = true, .frost_shift = 18,
};
// The scorched stage moves itself in UpdateScorchedBomber, so walk_delay and last_walk_pattern are
// read there. A delay of 5 holds a pattern for 6 ticks, which makes the 16 patterns a cycle of 96
// ticks.
const HunterTraits kScorchedTraits = {
  .kind = K::Bomber,
  .sprite_x = 21, .sprite_y = 21,
  .last_walk_pattern = 15, .walk_delay = {5, 5, 5},
  .chase_range = {-1, -1, -1}, .step_limit = 20, .flee_radius = 5, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = true,
  .never_idle = false, .tinted = true, .frost_shift = 18,
};
// clang-format on

constexpr int kReach = 4;  // the window spans this many cells each way
constexpr int kSide = 2 * kReach + 1;
constexpr int kImmuneTicks = 100;
// Steps indexed by a Direction's number: 0 is a row up, 1 a row down, 2 a column right, 3 a column
// left. Added to window offsets they point the opposite way, because offsets are subtracted from
// the monster's cell.
constexpr int kDi[4] = {0, 0, 1, -1};
constexpr int kDj[4] = {-1, 1, 0, 0};

// One cell of the window, rebuilt for each decision. The flags and heat come from ReadWindow;
// target and attack are filled in afterwards, and attack stays 0 where a bomb would not reach the
// target.
struct WindowCell {
  bool unreachable = true;  // also every cell outside the arena
  bool destructible = false;
  bool has_bomb = false;
  bool own = false;
  bool target = false;
  int heat = 0;  // 0 cool .. 3 about to burn
  int attack = 0;
};

// Window offset (i, j) is arena cell (column - i, row - j).
struct Window {
  std::array<WindowCell, kSide * kSide> cells{};
  static bool Inside(int i, int j) { return std::abs(i) <= kReach && std::abs(j) <= kReach; }
  // Does no range check, so loops that step outwards ask Inside first. Offset (-4, -4) is index 0,
  // the monster's own cell (0, 0) is 40 and (4, 4) is 80.
  WindowCell& at(int i, int j) { return cells[static_cast<size_t>((i + kReach) * kSide + j + kReach)]; }
};

// Stages 0 and 1 give 1, stages 2 and 3 give 2, and from 4 on the result is 3, the same heat as a
// cell already in a blast.
int BombHeat(int fuse_stage) { return fuse_stage < 2 ? 1 : (fuse_stage < 4 ? 2 : 3); }

// Works in two passes: the bombs' lines in the second stop at unreachable cells, so those flags
// must be complete for the whole window first.
Window ReadWindow(Game& g, const Monster& m) {
  Window w;
  for (int i = -kReach; i <= kReach; ++i)
    for (int j = -kReach; j <= kReach; ++j) {
      const int c = m.column - i, r = m.row - j;
      if (!InGrid(c, r)) continue;
      WindowCell& wc = w.at(i, j);
      const MapCell& cell = g.mission.map.cell(c, r);
      wc.own = i == 0 && j == 0;
      // The switch is shared state in the game's path data, and CautiousStep turns it on. It has
      // to be off here so that reachability does not depend on bomb lines, which are recorded as
      // heat instead.
      g.mission.path.danger_switch = false;
      wc.unreachable = !FindPathMonster(g, m.column, m.row, c, r, true, 10) && !wc.own;
      wc.has_bomb = cell.has_bomb;
      wc.destructible = cell.destructible;
      wc.heat = cell.blast ? 3 : 0;
    }
  for (int i = -kReach; i <= kReach; ++i)
    for (int j = -kReach; j <= kReach; ++j) {
      // Spreads a bomb's heat along its four arms, up to its power. A bomb at offset (2, 0) with
      // power 3 heats (1, 0), (0, 0) and (-1, 0) on one side, but on the other only (3, 0) and (4,
      // 0), as the window ends there.
      if (!w.at(i, j).has_bomb) continue;
      const MapCell& cell = g.mission.map.cell(m.column - i, m.row - j);
      if (cell.bomb_slot >= g.mission.bombs.slots.size()) continue;  // kNoBomb
      const Bomb& b = g.mission.bombs.slots[static_cast<size_t>(cell.bomb_slot)];
      const int level = BombHeat(b.frame);
      w.at(i, j).heat = level;  // the bomb's own cell burns too
      for (int d = 0; d < 4; ++d)
        for (int k = 1; k <= b.power; ++k) {
          const int ii = i + k * kDi[d], jj = j + k * kDj[d];
          if (!Window::Inside(ii, jj) || w.at(ii, jj).unreachable) break;
          w.at(ii, jj).heat = level;
        }
    }
  return w;
}

// A wall may itself be unreachable, so it is judged by whether the bomber can get to a cell beside
// it.
bool HasReachableNeighbour(Window& w, int i, int j) {
  for (int d = 0; d < 4; ++d) {
    const int ii = i + kDi[d], jj = j + kDj[d];
    if (Window::Inside(ii, jj) && !w.at(ii, jj).unreachable) return true;
  }
  return false;
}

// Marks at most one target cell, trying in turn the wall remembered from before, a player within
// 4, and the nearest breakable wall. target_mode keeps the outcome: 1 for a wall, 2 for a player,
// 0 for nothing.
void ChooseTarget(Game& g, Monster& m, Window& w, const Senses& s) {
  m.has_target = 0;
  // A chosen wall is kept while it is still breakable and inside the window, and until then a
  // nearby player is not considered. This stops the bomber from wavering between targets.
  if (m.target_mode == 1) {
    const int i = m.column - m.wall_column, j = m.row - m.wall_row;
    if (InGrid(m.wall_column, m.wall_row) && g.mission.map.cell(m.wall_column, m.wall_row).destructible &&
        Window::Inside(i, j)) {
      w.at(i, j).target = true;
      m.has_target = 1;
      return;
    }
  }
  m.target_mode = 0;
  int who = 0;
  // On equal distances player 2 is chosen, since player 1 must be strictly nearer.
  if (s.d1 < s.d2 && s.d1 <= 4)
    who = 1;
  else if (s.d2 <= 4)
    who = 2;
  if (who != 0) {
    // The player's cell by its drawn corner, not its centre.
    const Player& p = g.mission.players.p[who];
    const int pc = CellOfPixel(RoundHalfEven(p.x) - 8), pr = CellOfPixel(RoundHalfEven(p.y) - 12);
    const int i = m.column - pc, j = m.row - pr;
    // A player who cannot be reached is passed over, and the search goes on to the walls.
    if (Window::Inside(i, j) && !w.at(i, j).unreachable) {
      w.at(i, j).target = true;
      m.has_target = 1;
      m.target_mode = 2;
      return;
    }
  }
  // 999 means nothing found, as no distance in the window exceeds 8. The strict comparison keeps
  // the first of equals, and the scan starts at the highest column: of two walls two cells to the
  // right and left, the right one wins.
  int best = 999, bi = 0, bj = 0;
  for (int i = -kReach; i <= kReach; ++i)
    for (int j = -kReach; j <= kReach; ++j) {
      const int d = std::abs(i) + std::abs(j);
      if (w.at(i, j).destructible && d < best && HasReachableNeighbour(w, i, j)) {
        best = d;
        bi = i;
        bj = j;
      }
    }
  if (best == 999 || (bi == 0 && bj == 0)) return;
  w.at(bi, bj).target = true;
  m.has_target = 1;
  m.target_mode = 1;
  // Stored as an arena cell because window offsets shift when the bomber moves.
  m.wall_column = m.column - bi;
  m.wall_row = m.row - bj;
}

// Walks outwards from the target, since a cell whose blast reaches the target lies on a line the
// target could reach back along. For a wall only the adjacent cells count; for a player, cells up
// to bomb_power away.
void MarkAttackCells(const Monster& m, Window& w) {
  const int reach = m.target_mode == 1 ? 1 : m.bomb_power;
  for (int i = -kReach; i <= kReach; ++i)
    for (int j = -kReach; j <= kReach; ++j) {
      if (!w.at(i, j).target) continue;
      for (int d = 0; d < 4; ++d)
        for (int k = 1; k <= reach; ++k) {
          const int ii = i + k * kDi[d], jj = j + k * kDj[d];
          if (!Window::Inside(ii, jj) || w.at(ii, jj).unreachable) break;
          ++w.at(ii, jj).attack;
        }
    }
}

// Picks the nearest attack cell by column and row distance, not by path length. With none, or when
// already on one, the target cell stays as UpdateBomber set it: the bomber's own cell.
void HeadForAttackCell(Monster& m, Window& w) {
  int best = 999, bi = 0, bj = 0;
  for (int i = -kReach; i <= kReach; ++i)
    for (int j = -kReach; j <= kReach; ++j) {
      const int d = std::abs(i) + std::abs(j);
      if (w.at(i, j).attack > 0 && d < best) {
        best = d;
        bi = i;
        bj = j;
      }
    }
  if (best == 999 || (bi == 0 && bj == 0)) return;
  m.target_column = static_cast<uint8_t>(m.column - bi);
  m.target_row = static_cast<uint8_t>(m.row - bj);
}

// Bombs only where it has a cool cell to step to.
void MaybeLayBomb(Game& g, const Monster& m, Window& w) {
  const WindowCell& own = w.at(0, 0);
  const MapCell& cell = g.mission.map.cell(m.column, m.row);
  // The heat was read before any bomb of this tick, so it speaks of bombs and blasts already
  // there. A bomber standing in a bomb's line does not add another.
  if (own.attack == 0 || own.heat != 0 || cell.has_bomb || cell.solid) return;
  bool escape = false;
  for (int d = 0; d < 4; ++d) {
    // Subtracted to match the window: offset (1, 0) is the cell to the left, and the map and the
    // heat must be asked about the same cell.
    const int c = m.column - kDi[d], r = m.row - kDj[d];
    escape = escape || (InGrid(c, r) && !g.mission.map.cell(c, r).solid && w.at(kDi[d], kDj[d]).heat == 0);
  }
  if (escape) LayBomb(g, kMonsterOwner, m.bomb_power, 0xFFFFFFFF, 0, false, m.column, m.row);
}

// Its walk to the target never crosses a live bomb's line, whatever the
// difficulty: a bomber that has just bombed waits in the clear until the blast.
Direction CautiousStep(Game& g, Monster& m) {
  g.mission.path.danger_switch = true;
  if (!FindPathMonster(g, m.column, m.row, m.target_column, m.target_row, true, kBomberTraits.step_limit))
    return Direction::None;
  // The path search numbers its directions left, up, right, down, unlike Direction's own numbers,
  // so the value must be translated and not cast.
  switch (g.mission.path.first_direction) {
    case 0: return Direction::Left;
    case 1: return Direction::Up;
    case 2: return Direction::Right;
    case 3: return Direction::Down;
    default: return Direction::None;
  }
}

// The steps depend on each other: the target gives the attack cells, these give the cell to walk
// to and whether to bomb. Danger is read from the map after the bomb may have been laid, and
// fleeing takes precedence over the walk to the target.
Direction Decide(Game& g, Monster& m, const Senses& s) {
  Window w = ReadWindow(g, m);
  ChooseTarget(g, m, w, s);
  MarkAttackCells(m, w);
  HeadForAttackCell(m, w);
  MaybeLayBomb(g, m, w);
  if (m.has_target == 0) RandomFreeStep(g, m, kBomberTraits, s);
  if (g.mission.map.cell(m.column, m.row).danger) {
    const Direction d = FleeFromDanger(g, m, kBomberTraits);
    // With its own cell about to burn, the bomber takes whatever way out it was given, even
    // through a hot cell.
    if (d == Direction::None || w.at(0, 0).heat == 3) return d;
    const int k = static_cast<int>(d);
    const int c = m.column + kDi[k], r = m.row + kDj[k];
    // Running through a cell about to burn is worse than staying.
    const bool hot = !InGrid(c, r) || g.mission.map.cell(c, r).blast || w.at(-kDi[k], -kDj[k]).heat == 3;
    return hot ? Direction::None : d;
  }
  if (s.cornered()) return Direction::None;
  return CautiousStep(g, m);
}

// Refreshes the cell and rectangles from the pixel position. It must run before a decision, which
// works from column and row.
void SetCell(Monster& m) {
  m.column = static_cast<int16_t>(CellOf(m.x));
  m.row = static_cast<int16_t>(CellOf(m.y));
  SetMonsterRects(m);
}

bool Boxed(const Senses& s) { return s.blocked[0] && s.blocked[1] && s.blocked[2] && s.blocked[3]; }

// Runs between cell centres too, so a bomb laid ahead turns the monster back in mid-step. None has
// no entry in the step tables and must be caught first.
void ReverseOnBombAhead(const Game& g, Monster& m) {
  if (m.direction == Direction::None) return;
  const int k = static_cast<int>(m.direction);
  const int c = m.column + kDi[k], r = m.row + kDj[k];
  if (InGrid(c, r) && g.mission.map.cell(c, r).has_bomb) m.direction = OppositeOf(m.direction);
}

// At a cell centre: snaps to whole pixels once per new cell; true there.
bool AtCentre(Monster& m) {
  const int rx = RoundHalfEven(m.x), ry = RoundHalfEven(m.y);
  if (rx % 48 != 0 || ry % 48 != 0) return false;
  // Snapping on each tick would trap a slow monster: at speed 0.4 it moves from 96 to 96.4, which
  // still rounds to 96 and would be pulled back again.
  if (m.column != m.last_column || m.row != m.last_row) {
    m.x = static_cast<float>(rx);
    m.y = static_cast<float>(ry);
    m.last_column = m.column;
    m.last_row = m.row;
  }
  return true;
}

// When this returns true the updates stop at once, so position and pattern stand still. The hit
// cooldown and the immunity are counted down before the call and run on during a freeze.
bool FrozenTick(Game& g, const Monster& m) {
  if (g.state.freeze_timer == 0) return false;
  if (g.state.freeze_timer >= 1000)
    for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, m.x + 20, m.y + 18);
  return true;
}

MonsterSheet WalkSheet(Direction d) {
  switch (d) {
    case Direction::Up: return MonsterSheet::GoUp;
    case Direction::Down: return MonsterSheet::GoDown;
    case Direction::Left: return MonsterSheet::GoLeft;
    default: return MonsterSheet::GoRight;
  }
}

// The scorched stage draws its sc_ sheets where the first stage has go_.
KindSheet ScorchedSheet(MonsterSheet s) {
  switch (s) {
    case MonsterSheet::GoUp: return KindSheet::ScUp;
    case MonsterSheet::GoDown: return KindSheet::ScDown;
    case MonsterSheet::GoLeft: return KindSheet::ScLeft;
    default: return KindSheet::ScRight;
  }
}

void DrawOne(Game& g, const Monster& m, const HunterTraits& t, KindSheet sheet, int last_pattern) {
  EngineDevice& d = g.device;
  const SpriteImage& img = g.images.kind(K::Bomber)[sheet];
  const float px = static_cast<float>(RoundHalfEven(m.x) - kArenaOffsetX - t.sprite_x);
  const float py = static_cast<float>(RoundHalfEven(m.y) - kArenaOffsetY - t.sprite_y);
  // With smooth animation the preceding pattern is drawn faintly first, under the current one.
  // Pattern 0 is preceded by the last of the cycle, 23 or 15 depending on the stage.
  if (g.settings.gfx_smooth_animation)
    d.DrawSpriteColored(img, px, py, m.frame == 0 ? last_pattern : m.frame - 1, 0x50FFFFFF, 5);
  d.DrawSpriteColored(img, px, py, m.frame, m.tint, 5);
  DrawFrost(g, m, px - 18, py - 14);
}

}  // namespace

void SpawnBomber(Game& g, int column, int row) {
  Monster m = NewListMonster(g, K::Bomber, column, row);
  m.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(4));
  g.mission.monsters.list(K::Bomber).push_back(m);
}

// Immunity is set before the monster joins the list, because HitBombersByBlast goes through that
// list right after calling this.
void SpawnScorchedBomber(Game& g, int column, int row) {
  Monster m = NewListMonster(g, K::Bomber, column, row);
  m.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(4));
  m.immune = kImmuneTicks;
  g.mission.monsters.scorched().push_back(m);
}

void UpdateBomber(Game& g, Monster& m) {
  if (m.hit_cooldown > 0) --m.hit_cooldown;
  if (FrozenTick(g, m)) return;
  SetCell(m);
  // The default goal is its own cell; Decide replaces it when there is an attack cell elsewhere.
  m.target_column = static_cast<uint8_t>(m.column);
  m.target_row = static_cast<uint8_t>(m.row);
  // A hold delays only the decision; the bomber still walks on in its present direction below.
  if (m.decision_hold > 0) {
    --m.decision_hold;
  } else {
    const Senses s = SenseAround(g, m);
    if (Boxed(s)) {
      CentreInOwnCell(m);
    } else {
      ReverseOnBombAhead(g, m);
      if (AtCentre(m)) m.direction = Decide(g, m, s);
    }
  }
  WalkAndAnimate(g, m, kBomberTraits);
}

bool UpdateScorchedBomber(Game& g, Monster& m) {
  if (m.immune > 0) --m.immune;
  if (m.hit_cooldown > 0) --m.hit_cooldown;
  if (FrozenTick(g, m)) return true;
  if (g.fx_rng.random(25) == 1) SpawnParticle(g, ParticleKind::SmallSmoke, m.x + 14, m.y + 10);
  if (g.fx_rng.random(50) == 1) SpawnParticle(g, ParticleKind::Flame, m.x + 2, m.y + 2);
  SetCell(m);
  if (m.decision_hold > 0) {
    --m.decision_hold;
  } else {
    const Senses s = SenseAround(g, m);
    if (Boxed(s)) {
      CentreInOwnCell(m);
    } else {
      ReverseOnBombAhead(g, m);
      if (AtCentre(m)) {
        // Unlike the first stage it has no target and lays no bombs: it flees danger first, stands
        // still when cornered, and otherwise wanders.
        if (s.own_danger)
          m.direction = FleeFromDanger(g, m, kScorchedTraits);
        else if (s.cornered())
          m.direction = Direction::None;
        else
          m.direction = RandomFreeStep(g, m, kScorchedTraits, s);
      }
    }
  }
  // It crawls in spurts: only on three patterns of its cycle.
  m.idle = m.direction == Direction::None;
  // Patterns 2 to 4 last 6 ticks each, so it moves on 18 ticks of a 96-tick cycle.
  if (!m.idle && m.frame >= 2 && m.frame <= 4) {
    const int k = static_cast<int>(m.direction);
    m.x += static_cast<float>(kDi[k]) * m.speed;
    m.y += static_cast<float>(kDj[k]) * m.speed;
  }
  // A standing monster keeps the sheet of its last direction, since WalkSheet would turn None into
  // the right-facing one.
  if (!m.idle) m.image = WalkSheet(m.direction);
  // Needed a second time, as the position may have changed since SetCell.
  SetMonsterRects(m);
  if (m.frame_delay > 0) {
    --m.frame_delay;
  } else {
    m.frame = static_cast<uint16_t>(m.frame >= kScorchedTraits.last_walk_pattern ? 0 : m.frame + 1);
    m.frame_delay = static_cast<uint16_t>(kScorchedTraits.walk_delay[0]);
  }
  return true;
}

// The first stage's image number is used directly as a KindSheet, so the go_ sheets must have the
// same numbers in both enums.
void DrawBombers(Game& g, int stage) {
  if (stage == 0) {
    for (const Monster& m : g.mission.monsters.list(K::Bomber))
      DrawOne(g, m, kBomberTraits, static_cast<KindSheet>(m.image), kBomberTraits.last_walk_pattern);
  } else {
    for (const Monster& m : g.mission.monsters.scorched())
      DrawOne(g, m, kScorchedTraits, ScorchedSheet(m.image), kScorchedTraits.last_walk_pattern);
  }
}

void HitBombersByBlast(Game& g, const Rect& hit_rect, bool by_player) {
  std::vector<Monster>& first = g.mission.monsters.list(K::Bomber);
  // Goes backwards so that erasing an entry shifts only those already checked.
  for (size_t i = first.size(); i-- > 0;) {
    if (!RectsTouch(first[i].hit_rect, hit_rect)) continue;
    // A copy, because the entry is erased before its position is used for the particles and the
    // drop.
    const Monster dead = first[i];
    first.erase(first.begin() + static_cast<std::ptrdiff_t>(i));
    // The first stage never scores: the blast only scorches it.
    SpawnParticle(g, ParticleKind::ExplosionFlash, dead.x, dead.y);
    for (int k = 0; k < 6; ++k) SpawnParticle(g, ParticleKind::BomberChunk, dead.x + 24, dead.y + 24);
    // The new stage starts from the cell, not from the exact pixel position the first stage had
    // reached.
    SpawnScorchedBomber(g, dead.column, dead.row);
    if (g.state.freeze_timer != 0) ScatterAround(g, ParticleKind::FrostChunk, 8, dead.x + 5, dead.y + 5, 30);
    DropOnDeath(g, dead);
  }
  std::vector<Monster>& second = g.mission.monsters.scorched();
  for (size_t i = second.size(); i-- > 0;) {
    // The immunity check also spares the monsters scorched by the loop above, which are already in
    // this list and may touch the same rectangle.
    if (second[i].immune != 0 || !RectsTouch(second[i].hit_rect, hit_rect)) continue;
    const Monster dead = second[i];
    second.erase(second.begin() + static_cast<std::ptrdiff_t>(i));
    SpawnParticle(g, ParticleKind::ExplosionFlash, dead.x, dead.y);
    for (int k = 0; k < 9; ++k) SpawnParticle(g, ParticleKind::BomberChunk, dead.x, dead.y);
    SpawnParticle(g, ParticleKind::BomberCorpse, dead.x, dead.y);
    if (by_player) AwardPoints(g, FindMonsterKind(K::Bomber)->score, PointsFor::Kill, dead.x, dead.y);
    if (g.state.freeze_timer != 0) ScatterAround(g, ParticleKind::FrostChunk, 8, dead.x + 5, dead.y + 5, 30);
    DropOnDeath(g, dead);
  }
}

// The first bomber touching the item takes it alone, and true reports it as eaten. Scorched ones
// are not asked. Fire raises bomb_power, which lengthens its blasts and lets it attack a player
// from further away.
bool BomberEatsItem(Game& g, const Rect& item_box, bool fire) {
  for (Monster& m : g.mission.monsters.list(K::Bomber)) {
    if (!RectsTouch(m.hit_rect, item_box)) continue;
    if (fire)
      ++m.bomb_power;
    else
      ++m.bomb_count;
    return true;
  }
  return false;
}
