/*
 * Checks what bonus items do to the players who touch them, and how items reach the map by random
 * drop or at its start. The pick-up tests put a player and an item on the same spot, run an
 * update, then read the player's fields and the number of items left. The drop tests seed the
 * generator and compare shares over thousands of drops. The last two tests tie a map's choice
 * numbers to particle kinds.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "effects/fx_fixture.h"

namespace {

using K = ParticleKind;

// An ASSERT inside Item leaves only the helper, so after a failed spawn the test body still runs
// on and reports further failures.
class BonusTest : public FxTest {
 protected:
  // Lays the item of particle `kind` on cell (c, r).
  void Item(ParticleKind kind, int c = 5, int r = 5) { ASSERT_GE(E().Spawn(g, kind, CellWorldX(c), CellWorldY(r)), 0); }
};

TEST_F(BonusTest, EachItemChangesTheTouchingPlayer) {
  struct Case {
    ParticleKind kind;
    const char* what;
  };
  for (const Case& c :
       {Case{K::FirePowerBonus, "power"}, Case{K::ExtraBombBonus, "limit"}, Case{K::RemoteBombBonus, "remote"},
        Case{K::FreezeBonus, "freeze"}, Case{K::PushBonus, "push"}, Case{K::ExtraLifeBonus, "lives"},
        Case{K::StopBombBonus, "stop"}, Case{K::TicksBonus, "line"}, Case{K::LemonBonus, "haste"}}) {
    // Each case needs a fresh world: rays left from the previous pick-up would push the count of
    // eleven below to twenty-two.
    SetUp();
    Player& p = PutPlayer(1, CellWorldX(5), CellWorldY(5));
    // Known starting values make each result traceable: power 1 becomes 2, the limit 2 becomes 3,
    // lives 0 becomes 1. The remote stock ends at 2, which is the bomb limit set here.
    p.bomb_power = 1;
    p.bomb_limit = 2;
    p.remote_stock = 0;
    p.lives = 0;
    Item(c.kind);
    Update();
    EXPECT_EQ(Count(c.kind), 0) << c.what;
    switch (c.kind) {
      case K::FirePowerBonus: EXPECT_EQ(p.bomb_power, 2); break;
      case K::ExtraBombBonus: EXPECT_EQ(p.bomb_limit, 3); break;
      case K::RemoteBombBonus: EXPECT_EQ(p.remote_stock, 2); break;
      case K::FreezeBonus: EXPECT_EQ(g.state.freeze_timer, 1000); break;
      case K::PushBonus: EXPECT_TRUE(p.can_push); break;
      case K::ExtraLifeBonus: EXPECT_EQ(p.lives, 1); break;
      case K::StopBombBonus: EXPECT_EQ(p.stop_timer, 2000); break;
      case K::TicksBonus: EXPECT_EQ(p.line_timer, 2000); break;
      case K::LemonBonus: EXPECT_EQ(p.haste_timer, 2000); break;
      default: break;
    }
    // The pick-up flash: eleven rays and eleven sparks.
    EXPECT_EQ(Count(K::PickupRay), 11) << c.what;
  }
}

TEST_F(BonusTest, HealthItemStaysForAPlayerAtFullHealth) {
  Player& p2 = PutPlayer(2, CellWorldX(5), CellWorldY(5));
  Item(K::HealthBonus);
  // Five updates on top of the item show that it is left lying, not used up without effect. Once
  // health drops to 2, a single update takes it.
  Update(5);
  EXPECT_EQ(Count(K::HealthBonus), 1);
  EXPECT_EQ(p2.health, 3);
  p2.health = 2;
  Update();
  EXPECT_EQ(Count(K::HealthBonus), 0);
  EXPECT_EQ(p2.health, 3);
}

TEST_F(BonusTest, SpeedIsCappedAtThree) {
  Player& p = PutPlayer(1, CellWorldX(5), CellWorldY(5));
  // Only 0.1 below the cap, so a larger step has to be cut off at 3.0.
  p.speed = 2.9f;
  Item(K::SpeedBonus);
  Update();
  EXPECT_FLOAT_EQ(p.speed, 3.0f);
}

TEST_F(BonusTest, RemoteItemWithNoBombLimitGivesNothing) {
  Player& p = PutPlayer(1, CellWorldX(5), CellWorldY(5));
  p.bomb_limit = 0;
  // The stock falls from 3 to 0, so the item sets the stock from the bomb limit and does not add
  // to it.
  p.remote_stock = 3;
  Item(K::RemoteBombBonus);
  Update();
  EXPECT_EQ(p.remote_stock, 0);
}

TEST_F(BonusTest, BothPlayersTouchingOneItemBothGetIt) {
  // Ten pixels to either side of the item, both players still touch it in the same update. The
  // item must not vanish before the second player has been served.
  Player& a = PutPlayer(1, CellWorldX(5) - 10, CellWorldY(5));
  Player& b = PutPlayer(2, CellWorldX(5) + 10, CellWorldY(5));
  a.bomb_power = b.bomb_power = 1;
  Item(K::FirePowerBonus);
  Update();
  EXPECT_EQ(a.bomb_power, 2);
  EXPECT_EQ(b.bomb_power, 2);
  EXPECT_EQ(Count(K::FirePowerBonus), 0);
}

TEST_F(BonusTest, ItemUnderABreakableWallIsHiddenUntilTheWallGoes) {
  // A real sheet on the null device, so draws are counted.
  std::vector<uint32_t> px(48 * 48, 0xffffffffu);
  g.device.UploadSprite(g.images.fire_plus, 48, 48, px.data(), 48, 48, 64, 64, 5);
  Item(K::FirePowerBonus);
  MapCell& cell = g.mission.map.cell(5, 5);
  cell.solid = cell.destructible = true;
  auto draws = [&] {
    g.device.BeginScene();
    // Only the difference between two readings counts, so the counter's earlier value doesn't
    // matter.
    const int before = g.device.draw_calls();
    E().DrawParticles(g, K::FirePowerBonus);
    return g.device.draw_calls() - before;
  };
  EXPECT_EQ(draws(), 0);
  cell.solid = cell.destructible = false;
  // The item was spawned once, so drawing now shows it stayed alive under the wall.
  EXPECT_GT(draws(), 0);
  PutPlayer(1, CellWorldX(5), CellWorldY(5));
  Update();
  EXPECT_EQ(Count(K::FirePowerBonus), 0);
}

TEST_F(BonusTest, ClassOneDropsSpeedTwiceInNine) {
  // A fixed seed makes the shares the same on each run.
  g.rng.Seed(12345);
  constexpr int kDrops = 9000;
  for (int i = 0; i < kDrops; ++i) DropBonusOfClass(g, 5, 5, 1);
  std::map<ParticleKind, int> kinds;
  for (const Particle& p : E().list()) ++kinds[p.kind];
  // No update runs between the drops, so nothing expires and each drop must have added exactly one
  // particle.
  EXPECT_EQ(E().live_count(), kDrops);
  // Of 9000 drops about 2000 should be speed and about 1000 each of the seven other kinds, give or
  // take 180. Together the nine shares make up the whole.
  EXPECT_NEAR(kinds[K::SpeedBonus] / static_cast<double>(kDrops), 2.0 / 9.0, 0.02);
  for (K kind : {K::Score100Item, K::PushBonus, K::ExtraLifeBonus, K::StopBombBonus, K::TicksBonus, K::ExtraBombBonus,
                 K::FirePowerBonus})
    EXPECT_NEAR(kinds[kind] / static_cast<double>(kDrops), 1.0 / 9.0, 0.02);
}

TEST_F(BonusTest, ScoreItemDropsTenEighteenAndThirtySixPercent) {
  g.rng.Seed(99);
  constexpr int kDrops = 10000;
  for (int i = 0; i < kDrops; ++i) DropScoreItem(g, 5, 5);
  // Out of 10000 drops this allows 1000 and 1800, each within 150, and 3600 within 200. The three
  // shares add up to 64 percent; the rest is not checked.
  EXPECT_NEAR(Count(K::Score200Item) / static_cast<double>(kDrops), 0.10, 0.015);
  EXPECT_NEAR(Count(K::Score100Item) / static_cast<double>(kDrops), 0.18, 0.015);
  EXPECT_NEAR(Count(K::Score50Item) / static_cast<double>(kDrops), 0.36, 0.02);
}

TEST_F(BonusTest, MapStartLaysOneOfTheAllowedChoices) {
  BonusPermission& perm = g.mission.map.bonus_at(3, 4);
  perm.lay = 1;
  LayBonusesAtStart(g, 3, 4);  // nothing allowed: nothing laid
  EXPECT_EQ(E().live_count(), 0);
  perm.allowed[3] = 1;  // a choice that lays nothing
  LayBonusesAtStart(g, 3, 4);
  EXPECT_EQ(E().live_count(), 0);
  perm.allowed[3] = 0;
  // The index is a choice number as in the table of the next test, where 3 stands for nothing and
  // 6 for speed. With one choice allowed the outcome doesn't depend on the generator.
  perm.allowed[6] = 1;
  LayBonusesAtStart(g, 3, 4);
  ASSERT_EQ(Count(K::SpeedBonus), 1);
  EXPECT_EQ(E().list().front().x, CellWorldX(3));
  EXPECT_EQ(E().list().front().y, CellWorldY(4));
}

TEST_F(BonusTest, ChoiceTableMatchesTheItems) {
  const K none = K::Unused0;
  // The position in this list is the choice number, so the order matters as much as the contents.
  const K expected[kBonusChoiceCount] = {K::ExtraBombBonus,
                                         K::RemoteBombBonus,
                                         K::FirePowerBonus,
                                         none,
                                         K::HealthBonus,
                                         K::ExtraLifeBonus,
                                         K::SpeedBonus,
                                         K::PushBonus,
                                         K::FreezeBonus,
                                         K::Score50Item,
                                         K::Score100Item,
                                         K::Score200Item,
                                         K::StopBombBonus,
                                         K::TicksBonus,
                                         K::LemonBonus,
                                         none,
                                         none,
                                         none,
                                         none,
                                         none,
                                         none};
  for (int c = 0; c < kBonusChoiceCount; ++c) EXPECT_EQ(BonusKindOfChoice(c), expected[c]) << c;
  // Numbers just outside the 21 entries, on either side, must give the empty kind.
  EXPECT_EQ(BonusKindOfChoice(21), none);
  EXPECT_EQ(BonusKindOfChoice(-1), none);
}

}  // namespace
