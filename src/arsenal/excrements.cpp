/*
 * Keeps a fixed pool of decorations that fade in, stay for a while and fade out. AddDropping takes
 * a free slot or evicts one, and starts it fully transparent with three worms beside it.
 * UpdateDroppings drives the fade through colour and stay together, and frees the slot when it is
 * transparent again.
 */
#include "arsenal/excrements.h"

#include <cmath>

#include "arsenal/arsenal_common.h"
#include "arsenal/worms.h"
#include "game/game.h"

namespace {

constexpr Colour kClear = 0x00ffffff;
constexpr Colour kOpaque = 0xffffffff;
// An alpha step of 5 divides 255 exactly, so 51 steps lead from kClear to kOpaque and the equality
// tests are hit.
constexpr uint32_t kAlphaStep = 5u * 0x01000000u;

}  // namespace

void AddDropping(Game& g, double x, double y, int variant) {
  DroppingPool& pool = g.mission.droppings;
  const int slot = TakeSlotEvicting(pool);
  Dropping& d = pool.slots[static_cast<size_t>(slot)];
  d = Dropping{};
  d.active = true;
  d.x = x;
  d.y = y;
  d.variant = static_cast<uint16_t>(variant & 1);
  d.tilt = static_cast<int8_t>(g.fx_rng.random(15) - g.fx_rng.random(15));
  d.colour = kClear;
  d.stay = 0;
  for (int i = 0; i < 3; ++i) {
    const int a = g.fx_rng.random(10), b = g.fx_rng.random(10), c = g.fx_rng.random(10), e = g.fx_rng.random(10);
    AddWorm(g, x + 24 + a - b, y + 24 + c - e, 7000 + g.fx_rng.random(1000));
  }
}

void UpdateDroppings(Game& g) {
  for (Dropping& d : g.mission.droppings.slots) {
    if (!d.active) continue;
    if (d.colour != kOpaque && d.stay == 0) d.colour += kAlphaStep;
    if (d.colour == kOpaque && d.stay == 0) d.stay = static_cast<uint16_t>(1500 + g.fx_rng.random(1500));
    if (d.stay > 1) --d.stay;
    // A stay of 1 marks the fade-out; it is never counted down to 0, which would start the fade-in
    // again.
    if (d.stay == 1) {
      d.colour -= kAlphaStep;
      if (d.colour == kClear) d.active = false;
    }
  }
}

void DrawDroppings(Game& g) {
  const SpriteImage& img = g.images.excrements;
  for (const Dropping& d : g.mission.droppings.slots) {
    if (!d.active) continue;
    const float cx = static_cast<float>(RoundHalfEven(d.x + 24) + d.dx - kArenaOffsetX);
    const float cy = static_cast<float>(RoundHalfEven(d.y + 24) + d.dy - kArenaOffsetY);
    g.device.DrawSpriteRotatedColored(img, cx, cy, d.tilt, 1.0f, d.variant, d.colour, 5);
  }
}

void ClearDroppings(Game& g) { g.mission.droppings = DroppingPool{}; }
