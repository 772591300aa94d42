/*
 * Runs the decorative worms through a fixed pool of slots. A worm is added transparent, fades in
 * while it drifts by random steps, and fades out once a player treads on it or its life runs out;
 * its slot is then free. Updating and drawing share only the pool, and drawing changes nothing in
 * it.
 */
#include "arsenal/worms.h"

#include <algorithm>

#include "arsenal/arsenal_common.h"
#include "effects/particle_engine.h"
#include "game/game.h"

namespace {

constexpr Colour kClear = 0x00ffffff;
constexpr Colour kOpaque = 0xffffffff;
// Alpha 255 is 51 steps of 5, so fades land exactly on kOpaque and kClear and the equality tests
// below hold. A step that doesn't divide 255 would miss them and wrap.
constexpr uint32_t kAlphaStep = 5u * 0x01000000u;

// The player (1 or 2) whose core rectangle holds the worm, or 0.
int SquashedBy(const Game& g, const Worm& w) {
  const Point at{RoundHalfEven(w.x) - kArenaOffsetX, RoundHalfEven(w.y - kArenaOffsetY)};
  for (int i = 1; i <= 2; ++i) {
    const Player& p = g.mission.players.p[static_cast<size_t>(i)];
    if (p.present && PointInRectIncl(at, p.core_rect)) return i;
  }
  return 0;
}

}  // namespace

void AddWorm(Game& g, double x, double y, int life) {
  if (!g.settings.gfx_worms) return;
  WormPool& pool = g.mission.worms;
  const int slot = TakeSlotEvicting(pool);
  Worm& w = pool.slots[static_cast<size_t>(slot)];
  // The slot may have held an earlier worm, so its frame, delay and offsets are reset first.
  w = Worm{};
  w.active = true;
  w.animated = true;
  w.x = x;
  w.y = y;
  w.colour = kClear;
  w.angle = g.fx_rng.random(360);
  w.life = static_cast<uint16_t>(std::max(0, std::min(life, 65535)));
  w.squashed = false;
}

void UpdateWorms(Game& g) {
  Random& rng = g.fx_rng;  // worms only decorate
  for (Worm& w : g.mission.worms.slots) {
    if (!w.active) continue;
    if (rng.random(10) == 0) w.angle += 2;
    if (rng.random(30) == 0) w.x -= 0.8;
    if (rng.random(30) == 0) w.y -= 0.8;
    if (rng.random(30) == 0) w.x += 0.8;
    if (rng.random(30) == 0) w.y += 0.8;
    if (!w.squashed && SquashedBy(g, w) != 0) {
      w.squashed = true;
      SpawnParticle(g, ParticleKind::SlimeStain, w.x - 21, w.y - 16);
    }
    if (w.squashed) {
      // A worm squashed before it showed at all has nothing to fade; the step
      // would wrap its alpha round and make it flicker for hundreds of ticks.
      if (ColourAlpha(w.colour) < 5) {
        w.active = false;
        continue;
      }
      w.colour -= kAlphaStep;
      if (w.colour == kClear) w.active = false;
      continue;
    }
    if (w.colour != kOpaque) w.colour += kAlphaStep;
    if (w.frame_delay > 0) {
      --w.frame_delay;
    } else {
      // Each of the 17 frames lasts five ticks, one to change and four to count down, so a cycle
      // takes 85.
      w.frame = static_cast<uint16_t>(w.frame >= 16 ? 0 : w.frame + 1);
      w.frame_delay = 4;
    }
    if (w.life > 0) --w.life;
    // Set after the tread test, so ageing leaves no stain. A worm added with life 0 reaches alpha
    // 5 here and is gone on the next update.
    if (w.life == 0) w.squashed = true;  // old age: it fades away
  }
}

void DrawWorms(Game& g) {
  const SpriteImage& img = g.images.worm;
  for (const Worm& w : g.mission.worms.slots) {
    if (!w.active) continue;
    const float cx = static_cast<float>(RoundHalfEven(w.x) + w.dx - kArenaOffsetX);
    const float cy = static_cast<float>(RoundHalfEven(w.y) + w.dy - kArenaOffsetY);
    g.device.DrawSpriteRotatedColored(img, cx, cy, w.angle, 1.0f, w.frame, w.colour, 5);
  }
}

void ClearWorms(Game& g) { g.mission.worms = WormPool{}; }
