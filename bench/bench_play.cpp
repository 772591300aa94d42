// Play costs: a mission tick with both players, a full bomb pool and a full blast pool.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/frame_loop.h"
#include "bench_arena.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/game.h"

static void BM_MissionTickBombsBlasts(benchmark::State& state) {
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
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

  const BombPool bombs0 = g.mission.bombs;
  const BlastPool blasts0 = g.mission.blasts;
  const auto cells0 = g.mission.map.cells;
  const PlayersState players0 = g.mission.players;
  if (CountLiveBombs(g) != kBombSlots || CountBlasts(g) != kBlastSlots) {
    state.SkipWithError("pools not full");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    g.mission.bombs = bombs0;
    g.mission.blasts = blasts0;
    g.mission.map.cells = cells0;
    g.mission.players = players0;
    state.ResumeTiming();
    AsphyreTimer1Process(g);
  }
  benchmark::DoNotOptimize(g.mission.blasts.slots[0].life);
}
BENCHMARK(BM_MissionTickBombsBlasts)->Repetitions(5)->ReportAggregatesOnly(true);
