/*
 * Checks how the 800 by 600 picture is placed in an output of any size, and how a pointer position
 * is taken back through that placement. FitPicture yields the viewport, and WindowToPicture needs
 * that same viewport, so the second test chains the two as a caller would.
 */
#include <gtest/gtest.h>

#include "engine/display_scale.h"

TEST(DisplayScale, PicturePlacementInEveryOutput) {
  // For 1920x1080 the scale is the smaller of 2.4 and 1.8. Smooth uses 1.8, giving 1440x1080 with
  // bars of 240; sharp rounds down to 1, giving 800x600 at (560, 240). Below 1, sharp keeps the
  // fraction, as rounding down would leave nothing. An empty output gets the 800x600 placement, so
  // the size is never zero.
  struct Case {
    const char* what;
    int out_w, out_h;
    ScaleFilter filter;
    Viewport want;
  };
  constexpr ScaleFilter kSmooth = ScaleFilter::Smooth, kSharp = ScaleFilter::Sharp;
  // clang-format off
  const Case cases[] = {
      {"the window as made",             800,  600,  kSmooth, {0, 0, 800, 600}},
      {"the window as made, sharp",      800,  600,  kSharp,  {0, 0, 800, 600}},
      {"1080p desktop, smooth",          1920, 1080, kSmooth, {240, 0, 1440, 1080}},
      {"1080p desktop, sharp",           1920, 1080, kSharp,  {560, 240, 800, 600}},
      {"1600x1200, sharp doubles",       1600, 1200, kSharp,  {0, 0, 1600, 1200}},
      {"4K, sharp triples",              3840, 2160, kSharp,  {720, 180, 2400, 1800}},
      {"4K, smooth fills the height",    3840, 2160, kSmooth, {480, 0, 2880, 2160}},
      {"a tall window: bars above",      800,  1000, kSmooth, {0, 200, 800, 600}},
      {"smaller than 1x: sharp shrinks", 640,  480,  kSharp,  {0, 0, 640, 480}},
      {"odd size centres down",          801,  601,  kSmooth, {0, 0, 801, 600}},
      {"nothing to show on",             0,    0,    kSmooth, {0, 0, 800, 600}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Viewport v = FitPicture(c.out_w, c.out_h, c.filter);
    EXPECT_EQ(v.x, c.want.x) << c.what;
    EXPECT_EQ(v.y, c.want.y) << c.what;
    EXPECT_EQ(v.w, c.want.w) << c.what;
    EXPECT_EQ(v.h, c.want.h) << c.what;
  }
}

TEST(DisplayScale, PointerMapsThroughTheSameScaleAndStopsAtTheBars) {
  // The output is counted in pixels and the window in its own units, which differ on high-density
  // screens. There 480 of 960 units is pixel 960 of 1920, and (960 - 240) / 1.8 = 400.
  struct Case {
    const char* what;
    int out_w, out_h, win_w, win_h;
    ScaleFilter filter;
    int wx, wy, px, py;
  };
  constexpr ScaleFilter kSmooth = ScaleFilter::Smooth, kSharp = ScaleFilter::Sharp;
  // clang-format off
  const Case cases[] = {
      {"1:1",                          800,  600,  800,  600,  kSmooth, 123,  456,  123, 456},
      {"left bar",                     1920, 1080, 1920, 1080, kSmooth, 10,   500,  0,   277},
      {"first column of the picture",  1920, 1080, 1920, 1080, kSmooth, 240,  0,    0,   0},
      {"last column of the picture",   1920, 1080, 1920, 1080, kSmooth, 1679, 1079, 799, 599},
      {"right bar",                    1920, 1080, 1920, 1080, kSmooth, 1919, 540,  800, 300},
      {"sharp: a bar above",           1920, 1080, 1920, 1080, kSharp,  960,  100,  400, 0},
      {"sharp: a bar below",           1920, 1080, 1920, 1080, kSharp,  960,  1000, 400, 600},
      {"sharp: centre",                1920, 1080, 1920, 1080, kSharp,  960,  540,  400, 300},
      {"sharp 2x: one texel is 2x2",   1600, 1200, 1600, 1200, kSharp,  3,    5,    1,   2},
      {"high-density: half the units", 1920, 1080, 960,  540,  kSmooth, 480,  270,  400, 300},
      {"high-density: left bar",       1920, 1080, 960,  540,  kSmooth, 119,  270,  0,   300},
      {"off the window to the left",   1920, 1080, 1920, 1080, kSmooth, -50,  -50,  0,   0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Viewport v = FitPicture(c.out_w, c.out_h, c.filter);
    // Starts from -1, which no case expects, so an output left unwritten is noticed.
    int px = -1, py = -1;
    WindowToPicture(v, c.out_w, c.out_h, c.win_w, c.win_h, c.wx, c.wy, px, py);
    // Results are rounded down and held to 0..800 and 0..600. The last column gives (1679 - 240) /
    // 1.8 = 799, while the right bar gives 800, one past the picture, so a caller must not use the
    // result as a pixel index unchecked.
    EXPECT_EQ(px, c.px) << c.what;
    EXPECT_EQ(py, c.py) << c.what;
  }
}
