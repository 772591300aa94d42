/*
 * Runs the pools of droppings and worms through their lives: fading in, staying, fading out, and
 * being replaced when a pool is full. Tests add an entry, which lands in slot 0 of a fresh pool,
 * then call the update by hand and watch that slot. Squashing also links worms to players and to
 * the stain particles.
 */
#include <gtest/gtest.h>

#include "effects/fx_fixture.h"

namespace {

int ActiveWorms(const Game& g) {
  int n = 0;
  for (const Worm& w : g.mission.worms.slots) n += w.active ? 1 : 0;
  return n;
}

TEST_F(FxTest, DroppingFadesInStaysAndFadesOut) {
  AddDropping(g, 100, 100, 1);
  const Dropping& d = g.mission.droppings.slots[0];
  int ticks = 0, stay = 0;
  // The tick limit ends the loop if the dropping never goes; the longest life expected is 3098
  // ticks.
  while (d.active && ticks < 5000) {
    UpdateDroppings(g);
    ++ticks;
    if (ticks == 50) {
      EXPECT_EQ(d.stay, 0);
    }
    if (ticks == 51) stay = d.stay + 1;  // the stay drawn on the tick it turned opaque
  }
  // A stay of 1500 gives a life of 51 + 1498 + 50 = 1599 ticks.
  EXPECT_GE(stay, 1500);
  EXPECT_LE(stay, 2999);
  // 51 ticks in, the stay (less its last two ticks, which fade), 51 ticks out.
  EXPECT_EQ(ticks, 51 + (stay - 2) + 50);
  // Alpha has reached zero while the colour stays white.
  EXPECT_EQ(d.colour, 0x00ffffffu);
}

TEST_F(FxTest, DroppingBringsThreeWormsOnlyWhileWormsAreOn) {
  g.settings.gfx_worms = false;
  AddDropping(g, 100, 100, 0);
  EXPECT_EQ(ActiveWorms(g), 0);
  g.settings.gfx_worms = true;
  AddDropping(g, 100, 100, 0);
  EXPECT_EQ(ActiveWorms(g), 3);
}

TEST_F(FxTest, FullPoolsEvictTheSlotTheIndexNames) {
  g.settings.gfx_worms = false;
  // Each x equals its slot number, so a replaced slot is easy to tell.
  for (int i = 0; i < kDroppingSlots; ++i) AddDropping(g, i, 0, 0);
  AddDropping(g, 999, 0, 0);
  EXPECT_EQ(g.mission.droppings.slots[0].x, 999);
  EXPECT_EQ(g.mission.droppings.evict, 1);
  AddDropping(g, 777, 0, 0);
  EXPECT_EQ(g.mission.droppings.slots[1].x, 777);

  g.settings.gfx_worms = true;
  for (int i = 0; i < kWormSlots; ++i) AddWorm(g, i, 0, 100);
  AddWorm(g, 555, 0, 100);
  EXPECT_EQ(g.mission.worms.slots[0].x, 555);
  EXPECT_EQ(g.mission.worms.evict, 1);
}

TEST_F(FxTest, WormSquashedByPlayerTwoSplashesOnceAndFades) {
  PutPlayer(1, CellWorldX(1), CellWorldY(1));
  const Player& p2 = PutPlayer(2, CellWorldX(8), CellWorldY(6));
  AddWorm(g, 400, 400, 5000);  // far from both
  Worm& w = g.mission.worms.slots[0];
  for (int i = 0; i < 60; ++i) UpdateWorms(g);
  ASSERT_EQ(w.colour, 0xffffffffu);
  EXPECT_FALSE(w.squashed);
  // Under player 2's feet.
  w.x = p2.x + 24;
  w.y = p2.y + 24;
  UpdateWorms(g);
  EXPECT_TRUE(w.squashed);
  EXPECT_EQ(Count(ParticleKind::SlimeStain), 1);
  // Starts at one because the update that squashed the worm counts as part of the fade.
  int ticks = 1;
  while (w.active && ticks < 500) {
    UpdateWorms(g);
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);
  EXPECT_EQ(Count(ParticleKind::SlimeStain), 1);
}

TEST_F(FxTest, WormSquashedBeforeItShowsIsGoneAtOnce) {
  const Player& p = PutPlayer(1, CellWorldX(8), CellWorldY(6));
  AddWorm(g, p.x + 24, p.y + 24, 5000);
  UpdateWorms(g);
  UpdateWorms(g);
  EXPECT_FALSE(g.mission.worms.slots[0].active);
}

TEST_F(FxTest, WormDiesOfAgeByFading) {
  AddWorm(g, 400, 400, 100);
  for (int i = 0; i < 100; ++i) UpdateWorms(g);
  // Old age sets the same flag as a squashing, so only the missing stain tells them apart.
  EXPECT_TRUE(g.mission.worms.slots[0].squashed);
  EXPECT_EQ(Count(ParticleKind::SlimeStain), 0);  // no splash for an old worm
}

}  // namespace
