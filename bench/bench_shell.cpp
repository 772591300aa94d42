// Shell costs: an empty mission tick, and a busy frame through the software device.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/frame_loop.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "game/game.h"

static void BM_EmptyMissionTick(benchmark::State& state) {
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  // Only the screen and mode are set. With no arena, players or monsters added, the loop times the
  // fixed cost of a tick.
  g.state.screen = GameScreen::Mission;
  g.state.mode = GameMode::Training;
  for (auto _ : state) AsphyreTimer1Process(g);
  benchmark::DoNotOptimize(g.state.cycle60);
}
BENCHMARK(BM_EmptyMissionTick);

static void BM_DrawSprites(benchmark::State& state) {
  {
    EngineDevice dev(MakeRasterBackend());
    if (!dev.Initialize()) {
      state.SkipWithError("no software device");
      return;
    }
    // A 48x48 sprite sheet with soft alpha, four patterns.
    std::vector<uint32_t> px(192 * 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 192; ++x) {
        const int dx = x % 48 - 24, dy = y - 24;
        // Alpha is 255 at the middle of a pattern and reaches 0 once dx * dx + dy * dy is 510,
        // about 22.6 pixels out. The pattern's edge, at 24 or 23, is therefore clear; without the
        // max, 255 - 288 would go negative and wrap in the cast.
        const int a = std::max(0, 255 - (dx * dx + dy * dy) / 2);
        px[static_cast<size_t>(y) * 192 + x] = (static_cast<uint32_t>(a) << 24) | 0x00c08040u;
      }
    SpriteImage sprite;
    dev.UploadSprite(sprite, 192, 48, px.data(), 48, 48, 256, 64, 5);
    // A plain 8x14 cell font is enough to cost what text costs.
    FontMetrics fm;
    fm.line_height = 15;
    // Sixteen columns of 8 and sixteen rows of 14 give 128 by 224. The atlas is solid white, so
    // each glyph is a filled box.
    std::vector<uint32_t> atlas(128 * 224, 0xffffffffu);
    for (int c = 32; c < 128; ++c) {
      FontGlyph& gl = fm.glyphs[c];
      // The character code picks the cell: 65 is column 1, row 4, so x is 8 and y is 56.
      gl.x = static_cast<uint16_t>((c % 16) * 8);
      gl.y = static_cast<uint16_t>((c / 16) * 14);
      gl.w = 7;
      gl.h = 12;
      gl.advance = 8;
    }
    dev.SetFont(0, fm, 128, 224, atlas.data());
    int frame = 0;
    for (auto _ : state) {
      dev.BeginScene();
      dev.Clear(0xff000000);
      for (int i = 0; i < 500; ++i) {
        // Adding frame shifts the sprites one pixel right each time, wrapping at 760, so
        // successive frames differ.
        const float x = static_cast<float>((i * 37 + frame) % 760), y = static_cast<float>((i * 53) % 560);
        // 100 of the 500 sprites are turned. The other 400 switch between 5 and 6 in the last
        // argument as i runs, so the two settings are interleaved within a frame.
        if (i % 5 == 0)
          dev.DrawSpriteRotated(sprite, x + 24, y + 24, i * 7, 1.0f, i % 4, 4);
        else
          dev.DrawSpriteColored(sprite, x, y, i % 4, 0xc0ffffff, (i % 3 == 0) ? 6 : 5);
      }
      for (int l = 0; l < 40; ++l)
        dev.TextOut(0, "The quick brown fox jumps over the lazy dog 0123456789", 10, static_cast<float>(l * 15),
                    0xff7fff7f, 4);
      dev.EndScene();
      // Present is inside the timed loop, so drawing work put off until then is counted as well.
      dev.Present();
      ++frame;
    }
  }
}
BENCHMARK(BM_DrawSprites)->Unit(benchmark::kMillisecond);
