// A bot's look at a busy arena: four pilots, twelve bombs at different points
// of their fuses (several of them in each other's crosses, so they chain), a
// few crates and items. One iteration is one bot's whole decision for a tick.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/frame_loop.h"
#include "bench_arena.h"
#include "bots/bot_pilot.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/game.h"

namespace {

void BuildBusyArena(Game& g) {
  g.mission.particles = std::make_unique<CParticleEngine>();
  g.state.screen = GameScreen::Mission;
  g.state.mode = GameMode::Versus;
  ClearMap(g);
  ClearArsenal(g);
  BuildPillarArena(g);
  const int starts[4][2] = {{1, 1}, {15, 1}, {1, 11}, {15, 11}};
  for (int i = 1; i <= 4; ++i) {
    PlacePlayer(g, i, starts[i - 1][0], starts[i - 1][1]);
    g.mission.players.p[i].bomb_limit = 3;
    g.mission.players.p[i].bomb_power = 3;
  }
  // Twelve bombs on the open rows and columns, three per pilot, fuses spread out;
  // neighbours two cells apart on one line set each other off.
  const int cells[12][2] = {{3, 1}, {5, 1}, {11, 1}, {3, 3},  {7, 3}, {13, 3},
                            {5, 5}, {9, 5}, {3, 7},  {11, 7}, {7, 9}, {13, 11}};
  for (int k = 0; k < 12; ++k) LayBomb(g, 1 + k % 4, 2 + k % 2, 0xffffffff, 0, false, cells[k][0], cells[k][1]);
  int k = 0;
  for (Bomb& b : g.mission.bombs.slots)
    if (b.active) b.frame = static_cast<int16_t>(k++ % 5);
  for (int c : {7, 9}) {
    AddDestructibleWall(g, c, 7, 1);
    AddDestructibleWall(g, c, 11, 1);
  }
  SetBot(g, 1, static_cast<int>(BotSkill::Hard));
}

}  // namespace

// One hard bot looks at the arena (its reaction time forced to now): standing
// in a cross it plans a way out (arg 0); out of every cross it weighs items,
// crates and bombs that trap the others (arg 1).
static void BM_BotDecision(benchmark::State& state) {
  EngineDevice dev(MakeNullBackend());
  dev.Initialize();
  NullPlatform plat;
  Game g(dev, plat);
  BuildBusyArena(g);
  BurnMap burn;
  ComputeBurnMap(g, 1, burn);
  const bool in_cross = burn.from[1][1] != kNever;
  if (state.range(0) == 1) {
    // The free cell nearest the opponents' middle.
    int best = 1 << 20;
    for (int c = 1; c < kMapColumns - 1; ++c)
      for (int r = 1; r < kMapRows - 1; ++r)
        if (!g.mission.map.cell(c, r).solid && burn.from[c][r] == kNever && std::abs(c - 8) + std::abs(r - 6) < best) {
          best = std::abs(c - 8) + std::abs(r - 6);
          PlacePlayer(g, 1, c, r);
        }
  } else if (!in_cross) {
    state.SkipWithError("pilot 1 not in a cross");
    return;
  }
  if (CountLiveBombs(g) != 12) {
    state.SkipWithError("not twelve bombs");
    return;
  }
  const BotsState bots0 = g.bots;
  for (auto _ : state) {
    g.bots = bots0;
    g.bots.mind[1].think_in = 1;
    UpdateBots(g);
    benchmark::DoNotOptimize(g.mission.players.command[1].held);
  }
}
BENCHMARK(BM_BotDecision)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);
