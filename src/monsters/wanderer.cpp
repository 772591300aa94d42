// Wanderer: the weakest monster. A slow random walker that rests after every
// turn and every walking cycle, and now and then leaves droppings and worms.
#include <cmath>

#include "monsters/grid_steps.h"
#include "monsters/hunter_ai.h"
#include "monsters/monster_spawns.h"
#include "monsters/pool_monsters.h"

namespace {

// The hit box is the middle 24 by 24 pixels of the 48-pixel picture, so things may overlap the
// edge without touching. At sx 100 the picture spans 100 to 148 and the box 112 to 136.
void SetRects(WandererSlot& s) {
  const int sx = RoundHalfEven(s.x) - kArenaOffsetX, sy = RoundHalfEven(s.y) - kArenaOffsetY;
  s.draw_rect = {sx, sy, sx + 48, sy + 48};
  s.hit_rect = {sx + 12, sy + 12, sx + 36, sy + 36};
}

// Walls and bombs stop a wanderer; burning blast cells do not.
bool Blocked(const Game& g, int c, int r) {
  // Must come first: the neighbours of an edge cell lie off the grid and may not be looked up.
  if (!InGrid(c, r)) return true;
  const MapCell& cell = g.mission.map.cell(c, r);
  return cell.solid || cell.has_bomb;
}

// Each axis moves by at most `speed` and snaps once the gap is no larger, so it cannot overshoot.
// A gap of 1.0 at speed 0.6 leaves 0.4, and the next call lands on the corner.
void StepTowardCorner(WandererSlot& s, int column, int row) {
  const double cx = CellWorldX(column), cy = CellWorldY(row);
  if (s.x != cx) s.x = std::abs(cx - s.x) <= s.speed ? cx : s.x + (cx > s.x ? s.speed : -s.speed);
  if (s.y != cy) s.y = std::abs(cy - s.y) <= s.speed ? cy : s.y + (cy > s.y ? s.speed : -s.speed);
}

Direction Opposite(Direction d) {
  switch (d) {
    case Direction::Up: return Direction::Down;
    case Direction::Down: return Direction::Up;
    case Direction::Right: return Direction::Left;
    case Direction::Left: return Direction::Right;
    default: return Direction::None;
  }
}

// True when the wanderer rests this tick after turning.
bool Walk(Game& g, WandererSlot& s) {
  // The first four Direction values index kDc, kDr and `blocked` alike, so their orders must stay
  // in step.
  int c = CellOf(s.x), r = CellOf(s.y);
  bool blocked[4];
  for (int k = 0; k < 4; ++k) blocked[k] = Blocked(g, c + kDc[k], r + kDr[k]);
  // Boxed in: it slides back to its cell corner here, and clearing the direction keeps UpdateOne
  // from moving it a second time.
  if (blocked[0] && blocked[1] && blocked[2] && blocked[3]) {
    StepTowardCorner(s, c, r);
    s.direction = Direction::None;
  }
  // A bomb can appear ahead while it is between cells, where no new direction is drawn, so it
  // turns round at once.
  if (s.direction != Direction::None) {
    const int k = static_cast<int>(s.direction);
    if (InGrid(c + kDc[k], r + kDr[k]) && g.mission.map.cell(c + kDc[k], r + kDr[k]).has_bomb)
      s.direction = Opposite(s.direction);
  }
  // Rounding lets fractional positions meet a corner. From 48, a step of 0.6 rounds to 49 and gets
  // away; a step of 0.5 would round back to 48 and be snapped. A step above 1 could jump past the
  // corner unseen.
  const int rx = RoundHalfEven(s.x), ry = RoundHalfEven(s.y);
  if (rx % 48 == 0 && ry % 48 == 0) {
    s.x = rx;
    s.y = ry;
    c = CellOfPixel(rx);
    r = CellOfPixel(ry);
    bool any_free = false;
    for (int k = 0; k < 4; ++k) {
      blocked[k] = Blocked(g, c + kDc[k], r + kDr[k]);
      any_free = any_free || !blocked[k];
    }
    if (!any_free) {
      s.direction = Direction::None;
      s.moving = false;
    } else {
      // Draws until a free side comes up; the any_free test above is what makes this loop end. A
      // new direction costs a rest, after which the draw is made again, so it leaves the corner
      // only when a draw repeats the way it already faces.
      Direction d = Direction::None;
      do d = static_cast<Direction>(g.rng.random(4));
      while (blocked[static_cast<int>(d)]);
      if (d != s.direction) {
        s.direction = d;
        s.turn_cooldown = 5;
        return true;
      }
      s.moving = true;
    }
  }
  return false;
}

void UpdateOne(Game& g, WandererSlot& s) {
  // A pause runs down even during a freeze, and holds back the random draws below as well as the
  // walking.
  if (s.pause > 0) {
    --s.pause;
    return;
  }
  if (g.state.freeze_timer != 0) {
    if (g.state.freeze_timer >= 1000)
      for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, s.x + 20, s.y + 18);
    return;
  }
  // Both happen whatever the droppings switch says.
  if (g.rng.random(12000) == 0) AddDropping(g, RoundHalfEven(s.x), RoundHalfEven(s.y), g.rng.random(2));
  if (g.rng.random(6000) == 0) {
    // The two draws of 0 to 5 give an offset of -5 to 5 that gathers near 0, around the cell's
    // middle at +24.
    const int dx = g.rng.random(6) - g.rng.random(6);
    const int dy = g.rng.random(6) - g.rng.random(6);
    AddWorm(g, RoundHalfEven(s.x) + 24 + dx, RoundHalfEven(s.y) + 24 + dy, 2000 + g.rng.random(500));
  }
  if (s.turn_cooldown > 0) {
    --s.turn_cooldown;
    return;
  }
  if (Walk(g, s)) return;
  if (s.direction != Direction::None) {
    const int k = static_cast<int>(s.direction);
    s.x += kDc[k] * s.speed;
    s.y += kDr[k] * s.speed;
    s.image = WalkSheet(s.direction);
  }
  SetRects(s);
  if (!s.moving) return;
  // One frame lasts three moving ticks, so the 16 frames take 48 ticks before the 10-tick pause.
  if (s.frame_delay == 0) {
    if (++s.frame > 15) {
      s.frame = 0;
      s.pause = 10;
    }
    s.frame_delay = 2;
  } else {
    --s.frame_delay;
  }
}

}  // namespace

void SpawnWanderer(Game& g, uint32_t tint, double speed, double x, double y) {
  MonsterPool<WandererSlot>& pool = g.mission.pools.wanderers;
  WandererSlot s;
  s.x = x;
  s.y = y;
  s.tint = tint;
  s.speed = speed;
  // This draw and the name draw use the game's generator, so their order is part of a repeatable
  // run; the frost pattern uses fx_rng and leaves that sequence alone.
  s.direction = static_cast<Direction>(g.rng.random(4));
  s.image = MonsterSheet::GoDown;
  s.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(4));  // looks only
  const MonsterKindInfo& info = *FindMonsterKind(MonsterKind::Wanderer);
  // No draw is made when the rate is 0. A named wanderer loses the caller's tint to red.
  if (info.name_one_in > 0 && g.rng.random(info.name_one_in) == 0) {
    s.named = true;
    s.tint = 0xFFFF0000;
  }
  s.active = true;
  SetRects(s);
  // The whole slot is overwritten, so nothing of its former holder survives.
  pool.slots[static_cast<size_t>(pool.Acquire())] = s;
}

void UpdateWanderers(Game& g) {
  for (WandererSlot& s : g.mission.pools.wanderers.slots)
    if (s.active) UpdateOne(g, s);
}

void DrawWanderers(Game& g) {
  EngineDevice& d = g.device;
  const KindImages& set = g.images.kind(MonsterKind::Wanderer);
  const int ft = g.state.freeze_timer;
  for (const WandererSlot& s : g.mission.pools.wanderers.slots) {
    if (!s.active) continue;
    const float px = static_cast<float>(RoundHalfEven(s.x) - kArenaOffsetX);
    const float py = static_cast<float>(RoundHalfEven(s.y) + s.draw_offset_y - kArenaOffsetY);
    d.DrawSpriteColored(set[static_cast<KindSheet>(s.image)], px, py, s.frame, s.tint, 5);
    if (ft != 0) DrawFrostOverlay(g, s.freeze_pattern, px - 24, py - 24, px - 20, py - 20);
  }
}

// One touch kills, with no hit count, and the loop goes on so that one blast can take several.
void HitWanderersByBlast(Game& g, const Rect& hit_rect, int owner) {
  for (WandererSlot& s : g.mission.pools.wanderers.slots) {
    if (!s.active || !MayTouch(s.hit_rect, hit_rect) || !RectsTouch(s.hit_rect, hit_rect)) continue;
    s.active = false;
    PoolMonsterDies(g, s.x, s.y, PoolDeath{ParticleKind::SlimeStain, ParticleKind::WandererCorpse, false, 10, 0, 5},
                    owner);
  }
}
