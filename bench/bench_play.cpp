// Play costs: a mission tick with both players, a full bomb pool and a full
// blast pool, and the same moment as a whole frame of play (tick and drawing).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/frame_loop.h"
#include "bench_arena.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "game/game.h"

namespace {

// Both pilots, every bomb slot and every blast slot in use; false when the pools did not fill.
bool FillPools(Game& g) {
  g.mission.particles = std::make_unique<CParticleEngine>();
  g.state.screen = GameScreen::Mission;
  g.state.mode = GameMode::Training;
  ClearMap(g);
  ClearArsenal(g);
  BuildPillarArena(g);
  PlacePlayer(g, 1, 1, 1);
  PlacePlayer(g, 2, 15, 11);
  for (int i = 1; i <= 2; ++i) {
    g.mission.players.p[i].invulnerable = 1 << 30;  // they stand in the fire the whole time
    g.mission.players.p[i].bomb_limit = 40;
  }
  int bombs = 0;
  for (int c = 1; c <= 15 && bombs < kBombSlots; c += 2)
    for (int r = 1; r <= 11 && bombs < kBombSlots; ++r)
      if (LayBomb(g, 1 + bombs % 2, 3, 0xffffffff, 0, false, c, r) != kNoSlot) ++bombs;
  for (Bomb& b : g.mission.bombs.slots) b.countdown = 30;  // mid-stage: no explosion this tick
  for (int k = 0; k < kBlastSlots; ++k) AddBlast(g, 1 + k % 15, 1 + (k / 15) % 11, k % 7 == 0, 1);
  // Hold the movement and bomb keys so the players do their whole update.
  g.input.SetKey(205, true);
  g.input.SetKey(57, true);
  g.input.SetKey(30, true);
  g.input.SetKey(33, true);
  return CountLiveBombs(g) == kBombSlots && CountBlasts(g) == kBlastSlots;
}

// Everything a tick changes, put back before the next one: the pools, the
// cells, the pilots and the particles the blasts throw, which would otherwise
// pile up and soon cost more than what the benchmark names.
struct PlayMoment {
  explicit PlayMoment(const Game& g)
      : bombs(g.mission.bombs),
        blasts(g.mission.blasts),
        cells(g.mission.map.cells),
        players(g.mission.players),
        particles(g.mission.particles->list()) {}
  void Restore(Game& g) const {
    g.mission.bombs = bombs;
    g.mission.blasts = blasts;
    g.mission.map.cells = cells;
    g.mission.players = players;
    g.mission.particles->list() = particles;
  }
  BombPool bombs;
  BlastPool blasts;
  decltype(MapGrid::cells) cells;
  PlayersState players;
  std::vector<Particle> particles;
};

}  // namespace

static void BM_MissionTickBombsBlasts(benchmark::State& state) {
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  if (!FillPools(g)) {
    state.SkipWithError("pools not full");
    return;
  }
  const PlayMoment moment(g);
  for (auto _ : state) {
    state.PauseTiming();
    moment.Restore(g);
    state.ResumeTiming();
    AsphyreTimer1Process(g);
  }
  benchmark::DoNotOptimize(g.mission.blasts.slots[0].life);
  state.counters["particles"] = g.mission.particles->live_count();
}
BENCHMARK(BM_MissionTickBombsBlasts)->Repetitions(5)->ReportAggregatesOnly(true);

// The same moment as a whole frame of play on the software device: the tick,
// then the frame drawn with the mission's pictures (when the data folder is
// beside the binary).
static void BM_MissionFullFrame(benchmark::State& state) {
  EngineDevice dev(MakeRasterBackend());
  if (!dev.Initialize()) {
    state.SkipWithError("no software device");
    return;
  }
  NullPlatform plat;
  Game g(dev, plat);
  if (!FillPools(g)) {
    state.SkipWithError("pools not full");
    return;
  }
  const bool art = LoadArt(g);  // after the map was cleared, which frees its ground and tiles
  const PlayMoment moment(g);
  for (auto _ : state) {
    state.PauseTiming();
    moment.Restore(g);
    plat.now_ms += 12;
    state.ResumeTiming();
    AsphyreTimer1Process(g);
    AsphyreTimer1Render(g);
  }
  state.counters["particles"] = g.mission.particles->live_count();
  state.counters["art"] = art ? 1 : 0;
}
BENCHMARK(BM_MissionFullFrame)->Unit(benchmark::kMillisecond);
