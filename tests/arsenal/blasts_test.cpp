#include "arena_fixture.h"

namespace {

class BlastTest : public ArenaTest {
 protected:
  int Bomb(int c, int r, int power, int owner = kMonsterOwner) {
    return LayBomb(g, owner, power, 0xffffffff, 0, false, c, r);
  }
};

}  // namespace

TEST_F(BlastTest, BombInAClosedCellBurnsOnlyItsOwnCellFourTimes) {
  Wall(4, 5);
  Wall(6, 5);
  Wall(5, 4);
  Wall(5, 6);
  ExplodeBomb(g, Bomb(5, 5, 1));
  EXPECT_EQ(BlastsAt(5, 5), 4);
  EXPECT_EQ(CountBlasts(g), 4);
  EXPECT_TRUE(Cell(5, 5).blast);
}

TEST_F(BlastTest, PowerOneReachesOneCellEachWay) {
  ExplodeBomb(g, Bomb(5, 5, 1));
  EXPECT_EQ(BlastsAt(5, 5), 4);
  for (auto [c, r] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) EXPECT_EQ(BlastsAt(c, r), 1) << c << "," << r;
  EXPECT_EQ(CountBlasts(g), 8);
}

TEST_F(BlastTest, ChainsAtDistanceThreeWithPowerThreeOnly) {
  struct Case {
    int power;
    bool chained;
  };
  for (const Case c : {Case{3, true}, Case{2, false}}) {
    SetUp();
    const int a = Bomb(3, 6, c.power);
    const int b = Bomb(6, 6, 1);
    ExplodeBomb(g, a);
    EXPECT_EQ(!g.mission.bombs.slots[b].active, c.chained) << "power " << c.power;
    // The chained bomb's cell carries no blast of the first line: the line stops there.
    EXPECT_EQ(BlastsAt(7, 6) > 0, c.chained);
    ClearArsenal(g);
  }
}

TEST_F(BlastTest, LineStopsAtWallsAndBreaksOnlyTheFirstDestructibleWall) {
  AddDestructibleWall(g, 5, 6, 1);
  AddDestructibleWall(g, 6, 6, 1);
  Wall(3, 4);
  ExplodeBomb(g, Bomb(3, 6, 3));
  // Right: the first wall breaks and burns, the second survives.
  EXPECT_FALSE(Cell(5, 6).destructible);
  EXPECT_FALSE(Cell(5, 6).solid);
  EXPECT_EQ(BlastsAt(5, 6), 1);
  EXPECT_TRUE(Cell(6, 6).destructible);
  EXPECT_TRUE(Cell(6, 6).solid);
  EXPECT_EQ(BlastsAt(6, 6), 0);
  ASSERT_EQ(g.mission.map.dest_walls.size(), 1u);
  EXPECT_EQ(g.mission.map.dest_walls[0].column, 6);
  // Up: the fixed wall two cells away stops the line.
  EXPECT_EQ(BlastsAt(3, 5), 1);
  EXPECT_EQ(BlastsAt(3, 4), 0);
  EXPECT_EQ(BlastsAt(3, 3), 0);
  // Left: the outer ring.
  EXPECT_EQ(BlastsAt(2, 6), 1);
  EXPECT_EQ(BlastsAt(1, 6), 1);
  EXPECT_EQ(BlastsAt(0, 6), 0);
  bool from_wall = false;
  for (const Blast& b : g.mission.blasts.slots)
    if (b.active && b.column == 5 && b.row == 6) from_wall = b.from_wall;
  EXPECT_TRUE(from_wall);
}

TEST_F(BlastTest, BlastOnABrokenWallDoesNotHurtPlayers) {
  AddDestructibleWall(g, 5, 6, 1);
  Place(1, 5, 6);  // standing in the wall's cell, as a start on a wall would
  ExplodeBomb(g, Bomb(4, 6, 1));
  Tick();
  EXPECT_EQ(P(1).health, 3);
  EXPECT_TRUE(P(1).present);
}

TEST_F(BlastTest, BlastsBurn25TicksAndClearTheirCell) {
  ExplodeBomb(g, Bomb(5, 5, 1));
  Tick(24);
  EXPECT_TRUE(Cell(5, 5).blast);
  EXPECT_EQ(CountBlasts(g), 8);
  Tick();
  EXPECT_FALSE(Cell(5, 5).blast);
  EXPECT_EQ(CountBlasts(g), 0);
}

TEST_F(BlastTest, FullPoolEvictsByRotation) {
  for (int k = 0; k < kBlastSlots; ++k) AddBlast(g, 1 + k % 15, 1 + (k / 15) % 11, false, kMonsterOwner);
  EXPECT_EQ(CountBlasts(g), kBlastSlots);
  AddBlast(g, 8, 8, false, kMonsterOwner);
  EXPECT_EQ(CountBlasts(g), kBlastSlots);
  EXPECT_EQ(g.mission.blasts.evict, 1);
  EXPECT_EQ(g.mission.blasts.slots[0].column, 8);
}

TEST_F(BlastTest, PlayerOneLosesHealthThenALifeThenTheGame) {
  Place(1, 5, 6);
  P(1).lives = 1;
  // One hit costs the whole health...
  HurtPlayer(g, 1, g.mission.players.default_health);
  EXPECT_EQ(P(1).health, 0);
  // ...and so a life, with 200 protected ticks.
  PlayerHit(g, 1);
  EXPECT_EQ(P(1).lives, 0);
  EXPECT_EQ(P(1).health, 3);
  EXPECT_EQ(P(1).invulnerable, 200);
  EXPECT_TRUE(P(1).present);

  // Standing in a blast while protected costs nothing.
  ExplodeBomb(g, Bomb(4, 6, 1));
  Tick(25);
  EXPECT_EQ(P(1).health, 3);
  EXPECT_EQ(P(1).lives, 0);
  Tick(200);
  EXPECT_EQ(P(1).invulnerable, 0);
  // Without lives the next blast ends the game for player 1.
  ExplodeBomb(g, Bomb(4, 6, 1));
  Tick();
  EXPECT_FALSE(P(1).present);
  EXPECT_TRUE(PilotFallen(g));
  Tick(kDeathBeatTicks);
  EXPECT_TRUE(g.results.open);
}

TEST_F(BlastTest, PlayerTwoLosesALifeOnEveryTickInABlast) {
  Place(1, 12, 2);
  Place(2, 5, 6);
  P(2).lives = 3;
  ExplodeBomb(g, Bomb(4, 6, 1));
  for (int expected = 2; expected >= 0; --expected) {
    Tick();
    EXPECT_EQ(P(2).lives, expected);
    EXPECT_EQ(P(2).invulnerable, 0);
  }
  Tick();
  EXPECT_FALSE(P(2).present);
  EXPECT_TRUE(P(1).present);
  EXPECT_FALSE(g.results.open);  // only player 1's death ends the mission
}

TEST_F(BlastTest, PlayerOnTheBombsOwnCellMeetsFourBlasts) {
  Place(2, 5, 6);
  P(2).lives = 10;
  ExplodeBomb(g, Bomb(5, 6, 1));
  Tick();
  EXPECT_EQ(P(2).lives, 6);  // four blast cells, four hits in one tick
}

TEST_F(BlastTest, KickedBombSlidingIntoABlastGoesOffAtOnce) {
  const int slot = Bomb(3, 6, 1, 1);
  KickBomb(g, slot, 2, 2, 1);  // heading right, with the kicker's power 2
  EXPECT_FALSE(Cell(3, 6).has_bomb);
  ASSERT_EQ(SlidingBombs(), 1);
  AddBlast(g, 8, 6, false, kMonsterOwner);
  int k = 0;
  while (SlidingBombs() > 0 && k < 40) {
    Tick();
    ++k;
  }
  EXPECT_EQ(k, 22);           // its box reaches the burning cell after 210 pixels
  EXPECT_EQ(LiveBombs(), 0);  // laid and exploded in the same tick
  EXPECT_EQ(BlastsAt(8, 6), 1 + 4);
  EXPECT_EQ(BlastsAt(10, 6), 1);  // the kicker's power
  EXPECT_EQ(BlastsAt(11, 6), 0);
}

TEST_F(BlastTest, KickedBombStopsBeforeAWallAndLiesThereAgain) {
  Wall(9, 6);
  const int slot = Bomb(3, 6, 1, 1);
  g.mission.bombs.slots[slot].frame = 3;
  KickBomb(g, slot, 2, 1, 1);
  Tick(30);
  EXPECT_EQ(SlidingBombs(), 0);
  ASSERT_TRUE(Cell(8, 6).has_bomb);
  const ::Bomb& b = g.mission.bombs.slots[Cell(8, 6).bomb_slot];
  EXPECT_TRUE(b.active);
  EXPECT_GE(b.frame, 3);  // it goes on from the frame it had
}
