// Particle costs: a mission tick with 3000 live particles of mixed kinds, and
// drawing that arena through the software device. The pictures come from the
// data folder beside the binary when it is there (build the `data` target);
// without it the draws cost only their geometry.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/frame_loop.h"
#include "bench_arena.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "engine/screen_size.h"
#include "game/game.h"
#include "resources/image_loading.h"

namespace {

constexpr int kLiveParticles = 3000;

// What a busy fight leaves behind: kind and how many of it (3000 in all).
using K = ParticleKind;
struct MixEntry {
  ParticleKind kind;
  int count;
};
constexpr MixEntry kMix[] = {
    {K::BloodStain, 420},    {K::SlimeStain, 360},
    {K::SootStain, 162},     {K::WandererCorpse, 100},
    {K::RobotCorpse, 100},   {K::SalivaSpitterCorpse, 50},
    {K::HunterCorpse, 50},   {K::WallRubble, 250},
    {K::CrateSplinter, 200}, {K::Gibs, 150},
    {K::FrostChunk, 100},    {K::Smoke, 150},
    {K::SmallSmoke, 50},     {K::Flame, 250},
    {K::BombShrapnel, 80},   {K::SecondBombShrapnel, 40},
    {K::BomberChunk, 30},    {K::RainDrop, 150},
    {K::PickupRay, 55},      {K::PickupSpark, 55},
    {K::ExplosionFlash, 30}, {K::ScorePopup, 20},
    {K::SalivaDrop, 50},     {K::EmberDrop, 50},
    {K::StartMark, 5},       {K::FirePowerBonus, 4},
    {K::HealthBonus, 3},     {K::ExtraBombBonus, 4},
    {K::SpeedBonus, 3},      {K::RemoteBombBonus, 2},
    {K::FreezeBonus, 2},     {K::PushBonus, 2},
    {K::ExtraLifeBonus, 2},  {K::Score50Item, 3},
    {K::Score100Item, 2},    {K::Score200Item, 1},
    {K::StopBombBonus, 2},   {K::LemonBonus, 2},
    {K::FogBank, 3},         {K::SpikeTrap, 6},
    {K::BossGate, 2},        {K::Gate, 2},
};
void BuildArena(Game& g) {
  BuildPillarArena(g);
  for (int c = 3; c < 14; c += 3) AddDestructibleWall(g, c, 5, 1 + c % 2);
  g.mission.map.rain_allowed = g.mission.map.fog_allowed = true;
  g.state.screen = GameScreen::Mission;
  g.state.mode = GameMode::Training;
  g.mission.particles = std::make_unique<CParticleEngine>();
}

// `only` limits the top-up to the kind of that number (0: the whole mix, -1: none).
void TopUp(Game& g, int& next, int only = 0) {
  for (const MixEntry& m : kMix) {
    if (only != 0 && KindNumber(m.kind) != only) continue;
    for (int n = g.mission.particles->CountKind(m.kind); n < m.count; ++n) {
      const double x = 48 + (next * 37) % 700, y = 48 + (next * 53) % 500;
      if (m.kind == K::ScorePopup) {
        SpawnScorePopup(g, x, y, 50, true, false, 0xfeffffff);
      } else if (m.kind == K::SpikeTrap || m.kind == K::CrateSplinter || m.kind == K::BossGate || m.kind == K::Gate) {
        // Traps and gates sit on free cells of their own.
        g.mission.particles->Spawn(g, m.kind, CellWorldX(1 + 2 * (next % 7)), CellWorldY(3 + 2 * (next % 4)));
      } else {
        g.mission.particles->Spawn(g, m.kind, x, y);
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
  LoadSprite(g.device, g.mission.map.background, g.Path("data\\textures\\bg_sand.jpg"), 800, 600, 1024, 1024, 5, 0,
             error);
  LoadSprite(g.device, g.mission.map.tile_set, g.Path("data\\textures\\tiles_sand.tga"), 48, 48, 512, 512, 5, 0, error);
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
  state.counters["particles"] = g.mission.particles->live_count();
}
BENCHMARK(BM_MissionTickParticles)->Unit(benchmark::kMicrosecond);

static void BM_DrawArenaFrame(benchmark::State& state) {
  {
    EngineDevice dev(MakeRasterBackend());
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
      g.mission.particles->UpdateParticles(g);
      TopUp(g, next, only);
    }
    for (auto _ : state) {
      // The particles move between frames, as in play, so no frame repeats the last.
      state.PauseTiming();
      plat.now_ms += 12;
      g.state.now_ms = static_cast<int64_t>(plat.now_ms);
      g.mission.particles->UpdateParticles(g);
      TopUp(g, next, only);
      state.ResumeTiming();
      AsphyreTimer1Render(g);
    }
    state.counters["particles"] = g.mission.particles->live_count();
    state.counters["art"] = art ? 1 : 0;
    // FERRODUNE_BENCH_SHOT=file.png keeps the last frame, to look at what was timed.
    if (const char* shot = std::getenv("FERRODUNE_BENCH_SHOT")) {
      std::vector<uint32_t> pixels;
      if (dev.backend().ReadPixels(pixels)) WriteScreenshotPng(shot, pixels, kScreenWidth, kScreenHeight);
    }
  }
}
// Arg 0: the whole mix; -1: the bare arena; a kind number: only that kind's share.
BENCHMARK(BM_DrawArenaFrame)->Arg(0)->Arg(-1)->Unit(benchmark::kMillisecond);
