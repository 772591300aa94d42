/*
 * Checks how scenery items move from tick to tick and how they reach the screen. UpdateSceneryItem
 * advances one item by a tick, including frames, colour cycles and rate channels, while
 * EvaluateChannels works out curves and parallax for a given time. PlaceSceneryItem then turns the
 * item's fields into a textured quad in screen coordinates. The last test runs the whole list of a
 * game through DrawSceneryLayer and UpdateScenery, where an item that is not drawn must still be
 * animated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "test_support.h"
#include "world/scenery.h"

namespace {

// Builds an enabled channel. The meaning of amplitude depends on the mode: the step per tick for a
// rate, the divisor for parallax, and the swing for sine and cosine.
AnimChannel Channel(uint8_t mode, int32_t period, int32_t base, int32_t amplitude) {
  AnimChannel ch;
  ch.enable = 1;
  ch.mode = mode;
  ch.period = period;
  ch.base = base;
  ch.amplitude = amplitude;
  return ch;
}

TEST(Scenery, FrameAnimationStepsEveryDelayPlusOneTicks) {
  SceneryItem it;
  it.frame_anim = 1;
  it.frame_count = 3;
  it.frame_delay = 2;
  std::vector<int> seen;
  for (int i = 0; i < 9; ++i) {
    UpdateSceneryItem(it);
    seen.push_back(it.pattern);
  }
  // A delay of 2 holds a pattern for three ticks. The first two updates only count, so pattern 1
  // appears on the third and the wrap to 0 on the ninth.
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 0}));
}

TEST(Scenery, FrameCountOneOrZeroHoldsPatternZero) {
  for (uint8_t count : {uint8_t{1}, uint8_t{0}}) {
    SceneryItem it;
    it.frame_anim = 1;
    it.frame_count = count;
    it.frame_delay = 1;
    it.pattern = 5;  // a map may start anywhere
    UpdateSceneryItem(it);
    // With a delay of 1 the first update only counts. The second takes the step, finds 5 outside
    // the frame count and returns to 0.
    EXPECT_EQ(it.pattern, 5);
    UpdateSceneryItem(it);
    EXPECT_EQ(it.pattern, 0) << int{count};
    for (int i = 0; i < 6; ++i) UpdateSceneryItem(it);
    EXPECT_EQ(it.pattern, 0) << int{count};
  }
}

TEST(Scenery, ThreeColourCycleGlidesWithTheDocumentedWeights) {
  SceneryItem it;
  it.cycle = 1;
  it.cycle_count = 3;
  it.cycle_steps = 4;
  it.cycle_colours[0] = 0x000000;
  it.cycle_colours[1] = 0x0000ff;  // red in the engine's layout
  it.cycle_colours[2] = 0xff0000;  // blue
  // With 4 steps the weight is 255 * step / 4, rounded down: 63, 127, 191, 255. The first update
  // already shows step 1, so the first pair of colours lasts four ticks and the second lasts five,
  // beginning at weight 0. The third pair glides from the last colour back to the first.
  const int weights[] = {63, 127, 191, 255, 0, 63, 127, 191, 255, 0, 63};
  const uint32_t from[] = {0, 0, 0, 0, 0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff, 0xff0000, 0xff0000};
  const uint32_t to[] = {0x0000ff, 0x0000ff, 0x0000ff, 0x0000ff, 0xff0000, 0xff0000,
                         0xff0000, 0xff0000, 0xff0000, 0,        0};
  for (int i = 0; i < 11; ++i) {
    UpdateSceneryItem(it);
    EXPECT_EQ(it.rgb, BlendRgb(to[i], from[i], weights[i])) << "tick " << i + 1;
  }
  // Weight 0 is the colour itself.
  EXPECT_EQ(BlendRgb(0xff0000, 0x0000ff, 0), 0x0000ffu);
  // The blend divides by 256, so a weight of 255 falls just short of the target: 255 * 255 / 256
  // gives 254, or 0xfe.
  EXPECT_EQ(BlendRgb(0x0000ff, 0x000000, 255), 0x0000feu);
  EXPECT_EQ(BlendRgb(0x804020, 0x000000, 128), 0x402010u);
}

TEST(Scenery, CycleOfOneOrNoColoursKeepsTheStoredColour) {
  for (uint8_t count : {uint8_t{0}, uint8_t{1}}) {
    SceneryItem it;
    it.cycle = 1;
    it.cycle_count = count;
    it.cycle_steps = 2;
    // With fewer than two colours there is no pair to blend, so the item's own colour has to stay,
    // whatever the cycle slots hold.
    it.rgb = 0x123456;
    for (int i = 0; i < 10; ++i) UpdateSceneryItem(it);
    EXPECT_EQ(it.rgb, 0x123456u);
  }
}

TEST(Scenery, CycleWithZeroStepsShowsEachColourPureForATick) {
  SceneryItem it;
  it.cycle = 1;
  it.cycle_count = 2;
  it.cycle_steps = 0;
  it.cycle_colours[0] = 0x111111;
  it.cycle_colours[1] = 0x222222;
  UpdateSceneryItem(it);
  // The index moves on before the colour is shown, so the first tick gives colour 1 and the second
  // wraps to colour 0.
  EXPECT_EQ(it.rgb, 0x222222u);
  UpdateSceneryItem(it);
  EXPECT_EQ(it.rgb, 0x111111u);
}

TEST(Scenery, TextureOffsetRateWrapsWithinOneStep) {
  struct Case {
    int32_t start, rate, expect;
  };
  // Rates past the period wrap by it as often as needed; the offset never leaves -128..128.
  for (const Case& c :
       {Case{126, 5, 3}, Case{-126, -5, -3}, Case{100, 5, 105}, Case{128, 0, 128}, Case{100, 1000, 76},
        Case{-100, -1000, -76}, Case{128, INT32_MAX, 127}, Case{-128, INT32_MIN, -128}, Case{INT32_MAX, 1, 128}}) {
    // Whole periods of 128 are taken off the sum: 126 + 5 = 131 becomes 3, and 100 + 1000 = 1100
    // becomes 76. An exact multiple stays on the bound instead of falling to 0, so INT32_MAX + 1
    // gives 128. The extreme rates need a sum that does not fit in 32 bits.
    SceneryItem it;
    it.src_x_channel = Channel(kAnimRate, 0, 0, c.rate);
    it.src_y_channel = Channel(kAnimRate, 0, 0, c.rate);
    it.src_x = it.src_y = c.start;
    UpdateSceneryItem(it);
    EXPECT_EQ(it.src_x, c.expect) << c.start << " + " << c.rate;
    EXPECT_EQ(it.src_y, c.expect);
  }
}

TEST(Scenery, AngleRateWrapsInTheByte) {
  // The angle is kept modulo 256: 250 + 10 = 260 becomes 4. INT32_MAX leaves a remainder of 255,
  // which acts as one step back to 249, while INT32_MIN is a multiple of 256 and changes nothing.
  for (auto [rate, expect] : {std::pair{10, 4}, {INT32_MAX, 249}, {INT32_MIN, 250}, {-256 * 3 - 1, 249}}) {
    SceneryItem it;
    it.angle = 250;
    it.angle_channel = Channel(kAnimRate, 0, 0, rate);
    UpdateSceneryItem(it);
    EXPECT_EQ(it.angle, expect) << rate;
  }
}

TEST(Scenery, LongMissionKeepsRateOffsetsWithinTheirPeriod) {
  SceneryItem it;
  // Without wrapping, 100000 ticks at this rate would add up to about 10^11, far past a 32-bit
  // offset.
  it.src_x_channel = Channel(kAnimRate, 0, 0, 1000003);
  it.src_y_channel = Channel(kAnimRate, 0, 0, -77777);
  for (int tick = 0; tick < 100000; ++tick) {
    UpdateSceneryItem(it);
    ASSERT_LE(std::abs(it.src_x), 128) << tick;
    ASSERT_LE(std::abs(it.src_y), 128) << tick;
  }
}

TEST(Scenery, ParallaxChannelsDivideTheArenaOffset) {
  struct Case {
    int32_t a;
    int16_t dx, dy;
  };
  // The arena offset is (-8, -12), and the division drops the fraction towards zero: -8 / 3 is -2
  // and -12 / 5 is -2. A negative divisor moves the item the opposite way.
  for (const Case& c : {Case{3, -2, -4}, Case{-4, 2, 3}, Case{5, -1, -2}}) {
    SceneryItem it;
    it.dx_channel = Channel(kAnimParallax, 0, 0, c.a);
    it.dy_channel = Channel(kAnimParallax, 0, 0, c.a);
    it.src_x_channel = Channel(kAnimParallax, 0, 0, c.a);
    EvaluateChannels(it, 12345);
    EXPECT_EQ(it.dx, c.dx) << c.a;
    EXPECT_EQ(it.dy, c.dy) << c.a;
    EXPECT_EQ(it.src_x, c.dx) << c.a;
  }
  // A parallax of amplitude 0, or a curve of period 0, leaves the field alone.
  SceneryItem it;
  it.dx = 7;
  it.zoom = 300;
  it.dx_channel = Channel(kAnimParallax, 0, 0, 0);
  // Amplitude and period are the divisors in these two modes, so a zero has to be caught before
  // the division.
  it.zoom_channel = Channel(kAnimCos, 0, 256, 50);
  EvaluateChannels(it, 1000);
  EXPECT_EQ(it.dx, 7);
  EXPECT_EQ(it.zoom, 300);
}

TEST(Scenery, CurvesStayWithinTheirBounds) {
  // A stride of 37 shares no factor with the three periods, so the samples fall on many different
  // phases.
  for (int64_t t = 0; t < 20000; t += 37) {
    SceneryItem it;
    it.alpha_channel = Channel(kAnimSin, 700, 100, 80);
    it.zoom_channel = Channel(kAnimCos, 900, 256, 64);
    it.dy_channel = Channel(kAnimCos, 500, 1000, 6);  // no base for offsets
    EvaluateChannels(it, t);
    // The alpha curve rises from its base and does not dip below it: 100 to 180, not 20 to 180.
    // Zoom swings both ways around 256.
    EXPECT_GE(it.alpha, 100u);
    EXPECT_LE(it.alpha, 180u);
    EXPECT_GE(it.zoom, 192);
    EXPECT_LE(it.zoom, 320);
    EXPECT_GE(it.dy, -6);
    EXPECT_LE(it.dy, 6);
  }
  // cos(0) is 1: the top of the swing.
  SceneryItem it;
  it.zoom_channel = Channel(kAnimCos, 900, 256, 64);
  EvaluateChannels(it, 0);
  EXPECT_EQ(it.zoom, 320);
}

TEST(Scenery, ZoomGrowsTheItemAboutItsUnzoomedCentre) {
  SceneryItem it;
  it.x = 100;
  it.y = 200;
  it.zoom = 512;
  // Zoom 256 is the natural size, so 512 doubles the 64 pixels to 128. The centre is position plus
  // half the unzoomed size plus the arena offset: 100 + 32 - 8 = 124 and 200 + 32 - 12 = 220.
  const SceneryQuad q = PlaceSceneryItem(it, 64, 64);
  // Centre (x + 24, y + 20) on screen, 128 x 128.
  EXPECT_EQ(q.xs[0], 124 - 64);
  EXPECT_EQ(q.ys[0], 220 - 64);
  EXPECT_EQ(q.xs[2], 124 + 64);
  EXPECT_EQ(q.ys[2], 220 + 64);
  EXPECT_EQ(q.colours[0], 0xffffffffu);
}

TEST(Scenery, QuarterTurnAndSelectionAndFreeQuads) {
  SceneryItem it;
  it.x = 8;
  it.y = 12;
  it.angle = 64;     // a quarter turn clockwise
  it.alpha = 0x180;  // only the low byte counts
  it.rgb = 0x00ff00;
  it.repeat_x = 3;
  it.src_x = -5;
  it.mirror = 1;
  SceneryQuad q = PlaceSceneryItem(it, 40, 20);
  // The top-left corner turns to the top-right.
  EXPECT_EQ(q.xs[0], 20 + 10);
  // The arena offset puts the image at the origin with its centre at (20, 10). The quarter turn
  // swaps the half sizes 20 and 10, which takes corner 0 to (30, -10).
  EXPECT_EQ(q.ys[0], 10 - 20);
  EXPECT_EQ(q.colours[3], 0x8000ff00u);
  // Three repeats of the 40 pixel wide image.
  EXPECT_EQ(q.selection.width, 120);
  EXPECT_EQ(q.selection.height, 0);
  EXPECT_EQ(q.selection.src_x, -5);
  EXPECT_TRUE(q.selection.mirror);
  EXPECT_FALSE(q.selection.flip);

  it.free_quad = 1;
  it.dx = 3;
  it.corners[2] = SceneryCorner{50.5f, 60.0f, 0x11223344};
  q = PlaceSceneryItem(it, 40, 20);
  // A free quad uses its stored corners and ignores the angle set above, but the arena offset and
  // dx still apply. 50.5 - 8 = 42.5 rounds to the even 42 before dx is added.
  EXPECT_EQ(q.xs[2], 42 + 3);  // round(42.5) is 42
  EXPECT_EQ(q.ys[2], 48);
  EXPECT_EQ(q.colours[2], 0x11223344u);

  // Corners of a damaged map: no number an int cannot hold, NaN at the origin.
  struct Corner {
    float x;
    float expect;
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const Corner& c : {Corner{1e30f, 1e6f - 8 + 3}, Corner{-inf, -1e6f - 8 + 3}, Corner{inf, 1e6f - 8 + 3},
                          Corner{std::numeric_limits<float>::quiet_NaN(), -8 + 3}}) {
    // Coordinates are limited to a million either way before the arena offset of -8 and dx of 3
    // are added; NaN counts as 0 and ends at -5.
    it.corners[0] = SceneryCorner{c.x, c.x, 0};
    q = PlaceSceneryItem(it, 40, 20);
    EXPECT_EQ(q.xs[0], c.expect) << c.x;
  }
}

TEST(Scenery, LayersDrawOnlyTheirItemsAndSkipBadTextures) {
  TestGame t;
  Game& g = t.g;
  MapTexture tex;
  std::vector<uint32_t> px(32 * 32, 0xffffffffu);
  g.device.UploadSprite(tex.image, 32, 32, px.data(), 32, 32, 32, 32, 5);
  g.mission.map.textures.push_back(tex);
  SceneryItem a;
  a.layer = 2;
  SceneryItem hidden = a;
  hidden.layer = 10;
  hidden.frame_anim = 1;
  hidden.frame_count = 2;
  SceneryItem bad = a;
  bad.texture = 7;  // past the list
  g.mission.map.scenery = {a, hidden, bad};
  g.device.BeginScene();
  int total = 0;
  for (int layer = 0; layer < kSceneryLayers; ++layer) {
    // The device keeps a running count of draw calls, so a layer's share is the difference around
    // its call.
    const int before = g.device.draw_calls();
    DrawSceneryLayer(g, layer);
    const int n = g.device.draw_calls() - before;
    EXPECT_EQ(n, layer == 2 ? 1 : 0) << layer;
    total += n;
  }
  EXPECT_EQ(total, 1);
  // Layer 10 still ticks.
  UpdateScenery(g);
  EXPECT_EQ(g.mission.map.scenery[1].pattern, 1);
}

}  // namespace
