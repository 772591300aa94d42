// The pooled wanderers and robots: the pool's eviction, the walk's rests,
// the robot's shot and its nose for player 1, and their deaths in a blast.
#include <gtest/gtest.h>

#include "arsenal/arena_fixture.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"

namespace {

// Wanderers and robots sit in slots with an active flag, one pool for each of the two, apart from
// the lists the other kinds use. A dead monster's slot is marked inactive and can be filled again.
class PoolTest : public ArenaTest {
 protected:
  MonsterPool<WandererSlot>& Wanderers() { return g.mission.pools.wanderers; }
  MonsterPool<RobotSlot>& Robots() { return g.mission.pools.robots; }
  int Count(ParticleKind k) const {
    int n = 0;
    for (const Particle& p : g.mission.particles->list()) n += p.kind == k ? 1 : 0;
    return n;
  }
  int BonusItems() const {
    int n = 0;
    for (const Particle& p : g.mission.particles->list()) n += IsBonusKind(p.kind) ? 1 : 0;
    return n;
  }
};

TEST_F(PoolTest, AFullPoolEvictsByItsRotatingIndex) {
  // Fills each slot once. As long as a slot is free nothing is evicted, so the index is still 0
  // afterwards.
  for (int i = 0; i < kPoolSlots; ++i) SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * (1 + i % 15), 48.0 * (1 + i % 11));
  ASSERT_EQ(Wanderers().CountActive(), kPoolSlots);
  EXPECT_EQ(Wanderers().evict, 0);

  // The 202nd takes slot 0's place, the next one slot 1's.
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 7, 48.0 * 7);
  // Slot 0 was first filled at x 48 (i = 0), so finding 336 there proves the replacement.
  EXPECT_EQ(Wanderers().slots[0].x, 48.0 * 7);
  EXPECT_EQ(Wanderers().evict, 1);
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 8, 48.0 * 8);
  EXPECT_EQ(Wanderers().slots[1].x, 48.0 * 8);
  EXPECT_EQ(Wanderers().evict, 2);
  EXPECT_EQ(Wanderers().CountActive(), kPoolSlots);

  // A free slot is used before anything is evicted.
  Wanderers().slots[150].active = false;
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 9, 48.0 * 9);
  EXPECT_EQ(Wanderers().slots[150].x, 48.0 * 9);
  // The index moves on when a monster is evicted, not when a free slot is filled, so it stays at
  // 2.
  EXPECT_EQ(Wanderers().evict, 2);

  // The index wraps after the last slot and survives a map change.
  Wanderers().evict = kPoolSlots - 1;
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 3, 48.0 * 3);
  EXPECT_EQ(Wanderers().slots[kPoolSlots - 1].x, 48.0 * 3);
  EXPECT_EQ(Wanderers().evict, 0);
  ClearMonsters(g);
  EXPECT_EQ(CountLiveMonsters(g), 0);
  EXPECT_EQ(Wanderers().evict, 0);

  // Robots keep a pool of their own.
  for (int i = 0; i < kPoolSlots + 3; ++i) SpawnShootingRobot(g, 0.8, 48.0 * 5, 48.0 * 5);
  // The last three spawns evict slots 0, 1 and 2, which leaves the index at 3 and the active count
  // at the pool's size.
  EXPECT_EQ(Robots().CountActive(), kPoolSlots);
  EXPECT_EQ(Robots().evict, 3);
  EXPECT_EQ(CountLiveMonsters(g), kPoolSlots);
}

TEST_F(PoolTest, WandererRestsAfterEachTurnAndEachWalkingCycle) {
  Place(1, 14, 11);
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 5, 48.0 * 5);
  WandererSlot& s = Wanderers().slots[0];
  int turn_rests = 0, cycle_rests = 0;
  for (int t = 0; t < 3000; ++t) {
    // The state before the tick is needed twice: a counter jumping from 0 to its full value marks
    // the start of a rest, and a counter above 0 means the coming tick must not move the wanderer.
    const uint8_t pause = s.pause, turn = s.turn_cooldown;
    const double x = s.x, y = s.y;
    Tick();
    if (turn == 0 && s.turn_cooldown == 5) ++turn_rests;
    if (pause == 0 && s.pause == 10) {
      ++cycle_rests;
      // The rest falls at the end of a walking cycle, so the animation must be back at its first
      // frame.
      EXPECT_EQ(s.frame, 0);
    }
    // Resting means not moving.
    if (pause > 0 || turn > 0) {
      // Exact comparison of doubles is right here: a resting wanderer's position is not
      // recalculated, so not even a rounding error is allowed.
      EXPECT_TRUE(s.x == x && s.y == y);
    }
    ASSERT_TRUE(s.active);
    // The nearest cell is checked, which shows that the wanderer never gets more than halfway into
    // a wall.
    EXPECT_FALSE(Cell((RoundHalfEven(s.x) + 24) / 48, (RoundHalfEven(s.y) + 24) / 48).solid);
  }
  // Both kinds of rest must really occur, or the checks inside the loop would prove little.
  EXPECT_GT(turn_rests, 3);
  EXPECT_GT(cycle_rests, 3);
}

// An owner of 1 or 2 is a player and 13 stands for a monster. The corpse and the three worms are
// expected in each case; points and items depend on the owner and the mode.
TEST_F(PoolTest, BlastKillsScoreAndDropOnlyForAPlayersBomb) {
  struct Case {
    const char* what;
    bool robot;
    int owner;
    GameMode mode;
    int points;
    bool may_drop;  // Story may leave a score item
  };
  // clang-format off
  const Case cases[] = {
    {"wanderer, player, story",  false, 1,  GameMode::Story,    10, true},
    {"wanderer, monster, story", false, 13, GameMode::Story,    0,  false},
    {"robot, player, story",     true,  1,  GameMode::Story,    30, true},
    {"robot, monster, story",    true,  13, GameMode::Story,    0,  false},
    {"robot, player, training",  true,  2,  GameMode::Training, 0,  false},
  };
  // clang-format on
  Place(1, 14, 11);  // points go to a present player
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearMonsters(g);
    // Corpses, items and points are counted as totals, so particles and counters start afresh for
    // each case.
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.mission.counters = MissionCounters{};
    g.state.mode = k.mode;
    if (k.robot)
      SpawnShootingRobot(g, 0.8, 48.0 * 6, 48.0 * 6);
    else
      SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 6, 48.0 * 6);
    // Worms are compared before and after the blast, so any that are already active do not disturb
    // the count.
    const int worms = [&] {
      int n = 0;
      for (const Worm& w : g.mission.worms.slots) n += w.active ? 1 : 0;
      return n;
    }();
    HitPoolByBlast(g, k.robot ? MonsterKind::ShootingRobot : MonsterKind::Wanderer, CellScreenRect(6, 6, 8), k.owner);
    EXPECT_EQ(CountLiveMonsters(g), 0);
    EXPECT_EQ(g.mission.counters.MonsterPoints, k.points);
    // Where a drop is possible it is left to chance, so nothing can be asserted; the other cases
    // must leave no item at all.
    if (!k.may_drop) {
      EXPECT_EQ(BonusItems(), 0);
    }
    EXPECT_EQ(Count(k.robot ? ParticleKind::RobotCorpse : ParticleKind::WandererCorpse), 1);
    int after = 0;
    for (const Worm& w : g.mission.worms.slots) after += w.active ? 1 : 0;
    EXPECT_EQ(after - worms, 3);
  }
}

TEST_F(PoolTest, WandererWalksIntoABurningBlastAndDies) {
  // A corridor one cell wide: the only way on leads through the blast.
  for (int c = 1; c <= 15; ++c) {
    Wall(c, 5);
    Wall(c, 7);
  }
  // Closes the left end: from (4, 6) the wanderer can leave only to the right, towards the blast
  // two cells on.
  Wall(3, 6);
  Place(1, 14, 11);
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 4, 48.0 * 6);
  Cell(6, 6).blast = true;  // walls and bombs stop a wanderer, blasts do not
  bool crossed = false;
  for (int t = 0; t < 4000 && !crossed; ++t) {
    Tick();
    // x 288 is the left edge of column 6, so the wanderer then stands fully on the burning cell.
    crossed = Wanderers().slots[0].x >= 48.0 * 6;
  }
  EXPECT_TRUE(crossed);
  // The blast flag on the cell does not kill by itself; the death comes from this call, which hits
  // the pool with the blast's rectangle.
  HitPoolByBlast(g, MonsterKind::Wanderer, CellScreenRect(6, 6, 8), 1);
  EXPECT_EQ(Wanderers().CountActive(), 0);
}

TEST_F(PoolTest, RobotShootsOnlyAtPlayerOneInItsLine) {
  struct Case {
    const char* what;
    int p1_col, p1_row;
    int p2_col, p2_row;  // 0: absent
    bool wall;
    bool shoots;
  };
  // clang-format off
  const Case cases[] = {
    {"player 1 down the line",        9, 6,  0, 0, false, true},
    {"a wall between",                9, 6,  0, 0, true,  false},
    {"only player 2 in the line",     3, 11, 9, 6, false, false},
    {"player 1 beyond eight cells",  15, 6,  0, 0, false, false},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearMonsters(g);
    ClearArsenal(g);
    g.mission.particles = std::make_unique<CParticleEngine>();
    // Blanks the robot's row so the wall from the second case does not block the later ones.
    for (int c = 1; c <= 15; ++c) Cell(c, 6) = MapCell{};
    BuildCell(g, 7, 6);
    if (k.wall) Wall(7, 6);
    Place(1, k.p1_col, k.p1_row);
    if (k.p2_col != 0) Place(2, k.p2_col, k.p2_row);
    SpawnShootingRobot(g, 0.8, 48.0 * 4, 48.0 * 6);
    RobotSlot& s = Robots().slots[0];
    // Facing right, between decisions, ready to fire.
    s.heading = 2;
    // One pixel past the cell, x 193 instead of 192, keeps the robot off the exact cell position,
    // so the heading set above stands.
    s.x += 1;
    s.shot_cooldown = 0;
    s.turn_cooldown = 0;
    UpdateCellRects(g);
    // Runs the robots' update once and not a whole Tick, so one shot at most can appear. Player 1
    // is 5 cells away in the first case and 11 in the last, beyond the reach of eight.
    UpdateRobots(g);
    EXPECT_EQ(Count(ParticleKind::RobotFireShot), k.shoots ? 1 : 0);
    if (k.shoots) {
      EXPECT_EQ(s.shot_cooldown, 120);  // Normal reloads slowest
    }
  }
}

TEST_F(PoolTest, RobotHuntsOnlyOverShortPaths) {
  Place(1, 12, 6);
  SpawnShootingRobot(g, 0.8, 48.0 * 4, 48.0 * 6);  // eight steps away: too far
  RobotSlot& s = Robots().slots[0];
  s.heading = 0;
  Tick();
  // The robot may pick some other target of its own; it just must not be the player's cell.
  EXPECT_FALSE(s.target_column == 12 && s.target_row == 6);
  ClearMonsters(g);
  SpawnShootingRobot(g, 0.8, 48.0 * 6, 48.0 * 6);  // six steps: hunts
  Tick();
  // After the clear the new robot takes slot 0 again. From column 6 the player at column 12 lies
  // to the right, which is heading 2.
  EXPECT_EQ(Robots().slots[0].target_column, 12);
  EXPECT_EQ(Robots().slots[0].heading, 2);
}

TEST_F(PoolTest, PoolMonstersHurtByTouchAndHoldTheirCells) {
  Place(1, 6, 6);
  SpawnShootingRobot(g, 0.8, 48.0 * 6, 48.0 * 6);
  SpawnWanderer(g, 0xFFFFFFFF, 0.6, 48.0 * 3, 48.0 * 3);
  UpdateCellRects(g);
  EXPECT_TRUE(Cell(6, 6).occupied);
  EXPECT_TRUE(Cell(3, 3).occupied);
  // The robot shares the player's cell and is counted; the wanderer, three cells away in both
  // directions, is not.
  EXPECT_EQ(CountMonstersTouching(g, P(1).core_rect), 1);
}

}  // namespace
