// Monster costs: one far path search, and a mission tick full of hunters.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_arena.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/frame_loop.h"
#include "game/game.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"

namespace {

struct BenchGame {
  EngineDevice dev{MakeNullBackend()};
  NullPlatform plat;
  Game g{dev, plat};
  BenchGame() {
    dev.Initialize();
    g.particles = std::make_unique<CParticleEngine>();
    g.state.screen = GameScreen::Mission;
    g.state.mode = GameMode::Training;
    ClearMap(g);
    ClearArsenal(g);
    BuildPillarArena(g);
  }
};

}  // namespace

// Corner to corner across the pillar arena: 24 steps, the wave covers the whole floor.
static void BM_FindPathMonster(benchmark::State& state) {
  BenchGame b;
  int found = 0;
  for (auto _ : state) found += FindPathMonster(b.g, 1, 1, 15, 11, false, 0) ? 1 : 0;
  if (b.g.path.path_length != 24) state.SkipWithError("unexpected path");
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_FindPathMonster)->Repetitions(5)->ReportAggregatesOnly(true);

// 100 hunters of every hunter kind on the pillar arena with a waypoint loop, two
// players they hunt (who cannot die), after a second of play so that they are
// spread between walking, deciding, standing and attacking.
static void BM_MissionTickHunters(benchmark::State& state) {
  BenchGame b;
  Game& g = b.g;
  PlacePlayer(g, 1, 1, 1);
  PlacePlayer(g, 2, 15, 11);
  for (int i = 1; i <= 2; ++i) g.players.p[i].invulnerable = 1 << 30;
  for (int k = 0; k < 4; ++k) {
    Waypoint w;
    w.x = 48 * (k % 2 == 0 ? 3 : 13);
    w.y = 48 * (k < 2 ? 3 : 9);
    w.links[0] = static_cast<int16_t>((k + 1) % 4);
    w.links[1] = static_cast<int16_t>((k + 3) % 4);
    g.map.waypoints.push_back(w);
  }
  constexpr MonsterKind kKinds[] = {MonsterKind::ToughHunter,  MonsterKind::Hunter,     MonsterKind::SalivaSpitter,
                                    MonsterKind::EmberSpitter, MonsterKind::Broodling,  MonsterKind::FireRayHunter,
                                    MonsterKind::MineLayer,    MonsterKind::FlameCaster};
  int n = 0;
  for (int r = 1; r <= 11 && n < 100; ++r)
    for (int c = 1; c <= 15 && n < 100; ++c) {
      if (g.map.cell(c, r).solid) continue;
      const MonsterKind k = kKinds[n % 8];
      SpawnMonster(g, k, c, r, k == MonsterKind::Hunter ? 1 + n % 2 : 0);
      ++n;
    }
  for (int t = 0; t < 80; ++t) AsphyreTimer1Process(g);
  if (CountLiveMonsters(g) != 100) {
    state.SkipWithError("not 100 hunters");
    return;
  }
  for (auto _ : state) AsphyreTimer1Process(g);
  benchmark::DoNotOptimize(g.monsters.lists[7].size());
}
BENCHMARK(BM_MissionTickHunters)->Repetitions(5)->ReportAggregatesOnly(true);
