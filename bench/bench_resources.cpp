// Loading costs: the system and menu group plus every font, read from the data
// folder beside the binary (build the `data` target first), on the null device.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "frontend/console.h"
#include "game/game.h"
#include "resources/image_loading.h"

static void BM_LoadSystemImages(benchmark::State& state) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  if (!std::filesystem::exists(program / "data" / "system" / "fonts.fnt")) {
    state.SkipWithError("no data folder beside the binary; build the data target");
    return;
  }
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  g.roots.program_dir = program.string();
  g.roots.data_dir = (program / "data").string();
  CreateImageSlots(g);
  // One pass first to count the files the data folder lacks (shown, not fatal).
  LoadSystemImages(g);
  FreeSystemImages(g);
  state.counters["missing_files"] =
      static_cast<double>(std::count_if(g.console.output.begin(), g.console.output.end(), [](const std::string& line) {
        return line.find("Error loading graphics") != std::string::npos;
      }));
  for (auto _ : state) {
    if (!LoadFonts(g)) {
      state.SkipWithError("font loading failed");
      return;
    }
    LoadSystemImages(g);
    state.PauseTiming();
    FreeSystemImages(g);
    FreeFonts(g);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadSystemImages)->Unit(benchmark::kMillisecond);
