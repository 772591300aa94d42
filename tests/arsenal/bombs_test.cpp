/*
 * Follows bombs from laying to explosion: fuse length, the closing of their cell, eviction from a
 * full pool, remote detonation, danger marks and counting. Bombs are laid either by a player
 * holding a key or directly through LayBomb, and time passes only through the frame loop. Loops
 * that wait for an event have a tick limit, so a bomb that never goes off fails the test instead
 * of hanging it.
 */
#include "arena_fixture.h"

namespace {

class BombTest : public ArenaTest {};

// Ticks from the lay to the explosion of a bomb laid by player 1 on (c, r).
int FuseTicks(Game& g, int c, int r) {
  // The owner is player 1, so that player's bomb limit must be set before the call: it decides the
  // length of the stages.
  const int slot = LayBomb(g, 1, 1, 0xffffffff, 0, false, c, r);
  EXPECT_NE(slot, kNoSlot);
  for (int k = 1; k <= 1000; ++k) {
    AsphyreTimer1Process(g);
    if (!g.mission.bombs.slots[slot].active) return k;
  }
  return -1;
}

}  // namespace

TEST_F(BombTest, PlayerBombGoesOffAfter206Ticks) {
  Place(1, 3, 3);
  P(1).bomb_limit = 1;
  Hold(scan::kSpace);
  Tick();  // laid during this tick's player update
  Release(scan::kSpace);
  ASSERT_TRUE(Cell(3, 3).has_bomb);
  const int slot = Cell(3, 3).bomb_slot;
  int k = 0;
  while (g.mission.bombs.slots[slot].active && k < 1000) {
    Tick();
    ++k;
  }
  // The tick that laid the bomb is not counted. With a limit of 1 the reload is 40, which lasts 41
  // ticks, and 206 is 1 + 5 * 41.
  EXPECT_EQ(k, 206);
  EXPECT_FALSE(Cell(3, 3).has_bomb);
  EXPECT_EQ(Cell(3, 3).bomb_slot, kNoBomb);
  EXPECT_GT(BlastsAt(3, 3), 0);
}

TEST_F(BombTest, StageLengthFollowsBombLimitAndHaste) {
  struct Case {
    int limit;
    bool haste;
    int reload;
  };
  // The reload is 40 up to a limit of 3, 45 at 4 and 50 from 5 on. Haste takes 28 off each: 40
  // becomes 12, 45 becomes 17 and 50 becomes 22.
  const Case cases[] = {{0, false, 40}, {3, false, 40}, {4, false, 45}, {5, false, 50},
                        {9, false, 50}, {3, true, 12},  {4, true, 17},  {5, true, 22}};
  Place(1, 3, 3);
  for (const Case& c : cases) {
    P(1).bomb_limit = static_cast<uint8_t>(c.limit);
    P(1).haste_timer = c.haste ? 100000 : 0;
    EXPECT_EQ(StageReload(g, 1), c.reload) << "limit " << c.limit << " haste " << c.haste;
  }
  EXPECT_EQ(StageReload(g, kMonsterOwner), 30);
}

TEST_F(BombTest, FuseLengthWithBombLimitFourAndFive) {
  Place(1, 2, 2);
  P(1).bomb_limit = 4;
  EXPECT_EQ(FuseTicks(g, 8, 8), 1 + 5 * 46);
  P(1).bomb_limit = 5;
  // The same cell serves again at once, so the first explosion must already have freed it.
  EXPECT_EQ(FuseTicks(g, 8, 8), 1 + 5 * 51);
  // A monster bomb runs through eight stages of 31 ticks.
  const int slot = LayBomb(g, kMonsterOwner, 1, 0xffffffff, 0, false, 12, 8);
  int k = 0;
  while (g.mission.bombs.slots[slot].active && k < 1000) {
    Tick();
    ++k;
  }
  // 218 is 1 + 7 * 31: the first stage passes in a single tick, the other seven take the full
  // reload of 30 plus one.
  EXPECT_EQ(k, 218);
}

TEST_F(BombTest, NoBombInASolidCell) {
  Wall(5, 5);
  EXPECT_EQ(LayBomb(g, 1, 1, 0xffffffff, 0, false, 5, 5), kNoSlot);
  // Column 20 is outside the 17 columns of the arena and is refused like a wall.
  EXPECT_EQ(LayBomb(g, 1, 1, 0xffffffff, 0, false, 20, 5), kNoSlot);
  // A bomb's cell turns solid once nobody stands on it; then no second bomb fits.
  ASSERT_NE(LayBomb(g, 1, 1, 0xffffffff, 0, false, 6, 5), kNoSlot);
  Tick();
  EXPECT_TRUE(Cell(6, 5).solid);
  EXPECT_EQ(LayBomb(g, 1, 1, 0xffffffff, 0, false, 6, 5), kNoSlot);
  EXPECT_EQ(LiveBombs(), 1);
}

TEST_F(BombTest, CellTurnsSolidOnlyOnceThePlayerHasLeft) {
  Place(1, 4, 4);
  P(1).bomb_limit = 1;
  Hold(scan::kSpace);
  Tick();
  Release(scan::kSpace);
  ASSERT_TRUE(Cell(4, 4).has_bomb);
  Tick(3);
  EXPECT_FALSE(Cell(4, 4).solid);
  Hold(scan::kRight);
  int k = 0;
  while (!Cell(4, 4).solid && k < 100) {
    Tick();
    ++k;
  }
  Release(scan::kRight);
  EXPECT_TRUE(Cell(4, 4).solid);
  // The player walked off the bomb's inset square before the cell closed.
  EXPECT_GE(P(1).x, 48.0 * 4 + 32 - 1);
}

TEST_F(BombTest, ThirtySecondBombEvictsTheOldestSlotWithoutBlast) {
  int laid = 0;
  for (int c = 1; c <= 15 && laid < kBombSlots; ++c)
    for (int r = 1; r <= 3 && laid < kBombSlots; ++r, ++laid)
      ASSERT_EQ(LayBomb(g, kMonsterOwner, 1, 0xffffffff, 0, false, c, r), laid);
  ASSERT_EQ(LiveBombs(), kBombSlots);
  // A copy, because the next bomb overwrites slot 0 and its position is needed to find the old
  // cell.
  const Bomb first = g.mission.bombs.slots[0];
  EXPECT_EQ(LayBomb(g, kMonsterOwner, 1, 0xffffffff, 0, false, 8, 8), 0);
  EXPECT_EQ(g.mission.bombs.evict, 1);
  EXPECT_EQ(LiveBombs(), kBombSlots);
  EXPECT_EQ(CountBlasts(g), 0);  // it vanished without a blast
  const int fc = static_cast<int>(first.x) / 48, fr = static_cast<int>(first.y) / 48;
  // The old cell must let go of slot 0, which now belongs to the bomb on (8, 8).
  EXPECT_FALSE(Cell(fc, fr).has_bomb);
  EXPECT_EQ(Cell(fc, fr).bomb_slot, kNoBomb);
  EXPECT_EQ(Cell(8, 8).bomb_slot, 0);
  // The next one takes slot 1.
  EXPECT_EQ(LayBomb(g, kMonsterOwner, 1, 0xffffffff, 0, false, 9, 8), 1);
}

TEST_F(BombTest, RemoteBombCyclesUntilDetonated) {
  Place(1, 2, 2);
  Place(2, 2, 10);
  const int a = LayBomb(g, 1, 1, 0xffffffff, 0, true, 6, 4);
  const int b = LayBomb(g, 1, 1, 0xffffffff, 0, true, 10, 4);
  const int other = LayBomb(g, 2, 1, 0xffffffff, 0, true, 10, 8);
  bool seen[3] = {false, false, false};
  // 1500 ticks are far beyond the longest timed fuse tested here, 256, so a remote bomb that
  // counted down would have gone off.
  for (int k = 0; k < 1500; ++k) {
    Tick();
    const int f = g.mission.bombs.slots[a].frame;
    ASSERT_GE(f, 0);
    ASSERT_LE(f, 2);
    seen[f] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(LiveBombs(), 3);
  Hold(scan::kLeftAlt);
  Tick();
  Release(scan::kLeftAlt);
  // One key press sets off both. They lie four columns apart with power 1, so the second cannot
  // have been chained by the first.
  EXPECT_FALSE(g.mission.bombs.slots[a].active);
  EXPECT_FALSE(g.mission.bombs.slots[b].active);
  EXPECT_TRUE(g.mission.bombs.slots[other].active);  // player 2's bomb waits for player 2's key
}

TEST_F(BombTest, DangerMarksStopAtWallsAndSurviveTheOtherBombsExplosion) {
  Wall(6, 4);
  const int a = LayBomb(g, kMonsterOwner, 2, 0xffffffff, 0, false, 4, 4);
  LayBomb(g, kMonsterOwner, 2, 0xffffffff, 0, false, 6, 6);
  EXPECT_TRUE(Cell(4, 4).danger);
  EXPECT_TRUE(Cell(5, 4).danger);
  EXPECT_FALSE(Cell(6, 4).danger);  // the wall ends the line
  EXPECT_FALSE(Cell(7, 4).danger);
  EXPECT_TRUE(Cell(4, 2).danger);
  EXPECT_FALSE(Cell(4, 1).danger);  // beyond the power
  EXPECT_TRUE(Cell(4, 6).danger);   // both bombs reach this one
  EXPECT_TRUE(Cell(5, 6).danger);
  // Removing the first bomb's marks must not clear a cell that the second still threatens. (4, 6)
  // lies two cells below the first and two left of the second, within the power of both.
  ExplodeBomb(g, a);
  EXPECT_FALSE(Cell(4, 4).danger);
  EXPECT_FALSE(Cell(5, 4).danger);
  EXPECT_FALSE(Cell(4, 5).danger);
  EXPECT_TRUE(Cell(4, 6).danger);  // still in the other bomb's cross
  EXPECT_TRUE(Cell(6, 6).danger);
}

TEST_F(BombTest, CountBombsTakesLiveAndSlidingBombs) {
  const int s = LayBomb(g, 1, 1, 0xffffffff, 0, false, 5, 5);
  LayBomb(g, 1, 1, 0xffffffff, 0, false, 7, 5);
  LayBomb(g, 2, 1, 0xffffffff, 0, false, 9, 5);
  EXPECT_EQ(CountBombs(g, 1), 2);
  // The kick turns the bomb into a sliding particle, so player 1's two are now one in the pool and
  // one in the particle list.
  KickBomb(g, s, 1, 1, 1);
  EXPECT_EQ(CountBombs(g, 1), 2);
  EXPECT_EQ(CountBombs(g, 2), 1);
}
