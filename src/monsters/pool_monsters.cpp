// What the two pooled kinds share: their deaths in the blast update, the
// frost overlay, touch and the cells they hold.
#include "monsters/pool_monsters.h"

#include "monsters/blast_hits.h"
#include "monsters/kind_ops.h"

void PoolMonsterDies(Game& g, double x, double y, const PoolDeath& death, int owner) {
  // Bits and corpse are looks only; worms and drops are play.
  ScatterAround(g, death.scatter, 6, x, y, 30);
  if (g.state.freeze_timer != 0) ScatterAround(g, ParticleKind::FrostChunk, 6, x, y + 8, 30);
  if (death.flash) SpawnParticle(g, ParticleKind::ExplosionFlash, x, y + 24);
  SpawnParticle(g, death.corpse, x, y);
  for (int k = 0; k < 3; ++k) {
    const int dx = g.rng.random(24) - g.rng.random(24), dy = g.rng.random(24) - g.rng.random(24);
    AddWorm(g, x + 24 + dx, y + 24 + dy, 2000 + g.rng.random(1000));
  }
  if (owner == kMonsterOwner) return;  // a monster's bomb scores nothing and drops nothing
  AwardPoints(g, death.score, PointsFor::Kill, x, y);
  const int c = static_cast<int>(x + 24) / 48, r = static_cast<int>(y + 24) / 48;
  if (g.state.mode == GameMode::Survival) {
    if (g.rng.random(death.drop_one_in) == 0) DropBonusOfClass(g, c, r, death.drop_class);
  } else if (g.state.mode == GameMode::Story) {
    DropScoreItem(g, c, r);
  }
}

void DrawFrostOverlay(Game& g, int pattern, float x, float y, float copy_x, float copy_y) {
  const int ft = g.state.freeze_timer;
  // The frost fades out over the freeze's last 255 ticks.
  const Colour c = ft > 254 ? g.state.pulse_colour : WithAlpha(0xFFFFFFFF, ft);
  g.device.DrawSpriteColored(g.images.freeze_effect, x, y, pattern, c, 7);
  g.device.DrawSpriteColored(g.images.freeze_effect, copy_x, copy_y, pattern, 0x45FFFFFF, 37);
}

void HitPoolByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, int owner) {
  if (kind == MonsterKind::Wanderer) HitWanderersByBlast(g, hit_rect, owner);
  if (kind == MonsterKind::ShootingRobot) HitRobotsByBlast(g, hit_rect, owner);
}

int CountPoolMonstersTouching(const Game& g, const Rect& r) {
  int n = 0;
  for (const WandererSlot& s : g.mission.pools.wanderers.slots) n += s.active && RectsTouch(s.hit_rect, r) ? 1 : 0;
  for (const RobotSlot& s : g.mission.pools.robots.slots) n += s.active && RectsTouch(s.hit_rect, r) ? 1 : 0;
  return n;
}

void MarkPoolCells(Game& g) {
  auto mark = [&g](double x, double y) {
    const int c = CellOf(x), r = CellOf(y);
    if (InGrid(c, r)) g.mission.map.cell(c, r).occupied = true;
  };
  for (const WandererSlot& s : g.mission.pools.wanderers.slots)
    if (s.active) mark(s.x, s.y);
  for (const RobotSlot& s : g.mission.pools.robots.slots)
    if (s.active) mark(s.x, s.y);
}
