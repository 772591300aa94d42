#include "arsenal/explosion_lines.h"

#include "arsenal/arsenal_common.h"
#include "game/game.h"
#include "monsters/blast_hits.h"

namespace {

constexpr int kDc[4] = {-1, 0, 1, 0};  // 0 left, 1 up, 2 right, 3 down
constexpr int kDr[4] = {0, -1, 0, 1};

int FindWallAt(const Game& g, int c, int r) {
  const auto& walls = g.mission.map.dest_walls;
  for (size_t i = 0; i < walls.size(); ++i)
    if (walls[i].column == c && walls[i].row == r) return static_cast<int>(i);
  return -1;
}

// The families whose stores take a blast's hit, in the order they are asked.
constexpr MonsterKind kBlastOrder[] = {
    MonsterKind::BroodMother, MonsterKind::SegmentedCrawler, MonsterKind::FlameCaster,   MonsterKind::MineLayer,
    MonsterKind::ToughHunter, MonsterKind::FireRayHunter,    MonsterKind::SalivaSpitter, MonsterKind::Hunter,
    MonsterKind::Broodling,   MonsterKind::Bomber,           MonsterKind::SpittingBoss,  MonsterKind::RevivingGiant,
};

}  // namespace

void BlastLine(Game& g, int c, int r, int direction, int owner, int length) {
  AddBlast(g, c, r, false, owner);
  const int d = direction & 3;
  for (int i = 1; i <= length; ++i) {
    const int cc = c + kDc[d] * i, rr = r + kDr[d] * i;
    if (!InGrid(cc, rr)) return;  // the outer ring is solid on every map; this is only a guard
    MapCell& cell = CellAt(g, cc, rr);
    if (cell.has_bomb) {
      if (cell.bomb_slot != kNoBomb) ExplodeBomb(g, cell.bomb_slot);
      return;
    }
    if (cell.destructible) {
      cell.destructible = 0;
      cell.solid = 0;
      const int wall = FindWallAt(g, cc, rr);
      if (wall >= 0) {
        DestroyWall(g, wall, owner != kMonsterOwner);
        AddBlast(g, cc, rr, true, owner);
        return;
      }
      // No wall record behind the flag: the cell is free now and the line goes on.
      AddBlast(g, cc, rr, false, owner);
      continue;
    }
    if (cell.solid) return;
    AddBlast(g, cc, rr, false, owner);
  }
}

void AddBlast(Game& g, int c, int r, bool from_wall, int owner) {
  if (!InGrid(c, r)) return;
  if (ShieldNear(g, 48.0 * c + 24, 48.0 * r + 24)) return;  // a shield keeps the blast away
  BlastPool& pool = g.mission.blasts;
  int slot = -1;
  for (int i = 0; i < kBlastSlots && slot < 0; ++i)
    if (!pool.slots[i].active) slot = i;
  if (slot < 0) {
    slot = pool.evict;
    pool.evict = (pool.evict + 1) % kBlastSlots;
    const Blast& old = pool.slots[slot];
    CellAt(g, old.column, old.row).blast = 0;
  }
  CellAt(g, c, r).blast = 1;
  Blast& b = pool.slots[slot];
  b.active = true;
  b.column = static_cast<uint8_t>(c);
  b.row = static_cast<uint8_t>(r);
  b.pattern = 0;
  b.hit_rect = {48 * c + 8 - 8, 48 * r + 8 - 12, 48 * c + 40 - 8, 48 * r + 40 - 12};
  b.life = kBlastLife;
  b.angle = g.fx_rng.random(360);  // looks only
  b.colour = 0xFFB0B0FF;
  b.owner = owner;
  b.from_wall = from_wall;
}

void UpdateBlasts(Game& g) {
  BlastPool& pool = g.mission.blasts;
  // Only a kick makes a sliding bomb, never a blast: one look at the particles
  // spares every blast cell a walk through thousands of them.
  bool any_sliding = false;
  if (g.mission.particles)
    for (const Particle& p : g.mission.particles->list()) any_sliding = any_sliding || IsSlidingBomb(p);
  for (int i = 0; i < kBlastSlots; ++i) {
    Blast& b = pool.slots[i];
    if (!b.active) continue;
    --b.life;
    int alpha = ColourAlpha(b.colour) - 8 - (g.fx_rng.random(2) == 0 ? 1 : 0);
    b.colour = WithAlpha(b.colour, alpha < 0 ? 0 : alpha);
    if (b.life < 1) {
      b.active = false;
      CellAt(g, b.column, b.row).blast = 0;
    }
    // The rest still runs on the blast's last tick.
    if (any_sliding && g.mission.particles) {
      auto& list = g.mission.particles->list();
      for (size_t k = 0; k < list.size();) {
        if (IsSlidingBomb(list[k]) && RectsTouch(SlidingBox(list[k]), b.hit_rect))
          ExplodeBomb(g, StopSlidingBomb(g, static_cast<int>(k)));  // the particle leaves the list
        else
          ++k;
      }
    }
    const bool by_player = b.owner != kMonsterOwner;
    for (MonsterKind k : kBlastOrder) HitByBlast(g, k, b.hit_rect, by_player);
    HitPoolByBlast(g, MonsterKind::Wanderer, b.hit_rect, b.owner);
    HitPoolByBlast(g, MonsterKind::ShootingRobot, b.hit_rect, b.owner);
    HitMinesByBlast(g, b.hit_rect);
    if (b.from_wall) continue;
    for (int p = 1; p <= kMaxPilots; ++p) {
      if (!g.mission.players.p[p].present || !RectsTouch(g.mission.players.p[p].core_rect, b.hit_rect)) continue;
      g.mission.players.hit_by[p] = static_cast<uint8_t>(b.owner);  // a versus kill is credited to the bomb's owner
      HurtPlayer(g, p, g.mission.players.default_health);
      PlayerHit(g, p);
    }
  }
}

void DrawBlasts(Game& g) {
  EngineDevice& d = g.device;
  const SpriteImage& img = g.images.explosion;
  for (const Blast& b : g.mission.blasts.slots) {
    if (!b.active) continue;
    const float cx = static_cast<float>(48 * b.column + 24 - 8), cy = static_cast<float>(48 * b.row + 24 - 12);
    d.DrawSpriteRotatedColored(img, cx, cy, b.angle + 60, 1.7f, b.pattern, 0x05FFBBBB, 7);
    d.DrawSpriteRotatedColored(img, cx, cy, b.angle + 20, 0.7f, b.pattern, b.colour, 7);
    d.DrawSpriteRotatedColored(img, cx, cy, b.angle + 12, 0.6f, b.pattern, b.colour, 7);
    d.DrawSpriteRotatedColored(img, cx, cy, b.angle + 45, 0.4f, b.pattern, b.colour, 7);
  }
}

void ClearBlasts(Game& g) { g.mission.blasts = BlastPool{}; }

int CountBlasts(const Game& g) {
  int n = 0;
  for (const Blast& b : g.mission.blasts.slots)
    if (b.active) ++n;
  return n;
}
