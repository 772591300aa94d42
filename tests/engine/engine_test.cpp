#include <gtest/gtest.h>

#include "engine/blend_mode.h"
#include "engine/colour.h"
#include "engine/device.h"
#include "engine/frame_timer.h"
#include "engine/input.h"
#include "engine/null_backend.h"
#include "engine/render_backend.h"
#include "engine/scancodes.h"
#include "engine/sprite.h"
#include "engine/text_layout.h"
#include "test_support.h"

TEST(BlendEffect, CodesResolveAndUnknownKeepLastState) {
  struct Case {
    int code;
    BlendMode mode;
    bool tint;
  };
  const Case cases[] = {
      {0, BlendMode::Opaque, false},      {1, BlendMode::Opaque, true},         {2, BlendMode::Add, false},
      {4, BlendMode::Alpha, false},       {5, BlendMode::Alpha, true},          {6, BlendMode::AddAlpha, false},
      {8, BlendMode::SrcColour, false},   {10, BlendMode::SrcColourAdd, false}, {16, BlendMode::Multiply, false},
      {20, BlendMode::Darken, false},     {32, BlendMode::Darken, false},       {36, BlendMode::DarkenAlpha, false},
      {37, BlendMode::DarkenAlpha, true}, {4 | 64, BlendMode::Alpha, false},    {5 | 128, BlendMode::Alpha, true},
  };
  for (const Case& c : cases) {
    const BlendState s = ResolveBlendEffect(c.code, {BlendMode::Multiply, false});
    EXPECT_EQ(s.mode, c.mode) << "code " << c.code;
    EXPECT_EQ(s.tint, c.tint) << "code " << c.code;
  }
  const BlendState last{BlendMode::Add, true};
  for (int unknown : {12, 14, 18, 22, 40, 48}) EXPECT_EQ(ResolveBlendEffect(unknown, last), last) << "code " << unknown;
}

TEST(FrameTimer, BacklogGrowsCapsAndResetsAfterLongStall) {
  FrameTimer t;
  t.Reset(0);
  EXPECT_EQ(t.Advance(12'500), 1);  // one tick per 12.5 ms
  EXPECT_EQ(t.Advance(18'750), 0);  // half a tick carried over
  EXPECT_EQ(t.Advance(25'000), 1);
  EXPECT_EQ(t.Advance(25'000 + 500'000), 8);       // 40 ticks owed, capped at 8
  EXPECT_EQ(t.Advance(525'000 + 2'100'000), 1);    // stall over two seconds: dropped
  EXPECT_EQ(t.Advance(2'625'000 + 1'999'000), 8);  // just under two seconds still counts
}

TEST(FrameTimer, ResumeRunsOneTickAndLeavesTheSleepOutOfTheFrameRate) {
  FrameTimer t;
  t.Reset(0);
  for (int64_t us = 16'667; us <= 600'000; us += 16'667) t.Advance(us);  // 60 frames a second
  const int64_t asleep = 600'000 + 250'000;                              // a quarter second on a still menu
  t.Resume(asleep);
  EXPECT_EQ(t.Advance(asleep), 1);  // the woken pass acts at once, without eight ticks of backlog
  for (int64_t us = asleep + 16'667; us <= asleep + 700'000; us += 16'667) t.Advance(us);
  EXPECT_NEAR(t.frame_rate(), 60.0, 1.0);  // not the handful of frames around the sleep
}

TEST(TextMarkup, LayoutHandlesLinesScaleAndColour) {
  FontMetrics f;
  for (auto& g : f.glyphs) g.advance = 10;
  const auto glyphs = LayoutText(f, "ab^&c^$d^%e#$FF0000FFf#$12", 100, 50, 0xffffffff, 15);
  ASSERT_EQ(glyphs.size(), 10u);  // a b c d e f # $ 1 2 (a broken colour code prints as text)
  EXPECT_FLOAT_EQ(glyphs[1].x, 110);
  EXPECT_FLOAT_EQ(glyphs[2].x, 100);  // "^&" returns to the left edge
  EXPECT_FLOAT_EQ(glyphs[2].y, 65);
  EXPECT_FLOAT_EQ(glyphs[3].scale, 1.3f);
  EXPECT_FLOAT_EQ(glyphs[4].x, 123);  // after a glyph at scale 1.3
  EXPECT_FLOAT_EQ(glyphs[4].scale, 1.0f);
  EXPECT_EQ(glyphs[4].colour, 0xffffffffu);
  EXPECT_EQ(glyphs[5].colour, 0xff0000ffu);
  EXPECT_EQ(glyphs[6].code, '#');
  EXPECT_EQ(MeasureText(f, "abc^&de#$FF00FF00"), 30);
  EXPECT_EQ(MeasureTextHeight(f, "a^&b^&c", 15), 45);  // line height 0 falls back to the step
}

TEST(ScanCodes, RoundTripAndFixedKeys) {
  for (int scan = 1; scan < 256; ++scan) {
    const int usb = UsbFromScan(scan);
    if (usb != 0) {
      EXPECT_EQ(ScanFromUsb(usb), scan) << scan;
    }
  }
  // USB HID usage numbers of the keys the game hard-wires.
  EXPECT_EQ(ScanFromUsb(82), scan::kUp);
  EXPECT_EQ(ScanFromUsb(80), scan::kLeft);
  EXPECT_EQ(ScanFromUsb(79), scan::kRight);
  EXPECT_EQ(ScanFromUsb(81), scan::kDown);
  EXPECT_EQ(ScanFromUsb(72), scan::kPause);
  EXPECT_EQ(ScanFromUsb(53), scan::kGrave);
  EXPECT_EQ(ScanFromUsb(41), scan::kEscape);
  EXPECT_EQ(KeyName(57), "Space");
  EXPECT_EQ(KeyName(0), "");
}

TEST(InputReader, TapBetweenPollsCountsOnce) {
  InputReader in;
  in.SetKey(57, true);
  in.SetKey(57, false);
  in.PollInput();
  EXPECT_TRUE(in.WasKeyPressed(57));
  EXPECT_TRUE(in.IsKeyDown(57));
  in.PollInput();
  EXPECT_FALSE(in.WasKeyPressed(57));
  EXPECT_FALSE(in.IsKeyDown(57));
  in.SetKey(300, true);  // out of range: ignored
  EXPECT_FALSE(in.IsKeyDown(300));
}

TEST(SpriteImage, PatternsInReadingOrder) {
  EngineDevice d(MakeNullBackend());
  ASSERT_TRUE(d.Initialize());
  SpriteImage img;
  std::vector<uint32_t> px(256 * 64, 0xffffffff);
  ASSERT_EQ(d.UploadSprite(img, 256, 64, px.data(), 48, 48, 256, 64, 5), 0);
  EXPECT_EQ(img.pattern_count, 5);  // five 48-wide columns, one row
  int x = 0, y = 0;
  ASSERT_TRUE(img.PatternRect(4, x, y));
  EXPECT_EQ(x, 192);
  EXPECT_EQ(y, 0);
  ASSERT_TRUE(img.PatternRect(6, x, y));  // past the end wraps round
  EXPECT_EQ(x, 48);
  EXPECT_NE(d.UploadSprite(img, 20, 20, px.data(), 48, 48, 64, 64, 5), 0);  // smaller than one pattern
  EXPECT_FALSE(img.loaded);
}

TEST(TexturedQuad, SelectionRepeatsWrapsAndMirrors) {
  std::vector<std::vector<Vertex>> calls;
  EngineDevice d(std::make_unique<RecordingBackend>(&calls));
  ASSERT_TRUE(d.Initialize());
  SpriteImage img;
  std::vector<uint32_t> px(128 * 64, 0xffffffff);
  ASSERT_EQ(d.UploadSprite(img, 128, 64, px.data(), 64, 64, 128, 64, 5), 0);
  const float xs[4] = {0, 100, 100, 0}, ys[4] = {0, 0, 50, 50};
  const Colour cs[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};

  TextureSelection whole;
  whole.pattern = 1;
  d.DrawTexturedQuad(img, xs, ys, cs, whole, 4);
  ASSERT_EQ(calls.back().size(), 6u);
  EXPECT_FLOAT_EQ(calls.back()[0].u, 64);  // pattern 1 starts at x 64
  EXPECT_FLOAT_EQ(calls.back()[1].u, 128);

  TextureSelection twice = whole;
  twice.width = 128;  // two pattern widths: repeated
  twice.src_x = 16;   // offset wraps inside the pattern
  d.DrawTexturedQuad(img, xs, ys, cs, twice, 4);
  ASSERT_EQ(calls.back().size(), 18u);  // 48 + 64 + 16 texture pixels: three pieces
  EXPECT_FLOAT_EQ(calls.back()[0].u, 64 + 16);
  EXPECT_FLOAT_EQ(calls.back()[1].x, 100.0f * 48 / 128);

  TextureSelection mirrored = whole;
  mirrored.mirror = true;
  d.DrawTexturedQuad(img, xs, ys, cs, mirrored, 4);
  EXPECT_FLOAT_EQ(calls.back()[0].x, 100);  // the texture's left edge lands on the right
  EXPECT_FLOAT_EQ(calls.back()[0].u, 64);
}
