// BroodMother: a big slow mother covering 2 x 2 cells. It wanders at random,
// ignores bombs, leaves worms and now and then gives birth to a broodling.
#include <algorithm>

#include "monsters/grid_steps.h"
#include "monsters/kind_ops.h"
#include "monsters/monster_spawns.h"

namespace {

// The last index, not the count: patterns run from 0 to 16, which makes 17.
constexpr int kLastWalkPattern = 16;
// Three ticks of waiting plus the one that advances give each pattern four ticks, so a full walk
// cycle takes 68.
constexpr int kWalkDelay = 3;

// The grid test must stay first, as it keeps cells outside the arena from being looked up.
bool SolidAt(const Game& g, int c, int r) { return !InGrid(c, r) || g.mission.map.cell(c, r).solid; }

// Sides of the 2 x 2 body; bombs, blasts and danger do not count.
std::array<bool, 4> SideBlocked(const Game& g, int c, int r) {
  // (c, r) is the body's top-left cell, and the order is that of Direction: Up, Down, Right, Left.
  // A body at (4, 4) fills 4 to 5 both ways, so it tests rows 3 and 6 and columns 6 and 3. One
  // solid cell blocks the whole side.
  return {SolidAt(g, c, r - 1) || SolidAt(g, c + 1, r - 1), SolidAt(g, c, r + 2) || SolidAt(g, c + 1, r + 2),
          SolidAt(g, c + 2, r) || SolidAt(g, c + 2, r + 1), SolidAt(g, c - 1, r) || SolidAt(g, c - 1, r + 1)};
}

int BirthOneIn(const Game& g) {
  switch (g.state.difficulty) {
    case Difficulty::Normal: return 1200;
    case Difficulty::Hard: return 900;
    default: return 600;
  }
}

void Decide(Game& g, Monster& m) { WanderTurn(g, m, SideBlocked(g, m.column, m.row), 10); }

void UpdateOne(Game& g, Monster& m) {
  // During a hold the mother still moves and animates, but her cell isn't refreshed and there are
  // no worm or birth rolls and no turns.
  if (m.decision_hold > 0) {
    --m.decision_hold;
  } else {
    m.column = static_cast<int16_t>(CellOf(m.x));
    m.row = static_cast<int16_t>(CellOf(m.y));
    SetMonsterRects(m);
    if (g.rng.random(800) == 0) {
      // Adding 24 aims at the middle of the top-left cell, not of the whole body.
      const int dx = g.rng.random(6) - g.rng.random(6), dy = g.rng.random(6) - g.rng.random(6);
      AddWorm(g, RoundHalfEven(m.x) + 24 + dx, RoundHalfEven(m.y) + 24 + dy, 7000 + g.rng.random(1000));
    }
    // Uses the cell refreshed above, so the young appears at the body's top-left cell.
    if (g.rng.random(BirthOneIn(g)) == 0) SpawnMonster(g, MonsterKind::Broodling, m.column, m.row);
    // Turns are taken only where the body lines up with the grid, since SideBlocked judges whole
    // cells. Halves round to even, so at speed 0.5 the positions 47.5, 48 and 48.5 all count as
    // aligned.
    if (RoundHalfEven(m.x) % 48 == 0 && RoundHalfEven(m.y) % 48 == 0) Decide(g, m);
  }
  m.idle = m.direction == Direction::None;
  // None has no step in kDc and kDr to rely on, so the tables are read only while walking.
  if (!m.idle) {
    const int k = static_cast<int>(m.direction);
    m.x += static_cast<float>(kDc[k]) * m.speed;
    m.y += static_cast<float>(kDr[k]) * m.speed;
    const MonsterSheet s = WalkSheet(m.direction);
    // Compared before the image is replaced, so a change of sheet starts at pattern 0.
    if (m.image != s) m.frame = 0;
    m.image = s;
  } else {
    m.frame = 0;
  }
  // Repeated after the move so that blasts are tested against the new position.
  SetMonsterRects(m);
  if (m.frame_delay > 0) {
    --m.frame_delay;
  } else if (!m.idle) {
    m.frame = static_cast<uint16_t>(m.frame >= kLastWalkPattern ? 0 : m.frame + 1);
    m.frame_delay = kWalkDelay;
  }
}

}  // namespace

void UpdateBroodMothers(Game& g) {
  std::vector<Monster>& list = g.mission.monsters.list(MonsterKind::BroodMother);
  if (list.empty()) return;
  if (g.state.cycle60 == 0) SortMonsterList(list);
  // Index loop: a birth adds to the broodlings' list, never to this one.
  for (size_t i = list.size(); i-- > 0;) {
    Monster& m = list[i];
    // Placed ahead of the freeze check, so the cooldown keeps running while the mother is frozen.
    if (m.hit_cooldown > 0) --m.hit_cooldown;
    if (g.state.freeze_timer != 0) {
      if (g.state.freeze_timer >= 1000)
        for (int k = 0; k < 4; ++k) SpawnParticle(g, ParticleKind::Smoke, m.x + 68, m.y + 66);
      continue;
    }
    UpdateOne(g, m);
  }
}

void DrawBroodMothers(Game& g) {
  EngineDevice& d = g.device;
  const KindImages& set = g.images.kind(MonsterKind::BroodMother);
  for (const Monster& m : g.mission.monsters.list(MonsterKind::BroodMother)) {
    const SpriteImage& img = set[static_cast<KindSheet>(m.image)];
    const float px = static_cast<float>(RoundHalfEven(m.x) - kArenaOffsetX - 16);
    const float py = static_cast<float>(RoundHalfEven(m.y) - kArenaOffsetY - 16);
    // The smoothing layer is the previous pattern, drawn faintly underneath; pattern 0 wraps round
    // to 16.
    if (g.settings.gfx_smooth_animation)
      d.DrawSpriteColored(img, px, py, m.frame == 0 ? kLastWalkPattern : m.frame - 1, 0x50FFFFFF, 5);
    d.DrawSprite(img, px, py, m.frame, 4);
    if (g.state.freeze_timer != 0) DrawFrostOverlay(g, m.freeze_pattern, px + 18, py + 18, px + 22, py + 22);
  }
}

void HitBroodMothersByBlast(Game& g, const Rect& hit_rect, bool by_player) {
  std::vector<Monster>& list = g.mission.monsters.list(MonsterKind::BroodMother);
  for (size_t i = list.size(); i-- > 0;) {
    Monster& m = list[i];
    if (!RectsTouch(m.hit_rect, hit_rect)) continue;
    const BlastHit hit = TakeBlastHit(g, m);
    if (hit.shattered) ScatterAround(g, ParticleKind::FrostChunk, 18, m.x + 40, m.y + 40, 50);
    if (hit.counted) ScatterAround(g, ParticleKind::SlimeStain, 8, m.x + 20, m.y + 20, 50);
    if (m.health > 0) continue;
    // Copied because erasing leaves m referring to another entry or to none, while the effects and
    // points below still need the position.
    const Monster dead = m;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    SpawnParticle(g, ParticleKind::BroodMotherCorpse, dead.x + 28, dead.y + 28);
    if (by_player) AwardPoints(g, FindMonsterKind(MonsterKind::BroodMother)->score, PointsFor::Kill, dead.x, dead.y);
    ScatterAround(g, ParticleKind::SlimeStain, 15, dead.x + 20, dead.y + 20, 50);
    ScatterAround(g, ParticleKind::Flame, 18, dead.x + 25, dead.y + 25, 50);
  }
}
