// The survival spawners: waves on their fixed ticks, what each kind of spawner
// lets out, and the difficulty the plain ones raise.
#include <gtest/gtest.h>

#include <set>

#include "arsenal/arena_fixture.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"
#include "monsters/survival_emitter.h"

namespace {

using K = MonsterKind;

class SpawnerTest : public ArenaTest {
 protected:
  Spawner& Nth(size_t i) { return g.mission.spawners.list.at(i); }
};

TEST_F(SpawnerTest, MapCodesPlaceTheThreeKindsAndANewMapForgetsThem) {
  PlaceSpawner(g, 3, 4, 0, 0);
  PlaceSpawner(g, 5, 6, 1, 0);
  PlaceSpawner(g, 7, 8, 0, 1);
  ASSERT_EQ(g.mission.spawners.list.size(), 3u);
  EXPECT_EQ(Nth(0).x, 144);
  EXPECT_EQ(Nth(0).y, 192);
  EXPECT_EQ(Nth(0).brood + Nth(0).heavy, 0);
  EXPECT_EQ(Nth(1).brood, 1);
  EXPECT_EQ(Nth(2).heavy, 1);
  ClearMap(g);
  EXPECT_TRUE(g.mission.spawners.list.empty());
}

TEST_F(SpawnerTest, WavesComeOnTheirTicksOnly) {
  struct Case {
    int32_t tick;
    bool wave;
  };
  const Case cases[] = {{200, true},  {1200, true},  {2000, true}, {2800, true}, {4000, true},
                        {6000, true}, {2400, false}, {201, false}, {1999, false}};
  PlaceSpawner(g, 8, 6, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tick);
    // The same draws with and without the wave, so only the wave differs.
    g.rng.Seed(99);
    Nth(0).ticks = c.tick - 1;
    Nth(0).released = 0;
    UpdateSpawners(g);
    EXPECT_EQ(Nth(0).ticks, c.tick);
    EXPECT_EQ(Nth(0).released, c.wave ? 1u : 0u);
  }
}

TEST_F(SpawnerTest, EachKindLetsOutOnlyItsOwnMonsters) {
  struct Case {
    int brood, heavy;
    std::set<K> kinds;  // the list kinds it may let out
  };
  const Case cases[] = {
      {1, 0, {K::SalivaSpitter, K::Broodling}},  // EmberSpitter shares the spitters' list
      {0, 1, {K::FireRayHunter, K::Bomber}},
      {0,
       0,
       {K::SalivaSpitter, K::Broodling, K::MineLayer, K::Hunter, K::FlameCaster, K::ToughHunter, K::FireRayHunter,
        K::Bomber}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brood " << c.brood << " heavy " << c.heavy);
    ClearMap(g);
    g.rng.Seed(7);
    PlaceSpawner(g, 8, 6, c.brood, c.heavy);
    for (int t = 0; t < 60000; ++t) UpdateSpawners(g);
    std::set<K> seen;
    for (const MonsterKindInfo& info : kMonsterKindTable)
      if (!g.mission.monsters.list(info.kind).empty())
        seen.insert(info.kind == K::EmberSpitter ? K::SalivaSpitter : info.kind);
    for (K k : seen) EXPECT_TRUE(c.kinds.count(k)) << "kind " << static_cast<int>(k);
    EXPECT_GT(Nth(0).released, 10u);
    for (const Monster& m : g.mission.monsters.list(K::SalivaSpitter)) EXPECT_TRUE(m.column == 8 && m.row == 6);
  }
}

TEST_F(SpawnerTest, PlainSpawnersRaiseTheDifficultyAndNeverLowerIt) {
  PlaceSpawner(g, 2, 2, 0, 0);
  PlaceSpawner(g, 14, 10, 0, 0);
  Nth(0).ticks = 24999;  // the first to pass 25000 decides for both
  UpdateSpawners(g);
  EXPECT_EQ(g.state.difficulty, Difficulty::Normal);
  UpdateSpawners(g);
  EXPECT_EQ(g.state.difficulty, Difficulty::Hard);
  EXPECT_EQ(Nth(1).ticks, 2);
  Nth(0).ticks = 45000;
  UpdateSpawners(g);
  EXPECT_EQ(g.state.difficulty, Difficulty::Nightmare);
  // Monsters let out after the change get the new difficulty's speed.
  ClearMonsters(g);
  SpawnMonster(g, K::ToughHunter, 4, 4);
  EXPECT_FLOAT_EQ(g.mission.monsters.list(K::ToughHunter).front().speed, 1.0f);

  // Brood and heavy spawners leave it alone however long they run.
  for (const auto& [brood, heavy] : {std::pair{1, 0}, std::pair{0, 1}}) {
    ClearMap(g);
    g.state.difficulty = Difficulty::Normal;
    PlaceSpawner(g, 8, 6, brood, heavy);
    Nth(0).ticks = 60000;
    UpdateSpawners(g);
    EXPECT_EQ(g.state.difficulty, Difficulty::Normal);
  }
}

}  // namespace
