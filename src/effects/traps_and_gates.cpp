// Spike traps, gates and the kicked bomb: kinds that stop or hurt whoever
// walks into them.
#include <algorithm>

#include "effects/particle_families.h"
#include "effects/play_hooks.h"
#include "monsters/blast_hits.h"

namespace particle_family {

namespace {

using K = ParticleKind;

// True when a rectangle (screen pixels) overlaps a solid cell or a cell with a bomb.
bool RectMeetsBlock(const Game& g, const Rect& r) {
  // The clamps keep the loop below on real cells, so the map is not read outside its grid even
  // when the rectangle hangs over an edge.
  const int c0 = std::max(0, (r.left + kArenaOffsetX) / kCellSize);
  const int c1 = std::min(kMapColumns - 1, (r.right + kArenaOffsetX) / kCellSize);
  const int r0 = std::max(0, (r.top + kArenaOffsetY) / kCellSize);
  const int r1 = std::min(kMapRows - 1, (r.bottom + kArenaOffsetY) / kCellSize);
  // Integer division rounds toward zero, so an offset left edge of -5 still gives column 0.
  // Leaving the arena therefore has to be tested on the pixels, not on the cell numbers.
  if (r.left + kArenaOffsetX < 0 || r.top + kArenaOffsetY < 0 || r.right + kArenaOffsetX >= kMapColumns * kCellSize ||
      r.bottom + kArenaOffsetY >= kMapRows * kCellSize)
    return true;  // the arena's edge stops a slide like a wall
  for (int row = r0; row <= r1; ++row)
    for (int c = c0; c <= c1; ++c) {
      const MapCell& cell = g.mission.map.cell(c, row);
      // A sliding bomb is stopped by this test too, so the cell it starts from must have lost its
      // has_bomb mark before the first tick.
      if (cell.solid || cell.has_bomb) return true;
    }
  return false;
}

// Ticks the spikes stay down after sinking: 200 on Normal, 150 on Hard, 100 on Nightmare.
int SpikeWait(const Game& g) {
  switch (g.state.difficulty) {
    case Difficulty::Normal: return 200;
    case Difficulty::Hard: return RoundHalfEven(100 * 1.5);
    case Difficulty::Nightmare: return 100;
  }
  return 200;
}

}  // namespace

void InitTrapOrGate(Game& g, Particle& p) {
  // These values are shared by all spawns and copied here, so the spawner must set them before
  // calling Spawn; a sliding bomb would otherwise take over those of an earlier one.
  const SpawnParams& sp = g.mission.fx.params;
  const ParticleKind kind = p.kind;
  switch (kind) {
    case K::SlidingBomb:
      // A kicked bomb: direction, its pattern, colour, picture, owner and power.
      p.heading = sp.value;
      p.pattern = static_cast<uint16_t>(sp.variant);
      p.colour = sp.colour;
      p.flag = sp.flag;
      p.aux1 = sp.extra1;
      p.aux2 = sp.extra2;
      // The sheet a laid bomb of that owner shows (monster bombs the second one).
      p.image = IsMonsterBombOwner(sp.extra1) ? FxImage::Bomb2 : FxImage::Bomb;
      break;
    case K::SpikeTrap:
      p.image = FxImage::Shipes;
      p.timer = static_cast<uint16_t>(g.rng.random(200));  // decides when the spikes bite: play stream
      // For spikes the flag is the direction: 1 rising, 0 sinking.
      p.flag = 1;
      break;
    case K::BossGate:
    case K::Gate: {
      p.image = kind == K::BossGate ? FxImage::Gate1 : FxImage::Gate2;
      p.cell_col = RoundHalfEven(p.x - kArenaOffsetX + 24) / kCellSize;
      p.cell_row = RoundHalfEven(p.y - kArenaOffsetY + 24) / kCellSize;
      // The cell blocks from the moment of spawning, before the gate has had its first tick.
      if (InGrid(p.cell_col, p.cell_row)) g.mission.map.cell(p.cell_col, p.cell_row).solid = true;
      p.flag = 1;
      break;
    }
    default: break;
  }
}

bool TickTrapOrGate(Game& g, CParticleEngine&, Particle& p) {
  const ParticleKind kind = p.kind;
  switch (kind) {
    case K::SlidingBomb: {
      // The step is tried first and taken back if something is in the way, so the bomb rests at
      // its last free position.
      const float old_x = p.x, old_y = p.y;
      switch (p.heading) {
        case 0: p.y -= 10; break;
        case 1: p.y += 10; break;
        case 2: p.x += 10; break;
        default: p.x -= 10; break;
      }
      const Rect box{RoundHalfEven(p.x) - kArenaOffsetX + 1, RoundHalfEven(p.y) - kArenaOffsetY + 1,
                     RoundHalfEven(p.x) - kArenaOffsetX + 47, RoundHalfEven(p.y) - kArenaOffsetY + 47};
      bool blocked = RectMeetsBlock(g, box);
      const int other = p.aux1 == 1 ? 2 : 1;
      if (!blocked && PlayerAlive(g, other) &&
          RectsTouch(g.mission.players.p[static_cast<size_t>(other)].body_rect, box))
        blocked = true;
      if (!blocked && MonsterTouchesRect(g, box)) blocked = true;
      if (!blocked) return true;
      p.x = old_x;
      p.y = old_y;
      // Rounds to the nearest cell, not the one holding the corner: a bomb stopped 2.6 cells along
      // settles in column 3.
      const int c = RoundHalfEven(p.x / kCellSize), r = RoundHalfEven(p.y / kCellSize);
      if (InGrid(c, r)) SettleSlidingBomb(g, p.aux1, std::max(1, p.aux2), p.colour, p.pattern, p.flag == 2, c, r);
      // The laid bomb takes over from here, and false makes the engine drop this record.
      return false;
    }
    case K::SpikeTrap: {
      const Rect box = ItemBox(p.x, p.y);
      // Pattern 0 is fully down and harmless; from 1 to 9 the spikes hurt.
      if (p.pattern != 0) {
        for (int i = 1; i <= 2; ++i) {
          if (!PlayerAlive(g, i) || !RectsTouch(g.mission.players.p[static_cast<size_t>(i)].core_rect, box)) continue;
          ParticleHurtsPlayer(g, i);
          // One bite drops the spikes at once and stops the search, so a single player is hurt
          // even if both stand here. The direction flag is kept: spikes hit while rising come up
          // again after this pause, while others first go through the full SpikeWait.
          p.pattern = 0;
          p.timer = 100;
          break;
        }
      }
      if (p.timer == 0) {
        if (p.flag) {
          // Rises one pattern a tick to 9. The next tick would make 10, so it is set back to 9 and
          // held for 100 ticks before sinking.
          if (++p.pattern > 9) {
            p.pattern = 9;
            p.flag = 0;
            p.timer = 100;
          }
        } else {
          if (p.pattern > 0) --p.pattern;
          if (p.pattern == 0) {
            p.flag = 1;
            p.timer = static_cast<uint16_t>(SpikeWait(g));
          }
        }
      } else {
        --p.timer;
      }
      return true;
    }
    case K::BossGate:
    case K::Gate: {
      bool near = false;
      for (int i = 1; i <= 2; ++i) {
        const Player& pl = g.mission.players.p[static_cast<size_t>(i)];
        // Only presence is asked, not health, unlike the spikes' test.
        if (!pl.present) continue;
        if (Distance(Point{RoundHalfEven(pl.x), RoundHalfEven(pl.y)}, Point{RoundHalfEven(p.x), RoundHalfEven(p.y)}) <
            90)
          near = true;
      }
      // The lock overrides nearness for boss gates alone, and also shuts one that is already open.
      const bool open = near && !(kind == K::BossGate && g.mission.fx.boss_lock);
      MapCell* cell = InGrid(p.cell_col, p.cell_row) ? &g.mission.map.cell(p.cell_col, p.cell_row) : nullptr;
      if (open) {
        // Passage changes at once while the picture follows one pattern a tick, up to 11. The mark
        // is rewritten every tick, so a change made to it elsewhere does not last.
        if (cell) cell->solid = false;
        p.flag = 0;
        if (p.pattern < 11) ++p.pattern;
      } else {
        if (cell) cell->solid = true;
        p.flag = 1;
        if (p.pattern > 0) --p.pattern;
      }
      return true;
    }
    default: return true;
  }
}

void DrawTrapOrGate(Game& g, const Particle& p) {
  EngineDevice& d = g.device;
  const ParticleKind kind = p.kind;
  const float sx = p.x - kArenaOffsetX, sy = p.y - kArenaOffsetY;
  const SpriteImage& img = FxSprite(g, p.image);
  switch (kind) {
    case K::SlidingBomb: {
      // Remote bombs use the patterns after the six fuse stages of the sheet.
      constexpr int kRemotePatternBase = 6;
      // A remote bomb with pattern 2 shows sheet pattern 8.
      const int pattern = p.flag == 2 ? kRemotePatternBase + p.pattern : p.pattern;
      d.DrawSpriteColored(img, static_cast<float>(RoundHalfEven(p.x) - kArenaOffsetX),
                          static_cast<float>(RoundHalfEven(p.y) - kArenaOffsetY), pattern, p.colour, 5);
      break;
    }
    case K::SpikeTrap: d.DrawSprite(img, sx, sy, p.pattern, 4); break;
    case K::BossGate:
    case K::Gate: {
      // The same record is drawn in both passes, and this switch tells them apart, so it must be
      // set around the shadow pass only.
      const bool shadow = g.mission.shadow_switch;
      if (kind == K::BossGate) {
        if (shadow)
          d.DrawSpriteColored(img, sx + 3, sy - 6, p.pattern, 0x50ffffff, 37);
        else
          d.DrawSprite(img, sx, sy - 10, p.pattern, 4);
      } else {
        if (shadow)
          d.DrawSpriteColored(img, sx + 3, sy + 3, p.pattern, 0x50ffffff, 37);
        else
          d.DrawSprite(img, sx, sy, p.pattern, 4);
      }
      break;
    }
    default: break;
  }
}

}  // namespace particle_family
