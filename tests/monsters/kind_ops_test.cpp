// One operations row per monster kind: a kind without its row stops the build,
// every row answers for its own kind, and a spawn never loads pictures (the
// mission does, for what its map places).
#include <gtest/gtest.h>

#include <utility>

#include "arsenal/arena_fixture.h"
#include "monsters/kind_ops.h"
#include "monsters/monster_spawns.h"

namespace {

using K = MonsterKind;

// Rows that carry only their kind: enough for the check the build runs.
template <size_t N>
constexpr std::array<MonsterKindOps, N> KindsOnly(const std::array<K, N>& kinds) {
  std::array<MonsterKindOps, N> rows{};
  for (size_t i = 0; i < N; ++i) rows[i].kind = kinds[i];
  return rows;
}
constexpr std::array<K, 15> kAllKinds = [] {
  std::array<K, 15> kinds{};
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = kMonsterKindTable[i].kind;
  return kinds;
}();

static_assert(EveryKindHasItsOps(kMonsterKindTable, KindsOnly(kAllKinds)));
// The giant's row left out: the static_assert beside the rows fails the build.
static_assert(!EveryKindHasItsOps(kMonsterKindTable,
                                  KindsOnly(std::array<K, 14>{
                                      K::Wanderer, K::ShootingRobot, K::SalivaSpitter, K::FireRayHunter, K::Hunter,
                                      K::Broodling, K::ToughHunter, K::EmberSpitter, K::BroodMother, K::MineLayer,
                                      K::FlameCaster, K::SegmentedCrawler, K::Bomber, K::SpittingBoss})));
// Two rows swapped: each kind would run the other's code.
static_assert(!EveryKindHasItsOps(kMonsterKindTable, KindsOnly([] {
                                    std::array<K, 15> kinds = kAllKinds;
                                    std::swap(kinds[2], kinds[3]);
                                    return kinds;
                                  }())));

TEST(MonsterKindOps, EveryKindRunsItsOwnRow) {
  for (const MonsterKindInfo& info : kMonsterKindTable) {
    const MonsterKindOps& ops = OpsOf(info.kind);
    EXPECT_EQ(ops.kind, info.kind) << info.folder;
    EXPECT_NE(ops.update, nullptr) << info.folder;
    EXPECT_NE(ops.draw, nullptr) << info.folder;
    EXPECT_EQ(ops.pictures[0], info.kind) << info.folder;
    // Only the pools come without a cell spawn and die in the blast update instead.
    const bool pool = info.store == MonsterStoreKind::Pool;
    EXPECT_EQ(ops.spawn == nullptr, pool) << info.folder;
    EXPECT_EQ(ops.hit == nullptr, pool) << info.folder;
  }
}

class SpawnPicturesTest : public ArenaTest {};

TEST_F(SpawnPicturesTest, ASpawnMidMissionReadsNoPicture) {
  Place(1, 1, 1);
  int column = 2;
  for (const MonsterKindInfo& info : kMonsterKindTable) {
    SpawnMonster(g, info.kind, column, 6);
    column = column % 12 + 2;
  }
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48 * 3, 48 * 9);
  SpawnShootingRobot(g, 0.8, 48 * 4, 48 * 9);
  Tick(5);
  for (const MonsterKindInfo& info : kMonsterKindTable) EXPECT_FALSE(g.images.kind(info.kind).loaded) << info.folder;
}

TEST_F(SpawnPicturesTest, AMotherBringsHerYoungsPictures) {
  LoadMonsterPictures(g, K::BroodMother);
  EXPECT_TRUE(g.images.kind(K::BroodMother).loaded);
  EXPECT_TRUE(g.images.kind(K::Broodling).loaded);
  EXPECT_FALSE(g.images.kind(K::Hunter).loaded);
}

}  // namespace
