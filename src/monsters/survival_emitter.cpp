// Spawners: fixed waves and per-tick chances that widen with the ticks a
// spawner has run, and the difficulty they raise as a survival run goes on.
#include "monsters/survival_emitter.h"

#include <limits>

#include "monsters/hunter_ai.h"
#include "monsters/monster_spawns.h"

namespace {

using K = MonsterKind;

// A chance of 1 in n: the draw must come up 1.
bool OneIn(Game& g, int n) { return g.rng.random(n) == 1; }

// What a spawner may release, each through its kind's own spawn.
enum class Release : uint8_t {
  Wanderer,
  Robot,
  SalivaSpitter,
  EmberSpitter,
  FireRayHunter,
  CautiousHunter,
  BoldHunter,
  Broodling,
  ToughHunter,
  MineLayer,
  FlameCaster,
  Bomber
};

// The kinds the releases above are, whose pictures a spawner's map loads.
constexpr MonsterKind kReleasedKinds[] = {K::Wanderer,      K::ShootingRobot, K::SalivaSpitter, K::EmberSpitter,
                                          K::FireRayHunter, K::Hunter,        K::Broodling,     K::ToughHunter,
                                          K::MineLayer,     K::FlameCaster,   K::Bomber};

void Spawn(Game& g, Spawner& s, Release what) {
  ++s.released;
  switch (what) {
    case Release::Wanderer: SpawnWanderer(g, 0xFFFFFFFF, 0.6, s.x, s.y); break;
    case Release::Robot: SpawnShootingRobot(g, 0.8, s.x, s.y); break;
    case Release::SalivaSpitter: SpawnMonster(g, K::SalivaSpitter, s.column, s.row, 1); break;
    case Release::EmberSpitter: SpawnMonster(g, K::EmberSpitter, s.column, s.row, 2); break;
    case Release::FireRayHunter: SpawnMonster(g, K::FireRayHunter, s.column, s.row); break;
    case Release::CautiousHunter: SpawnMonster(g, K::Hunter, s.column, s.row, 1); break;
    case Release::BoldHunter: SpawnMonster(g, K::Hunter, s.column, s.row, 2); break;
    case Release::Broodling: SpawnMonster(g, K::Broodling, s.column, s.row); break;
    case Release::ToughHunter: SpawnMonster(g, K::ToughHunter, s.column, s.row); break;
    case Release::MineLayer: SpawnMonster(g, K::MineLayer, s.column, s.row); break;
    case Release::FlameCaster: SpawnMonster(g, K::FlameCaster, s.column, s.row); break;
    case Release::Bomber: SpawnMonster(g, K::Bomber, s.column, s.row); break;
  }
}

// The trickle of a plain spawner: one row per chance, drawn in this order
// every tick while `ticks` lies above `after` and below `before`.
struct Trickle {
  int32_t after, before;
  int one_in;
  Release what;
};
constexpr int32_t kAlways = -1, kForever = std::numeric_limits<int32_t>::max();
// clang-format off
constexpr Trickle kTrickle[] = {
  {kAlways, 8000,     3000,  Release::Wanderer},
  {kAlways, kForever, 16000, Release::SalivaSpitter},
  {kAlways, kForever, 20000, Release::Broodling},
  {kAlways, kForever, 19000, Release::EmberSpitter},
  {kAlways, kForever, 21000, Release::Robot},
  {4000,    kForever, 19000, Release::MineLayer},
  {8000,    kForever, 16000, Release::CautiousHunter},
  {8000,    kForever, 16000, Release::FlameCaster},
  {20500,   kForever, 11000, Release::BoldHunter},
  {20500,   kForever, 11000, Release::ToughHunter},
  {20500,   kForever, 10000, Release::FireRayHunter},
  {20500,   kForever, 11000, Release::Bomber},
};
// clang-format on

bool WaveTick(int32_t t) { return t == 200 || t == 1200 || t == 2800 || t % 2000 == 0; }

void Wave(Game& g, Spawner& s) {
  if (g.rng.random(2) == 0) {
    Spawn(g, s, g.rng.random(2) == 1 ? Release::SalivaSpitter : Release::Wanderer);
  } else if (g.rng.random(2) == 1) {
    Spawn(g, s, g.rng.random(2) == 1 ? Release::Broodling : Release::MineLayer);
  } else {
    Spawn(g, s, Release::Robot);
  }
}

void UpdateOne(Game& g, Spawner& s) {
  ++s.ticks;
  if (s.brood != 0) {
    if (OneIn(g, 3000)) Spawn(g, s, Release::SalivaSpitter);
    if (OneIn(g, 3000)) Spawn(g, s, Release::EmberSpitter);
    if (OneIn(g, 3000)) Spawn(g, s, Release::Broodling);
    return;
  }
  if (s.heavy != 0) {
    if (OneIn(g, 5000)) Spawn(g, s, Release::Robot);
    if (OneIn(g, 6000)) Spawn(g, s, Release::FireRayHunter);
    if (OneIn(g, 6000)) Spawn(g, s, Release::Bomber);
    return;
  }
  if (WaveTick(s.ticks)) Wave(g, s);
  for (const Trickle& t : kTrickle)
    if (s.ticks > t.after && s.ticks < t.before && OneIn(g, t.one_in)) Spawn(g, s, t.what);
  // The run grows harder and never eases.
  Difficulty& d = g.state.difficulty;
  if (d == Difficulty::Nightmare) return;
  if (d == Difficulty::Normal && s.ticks > 25000) d = Difficulty::Hard;
  if (d == Difficulty::Hard && s.ticks > 45000) d = Difficulty::Nightmare;
}

}  // namespace

void UpdateSpawners(Game& g) {
  for (Spawner& s : g.mission.spawners.list) UpdateOne(g, s);
}

void PlaceSpawner(Game& g, int column, int row, int brood, int heavy) {
  Spawner s;
  s.x = static_cast<float>(48 * column);
  s.y = static_cast<float>(48 * row);
  s.column = static_cast<int16_t>(column);
  s.row = static_cast<int16_t>(row);
  s.brood = static_cast<uint8_t>(brood != 0);
  s.heavy = static_cast<uint8_t>(heavy != 0);
  g.mission.spawners.list.push_back(s);
  for (const MonsterKind kind : kReleasedKinds) LoadMonsterPictures(g, kind);
}

void ClearSpawners(Game& g) { g.mission.spawners.list.clear(); }
