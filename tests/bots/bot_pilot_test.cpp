#include <gtest/gtest.h>

#include "arsenal/arena_fixture.h"
#include "bots/bot_pilot.h"

namespace {

class BotTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    g.state.mode = GameMode::Versus;
  }
};

}  // namespace

// What the bot reads: a fresh bomb burns its cross at the end of its fuse, walls stop
// a line, and a bomb inside another's cross goes when the first one does.
TEST_F(BotTest, BurnMapFollowsFusesWallsAndChains) {
  Place(1, 1, 1);
  Wall(5, 4);
  const int a = LayBomb(g, 1, 2, 0xffffffff, 0, false, 4, 4);
  ASSERT_NE(a, kNoSlot);
  Tick(100);                                                         // A is 100 ticks into its fuse
  ASSERT_NE(LayBomb(g, 1, 1, 0xffffffff, 0, false, 4, 6), kNoSlot);  // B: fresh, two cells below A
  BurnMap burn;
  ComputeBurnMap(g, 2, burn);
  const int fuse_a = 206 - 100;
  struct Case {
    int c, r, from;
  };
  const Case cases[] = {
      {4, 4, fuse_a}, {2, 4, fuse_a}, {4, 2, fuse_a}, {3, 4, fuse_a}, {5, 4, kNever},  // the wall
      {6, 4, kNever},                                                                  // behind the wall
      {1, 4, kNever},                                                                  // past the power
      {4, 6, fuse_a},                                                                  // B itself, set off by A
      {4, 7, fuse_a},                                                                  // B's cross comes with A's
      {3, 6, fuse_a}, {5, 6, fuse_a},
  };
  for (const Case& k : cases) EXPECT_EQ(burn.from[k.c][k.r], k.from) << k.c << "," << k.r;
  EXPECT_EQ(burn.until[4][4], fuse_a + kBlastLife);
}

// A bot standing in a cross walks out of it before the bomb goes off, at every skill.
TEST_F(BotTest, BotLeavesTheCrossInTime) {
  for (int skill = 0; skill < 3; ++skill) {
    SetUp();
    Place(2, 7, 6);
    P(2).bomb_limit = 0;  // nothing of its own to lay: only the escape is tested
    SetBot(g, 2, skill);
    ASSERT_NE(LayBomb(g, 13, 3, 0xffffffff, 0, false, 7, 5), kNoSlot);
    Tick(260);
    EXPECT_TRUE(P(2).present) << "skill " << skill;
    EXPECT_EQ(CountLiveBombs(g), 0);
  }
}

// A bot with a bomb to lay boxed in a dead end (one open cell, a crate beyond)
// never lays it: there is no way out of its own blast.
TEST_F(BotTest, NoBombWithoutAWayOut) {
  for (int r = 1; r < 12; ++r)
    for (int c = 1; c < 16; ++c)
      if (!(r == 3 && (c == 3 || c == 4))) Wall(c, r);
  Place(2, 3, 3);
  P(2).bomb_limit = 1;
  P(2).bomb_power = 2;
  AddDestructibleWall(g, 5, 3, 1);
  SetBot(g, 2, 2);
  Tick(300);
  EXPECT_EQ(CountLiveBombs(g), 0);
  EXPECT_TRUE(P(2).present);
}

// A bomb the bot thinks of laying later burns when its own fuse, lit then, runs
// out; once sudden death is near, the next rings count as burning for good from
// the tick they close, and rings further off not yet.
TEST_F(BotTest, BurnMapReadsPlannedBombsAndTheClosingArena) {
  Place(1, 1, 1);
  BurnMap burn;
  ComputeBurnMap(g, 1, burn, 8, 6, 1, 300);
  EXPECT_EQ(burn.from[8][6], 300);
  EXPECT_EQ(burn.from[9][6], 300);
  EXPECT_EQ(burn.until[8][6], 300 + kBlastLife);

  VersusMatch& m = g.versus;
  m.phase = VersusPhase::Playing;
  m.setup.round_seconds = 10;
  m.round_ticks = 10 * kVersusTicksPerSecond - 50;  // the first ring closes in 50 ticks
  ComputeBurnMap(g, 1, burn);
  struct Case {
    int c, r, from, until;
  };
  const Case cases[] = {
      {1, 1, 50, kNever},                   // ring 1
      {1, 6, 50, kNever},                   // ring 1, the middle row
      {2, 2, 50 + kRingTicks, kNever},      // ring 2
      {3, 5, 50 + 2 * kRingTicks, kNever},  // ring 3
      {8, 6, kNever, -1},                   // ring 6: too far off to matter yet
  };
  for (const Case& k : cases) {
    EXPECT_EQ(burn.from[k.c][k.r], k.from) << k.c << "," << k.r;
    EXPECT_EQ(burn.until[k.c][k.r], k.until) << k.c << "," << k.r;
  }
}
