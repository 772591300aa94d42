// libFuzzer target: the map reader on the null device. The input is the
// unscrambled map file, so the fuzzer works on sections and records directly.
// Every run reads into the same game, as a player loading map after map would.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/bitmap.h"
#include "fuzz_game.h"

namespace {

// The map reader wants a default texture and a tile set to fall back on.
FuzzGame* NewMapGame() {
  auto* fuzz = new FuzzGame("map", {"textures", "maps/single"});
  const std::string& dir = fuzz->dir;
  TBitmapExAJPG bmp;
  bmp.Resize(128, 128, 0xff808080u);
  bmp.SaveToFile(dir + "/data/textures/default.bmp");
  bmp.Resize(48, 48, 0xff808080u);
  bmp.SaveToFile(dir + "/data/textures/tiles.tga");
  fuzz->g.log_path = dir + "/log.txt";
  return fuzz;
}

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = NewMapGame();  // lives for the whole process
  Game& g = fuzz->g;
  // Story maps ask the unlock check; Map_001 is always open.
  const double start = CpuMs();
  ReadMapBytes(g, std::span<const uint8_t>(data, size), "data\\maps\\single\\Map_001.map");
  // A map that takes longer than its budget to start is a finding (FUZZ_MAP_BUDGET_MS, default
  // 150). Counted in CPU time of this thread, so other work on the machine does not count.
  static const double budget_ms =
      std::getenv("FUZZ_MAP_BUDGET_MS") ? std::atof(std::getenv("FUZZ_MAP_BUDGET_MS")) : 150;
  const double took = CpuMs() - start;
  if (took > budget_ms) {
    std::fprintf(stderr, "map start took %.1f ms, over the budget of %.0f ms\n", took, budget_ms);
    std::abort();
  }
  g.console.output.clear();
  fuzz->platform.messages.clear();
  // The arena the reader left must be consistent: walls on solid cells, inside the grid.
  for (const DestructibleWall& w : g.mission.map.dest_walls) {
    if (!InGrid(w.column, w.row) || !g.mission.map.cell(w.column, w.row).solid) std::abort();
  }
  UpdateCellRects(g);
  return 0;
}
