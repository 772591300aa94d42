// RevivingGiant: a 3 x 3 giant that wanders at random, stops now and then to glow,
// and takes three blasts to fall. Its remains (a particle) either raise it
// again or, bombed on their centre, end it for good.
#include <algorithm>

#include "monsters/grid_steps.h"
#include "monsters/kind_ops.h"

namespace {

using K = MonsterKind;

// Each tick a giant refreshes its cell, may choose a new action on a cell centre, moves, and then
// steps its animation. Decide either starts a glow or leaves the direction to WanderTurn, and
// Animate plays the glow up and back down before it returns the giant to walking. Both work on the
// same mode, frame and delay, so a change of mode has to leave a frame that fits the new sheet. A
// beaten giant leaves the list, and its cell is handed on to the remains.
constexpr int kBody = 3;  // cells per side
constexpr int kLastWalkPattern = 13, kWalkDelay = 4;
constexpr int kLastGlowPattern = 10, kGlowDelay = 2;
constexpr int kTurnHold = 10;
constexpr int kSpriteOffset = 16;
constexpr HunterMode kWalking = HunterMode::Walking, kGlowing = HunterMode::Attacking, kStanding = HunterMode::Standing;

bool SolidOrOutside(const Game& g, int c, int r) { return !InGrid(c, r) || g.mission.map.cell(c, r).solid; }

// Sides of the whole body, by Direction: a wall anywhere along that side blocks it.
std::array<bool, 4> BlockedSides(const Game& g, const Monster& m) {
  // The indices follow Direction: up, down, right, left. Column and row name the top left cell of
  // the body, so at column 5, row 5 the lower side tests cells 5 to 7 of row 8.
  std::array<bool, 4> b{};
  for (int k = 0; k < kBody; ++k) {
    b[0] = b[0] || SolidOrOutside(g, m.column + k, m.row - 1);
    b[1] = b[1] || SolidOrOutside(g, m.column + k, m.row + kBody);
    b[2] = b[2] || SolidOrOutside(g, m.column + kBody, m.row + k);
    b[3] = b[3] || SolidOrOutside(g, m.column - 1, m.row + k);
  }
  return b;
}

MonsterSheet GlowSheet(Direction d) {
  switch (d) {
    case Direction::Up: return MonsterSheet::FireUp;
    case Direction::Left: return MonsterSheet::FireLeft;
    case Direction::Right: return MonsterSheet::FireRight;
    default: return MonsterSheet::FireDown;
  }
}

void Decide(Game& g, Monster& m, const std::array<bool, 4>& blocked) {
  if (g.rng.random(5) == 1) {
    m.mode = kGlowing;
    m.frame = 0;
    m.frame_delay = kGlowDelay - 1;  // pattern 0 shows as long as the others: the animation step follows
    m.returning = 0;
    m.image = GlowSheet(m.direction);
    return;
  }
  WanderTurn(g, m, blocked, kTurnHold);
  if (m.direction != Direction::None) m.mode = kWalking;
}

void Animate(Game& g, Monster& m) {
  // A delay of n holds a pattern for n + 1 ticks, because the step comes on the tick that finds 0:
  // 5 ticks while walking, 3 while glowing.
  if (m.frame_delay > 0) {
    --m.frame_delay;
    return;
  }
  if (m.mode == kGlowing) {
    m.frame_delay = kGlowDelay;
    if (m.returning == 0) {
      // Stepping from 10 to 11 passes the end, so the particle appears once, the frame goes back
      // to 10 and the way down begins. The top pattern thus lasts two steps.
      if (++m.frame > kLastGlowPattern) {
        m.returning = 1;
        SpawnParticle(g, ParticleKind::GiantGlow, m.x + 72, m.y + 72);
        --m.frame;
      }
    } else if (m.frame > 0) {
      --m.frame;
    }
    if (m.returning != 0 && m.frame == 0) {
      m.returning = 0;
      m.mode = kWalking;
      m.image = WalkSheet(m.direction);
    }
    return;
  }
  if (m.mode == kWalking) {
    m.frame = static_cast<uint16_t>(m.frame >= kLastWalkPattern ? 0 : m.frame + 1);
    m.frame_delay = kWalkDelay;
  }
}

}  // namespace

void SpawnGiant(Game& g, int column, int row) {
  Monster m = NewListMonster(g, K::RevivingGiant, column, row);
  m.freeze_pattern = static_cast<uint8_t>(g.fx_rng.random(2));
  g.mission.monsters.list(K::RevivingGiant).push_back(m);
  g.mission.fx.boss_lock = true;  // the boss gates stay shut while it may still rise
}

void UpdateGiant(Game& g, Monster& m) {
  // Counted before the freeze test, so the cooldown also runs out while the giant is frozen.
  if (m.hit_cooldown > 0) --m.hit_cooldown;
  if (g.state.freeze_timer != 0) {
    if (g.state.freeze_timer >= 1000)
      for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, m.x + 68, m.y + 66);
    return;
  }
  if (m.decision_hold > 0) {
    --m.decision_hold;
  } else {
    m.column = static_cast<int16_t>(CellOf(m.x));
    m.row = static_cast<int16_t>(CellOf(m.y));
    SetMonsterRects(m);
    const bool centred = RoundHalfEven(m.x) % 48 == 0 && RoundHalfEven(m.y) % 48 == 0;
    // A glow is not interrupted, and a turn between centres would take the body off the grid.
    if (centred && m.mode != kGlowing) Decide(g, m, BlockedSides(g, m));
  }
  if (m.direction == Direction::None && m.mode != kGlowing) m.mode = kStanding;
  m.idle = m.mode != kWalking;
  if (m.mode == kWalking && m.direction != Direction::None) {
    const int k = static_cast<int>(m.direction);
    m.x += static_cast<float>(kDc[k]) * m.speed;
    m.y += static_cast<float>(kDr[k]) * m.speed;
    const MonsterSheet s = WalkSheet(m.direction);
    // A new sheet starts at pattern 0 instead of in the middle of a stride.
    if (m.image != s) m.frame = 0;
    m.image = s;
  }
  SetMonsterRects(m);
  Animate(g, m);
}

void DrawGiants(Game& g) {
  for (const Monster& m : g.mission.monsters.list(K::RevivingGiant)) {
    const float px = static_cast<float>(RoundHalfEven(m.x) - kArenaOffsetX - kSpriteOffset);
    const float py = static_cast<float>(RoundHalfEven(m.y) - kArenaOffsetY - kSpriteOffset);
    const SpriteImage& img = g.images.kind(K::RevivingGiant)[static_cast<KindSheet>(m.image)];
    g.device.DrawSprite(img, px, py, m.frame, 4);
    DrawFrost(g, m, px + 18, py + 22);
  }
}

void HitGiantsByBlast(Game& g, const Rect& hit_rect) {
  std::vector<Monster>& list = g.mission.monsters.list(K::RevivingGiant);
  // Runs backwards so that erasing an entry does not make the loop skip one.
  for (size_t i = list.size(); i-- > 0;) {
    Monster& m = list[i];
    // Frost does not shatter it: only counted hits bring it down.
    if (!RectsTouch(m.hit_rect, hit_rect) || !TakeBlastHit(g, m, FrostHit::Holds).counted) continue;
    if (m.health > 0) continue;
    // Copied because the erase below invalidates m.
    const Monster dead = m;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    SpawnParams& sp = g.mission.fx.params;
    sp.value = dead.column;  // where the remains raise the next one
    sp.variant = dead.row;
    // Must come before the loops below, which reuse sp.value for the part numbers.
    SpawnParticle(g, ParticleKind::GiantRemains, dead.x - 23, dead.y - 35);
    const double cx = dead.x + 80, cy = dead.y + 80;
    for (int part = 0; part < 6; ++part) {
      sp.value = part;
      ScatterAround(g, ParticleKind::GiantLegs, 1, cx, cy, 30);
    }
    for (int k = 0; k < 9; ++k) {
      // The first four parts take pictures 0 to 3 once each; the other five draw from 0 to 2, so
      // picture 3 appears once.
      sp.value = k < 4 ? k : g.fx_rng.random(3);
      ScatterAround(g, ParticleKind::GiantParts, 1, cx, cy, 30);
    }
    SpawnParticle(g, ParticleKind::GiantRiseBlast, dead.x + 70, dead.y + 60);
  }
}
