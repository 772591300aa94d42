// Monster costs: one far path search, and a mission tick full of hunters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/frame_loop.h"
#include "bench_arena.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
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
    g.mission.particles = std::make_unique<CParticleEngine>();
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
  if (b.g.mission.path.path_length != 24) state.SkipWithError("unexpected path");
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
  for (int i = 1; i <= 2; ++i) g.mission.players.p[i].invulnerable = 1 << 30;
  for (int k = 0; k < 4; ++k) {
    Waypoint w;
    w.x = 48 * (k % 2 == 0 ? 3 : 13);
    w.y = 48 * (k < 2 ? 3 : 9);
    w.links[0] = static_cast<int16_t>((k + 1) % 4);
    w.links[1] = static_cast<int16_t>((k + 3) % 4);
    g.mission.map.waypoints.push_back(w);
  }
  constexpr MonsterKind kKinds[] = {MonsterKind::ToughHunter,  MonsterKind::Hunter,     MonsterKind::SalivaSpitter,
                                    MonsterKind::EmberSpitter, MonsterKind::Broodling,  MonsterKind::FireRayHunter,
                                    MonsterKind::MineLayer,    MonsterKind::FlameCaster};
  int n = 0;
  for (int r = 1; r <= 11 && n < 100; ++r)
    for (int c = 1; c <= 15 && n < 100; ++c) {
      if (g.mission.map.cell(c, r).solid) continue;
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
  benchmark::DoNotOptimize(g.mission.monsters.lists[7].size());
}
BENCHMARK(BM_MissionTickHunters)->Repetitions(5)->ReportAggregatesOnly(true);

// A mission tick under the heaviest load the game allows: both pools full (402),
// 100 list monsters of mixed kinds, their attack objects, 31 bombs, 251 blasts
// and 3000 particles. The bombs never go off and the blasts hit a spot off the
// arena, so every test runs but nothing dies and the load stays the same; the
// few things that end by themselves are topped up each tick.
static void BM_MissionTickFullLoad(benchmark::State& state) {
  BenchGame b;
  Game& g = b.g;
  PlacePlayer(g, 1, 1, 1);
  PlacePlayer(g, 2, 15, 11);
  for (int i = 1; i <= 2; ++i) g.mission.players.p[i].invulnerable = 1 << 30;
  std::vector<std::pair<int, int>> floor;
  for (int r = 1; r <= 11; ++r)
    for (int c = 1; c <= 15; ++c)
      if (!g.mission.map.cell(c, r).solid) floor.emplace_back(c, r);
  for (int i = 0; i < kPoolSlots; ++i) {
    const auto [c, r] = floor[static_cast<size_t>(i) % floor.size()];
    SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * c, 48.0 * r);
    SpawnShootingRobot(g, 0.8, 48.0 * c, 48.0 * r);
  }
  constexpr MonsterKind kKinds[] = {MonsterKind::ToughHunter,     MonsterKind::Hunter,      MonsterKind::SalivaSpitter,
                                    MonsterKind::EmberSpitter,    MonsterKind::Broodling,   MonsterKind::FireRayHunter,
                                    MonsterKind::MineLayer,       MonsterKind::FlameCaster, MonsterKind::BroodMother,
                                    MonsterKind::SegmentedCrawler};
  for (int n = 0; n < 100; ++n) {
    const auto [c, r] = floor[static_cast<size_t>(n * 7) % floor.size()];
    const MonsterKind k = kKinds[n % 10];
    SpawnMonster(g, k, c, r, k == MonsterKind::Hunter ? 1 + n % 2 : 0);
  }
  // In the middle, away from the players the flame casters burn at.
  int bombs = 0;
  for (int r = 3; r <= 9 && bombs < 31; ++r)
    for (int c = 4; c <= 12 && bombs < 31; ++c)
      if (!g.mission.map.cell(c, r).solid && LayBomb(g, 1, 2, 0xffffffff, 0, false, c, r) >= 0) ++bombs;
  for (int n = 0; n < 251; ++n) {
    const auto [c, r] = floor[static_cast<size_t>(n) % floor.size()];
    AddBlast(g, c, r, false, 1);
  }
  const Rect off_arena = {-2000, -2000, -1990, -1990};
  auto top_up = [&] {
    for (Bomb& bomb : g.mission.bombs.slots) bomb.countdown = 200;
    for (Blast& blast : g.mission.blasts.slots) {
      blast.life = 25;
      blast.hit_rect = off_arena;
    }
    while (g.mission.attacks.spits.size() < 20) {
      const int n = static_cast<int>(g.mission.attacks.spits.size());
      LaunchSpit(g, n % 4, 1 + n % 2, 48.0 * (2 + n % 12), 48.0 * (2 + n % 8));
    }
    while (g.mission.attacks.flames.size() < 5) CastFlame(g, 2, 48.0 * 1, 48.0 * 1);
    while (g.mission.attacks.rays.size() < 5) AddRayEffect(g, 3, 5, 8, 2);
    for (int n = static_cast<int>(g.mission.particles->list().size()); n < 3000; ++n)
      SpawnParticle(g, ParticleKind::SootStain, 48.0 * (1 + n % 15), 48.0 * (1 + n % 11));
  };
  top_up();
  for (int t = 0; t < 80; ++t) {
    AsphyreTimer1Process(g);
    top_up();
  }
  if (CountLiveMonsters(g) < 502 || g.mission.pools.wanderers.CountActive() != kPoolSlots) {
    state.SkipWithError(("the load did not hold: " + std::to_string(CountLiveMonsters(g)) + " monsters, " +
                         std::to_string(CountBombs(g, 1)) + " bombs")
                            .c_str());
    return;
  }
  for (auto _ : state) {
    AsphyreTimer1Process(g);
    top_up();
  }
  state.counters["monsters"] = CountLiveMonsters(g);
  state.counters["particles"] = static_cast<double>(g.mission.particles->list().size());
}
BENCHMARK(BM_MissionTickFullLoad)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
