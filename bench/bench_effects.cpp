// Particle costs: a mission tick with 3000 live particles of mixed kinds, and
// drawing that arena through the software device. The pictures come from the
// data folder beside the binary when it is there (build the `data` target);
// without it the draws cost only their geometry.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench_arena.h"
#include "engine/sdl/sdl_backend.h"
#include "game/frame_loop.h"
#include "game/game.h"
#include "resources/image_loading.h"

namespace {

constexpr int kLiveParticles = 3000;

// What a busy fight leaves behind: kind and how many of it (3000 in all).
struct MixEntry {
  int kind, count;
};
constexpr MixEntry kMix[] = {
    {5, 420}, {6, 360}, {13, 162}, {7, 100}, {8, 100}, {25, 50},  {27, 50},  {10, 250}, {53, 200}, {14, 150},
    {42, 100}, {24, 150}, {66, 50}, {46, 250}, {23, 80}, {56, 40}, {61, 30}, {2, 150},  {63, 55},  {64, 55},
    {1, 30},  {30, 20},  {36, 50}, {38, 50},  {47, 5},  {9, 4},   {17, 3},   {18, 4},   {31, 3},   {40, 2},
    {41, 2},  {43, 2},   {45, 2},  {48, 3},   {49, 2},  {50, 1},  {51, 2},   {67, 2},   {3, 3},    {52, 6},
    {54, 2},  {55, 2},
};
void BuildArena(Game& g) {
  BuildPillarArena(g);
  for (int c = 3; c < 14; c += 3) AddDestructibleWall(g, c, 5, 1 + c % 2);
  g.map.rain_allowed = g.map.fog_allowed = true;
  g.state.screen = GameScreen::Mission;
  g.state.mode = GameMode::Training;
  g.particles = std::make_unique<CParticleEngine>();
}

// `only` limits the top-up to one kind (0: the whole mix, -1: none).
void TopUp(Game& g, int& next, int only = 0) {
  for (const MixEntry& m : kMix) {
    if (only != 0 && m.kind != only) continue;
    for (int n = g.particles->CountKind(m.kind); n < m.count; ++n) {
      const double x = 48 + (next * 37) % 700, y = 48 + (next * 53) % 500;
      if (m.kind == 30) {
        SpawnScorePopup(g, x, y, 50, true, false, 0xfeffffff);
      } else if (m.kind >= 52 && m.kind <= 55) {
        // Traps and gates sit on free cells of their own.
        g.particles->Spawn(g, m.kind, CellWorldX(1 + 2 * (next % 7)), CellWorldY(3 + 2 * (next % 4)));
      } else {
        g.particles->Spawn(g, m.kind, x, y);
      }
      ++next;
    }
  }
}

// Loads the mission's pictures when the data folder is beside the binary.
bool LoadArt(Game& g) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  if (!std::filesystem::exists(program / "data" / "graph")) return false;
  g.roots.program_dir = program.string();
  g.roots.data_dir = (program / "data").string();
  CreateImageSlots(g);
  LoadFonts(g);
  LoadMissionImages(g);
  LoadBonusImages(g);
  LoadWeatherImages(g);
  LoadBombImages(g);
  std::string error;
  LoadSprite(g.device, g.map.background, g.Path("data\\textures\\bg_sand.jpg"), 800, 600, 1024, 1024, 5, 0, error);
  LoadSprite(g.device, g.map.tile_set, g.Path("data\\textures\\tiles_sand.tga"), 48, 48, 512, 512, 5, 0, error);
  return true;
}

}  // namespace

static void BM_MissionTickParticles(benchmark::State& state) {
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  BuildArena(g);
  int next = 0;
  TopUp(g, next);
  for (auto _ : state) {
    plat.now_ms += 12;
    AsphyreTimer1Process(g);
    state.PauseTiming();
    TopUp(g, next);
    state.ResumeTiming();
  }
  state.counters["particles"] = g.particles->live_count();
}
BENCHMARK(BM_MissionTickParticles)->Unit(benchmark::kMicrosecond);

static void BM_DrawArenaFrame(benchmark::State& state) {
  SDL_Init(0);
  {
    EngineDevice dev(MakeSdlBackend(nullptr, "software"));
    if (!dev.Initialize()) {
      state.SkipWithError("no software device");
      return;
    }
    NullPlatform plat;
    Game g(dev, plat);
    const bool art = LoadArt(g);
    BuildArena(g);
    int next = 0;
    const int only = static_cast<int>(state.range(0));
    TopUp(g, next, only);
    // Let the mix spread out as it would in play.
    for (int i = 0; i < 40; ++i) {
      g.particles->UpdateParticles(g);
      TopUp(g, next, only);
    }
    for (auto _ : state) {
      // The particles move between frames, as in play, so no frame repeats the last.
      state.PauseTiming();
      plat.now_ms += 12;
      g.state.now_ms = static_cast<int64_t>(plat.now_ms);
      g.particles->UpdateParticles(g);
      TopUp(g, next, only);
      state.ResumeTiming();
      AsphyreTimer1Render(g);
    }
    state.counters["particles"] = g.particles->live_count();
    state.counters["art"] = art ? 1 : 0;
    // FERRODUNE_BENCH_SHOT=file.png keeps the last frame, to look at what was timed.
    if (const char* shot = std::getenv("FERRODUNE_BENCH_SHOT")) {
      std::vector<uint32_t> pixels;
      if (dev.backend().ReadPixels(pixels)) WriteScreenshotPng(shot, pixels, kScreenWidth, kScreenHeight);
    }
  }
  SDL_Quit();
}
// Arg 0: the whole mix; -1: the bare arena; a kind number: only that kind's share.
BENCHMARK(BM_DrawArenaFrame)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);
