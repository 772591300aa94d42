// SpitProjectile, flame jets, the fire ray's beam and mines: how far they fly, whom they
// hurt or slow, how long they last and what ends them.
#include <gtest/gtest.h>

#include "arsenal/arena_fixture.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"

namespace {

class AttackTest : public ArenaTest {
 protected:
  MonsterAttacks& A() { return g.mission.attacks; }
};

TEST_F(AttackTest, SpitFliesItsCourseAndEnds) {
  struct Case {
    const char* what;
    SpitVariant variant;
    int heading;
    float dx, dy;  // per tick
    int lives;     // ticks in open air; 0: until a wall
  };
  // clang-format off
  const Case cases[] = {
    {"saliva up",      SpitVariant::Saliva, static_cast<int>(Direction::Up),    0,    -3.6f, 41},
    {"saliva down",    SpitVariant::Saliva, static_cast<int>(Direction::Down),  0,     3.6f, 41},
    {"saliva right",   SpitVariant::Saliva, static_cast<int>(Direction::Right), 4,     0.4f, 41},
    {"ember left",     SpitVariant::Ember,  static_cast<int>(Direction::Left), -4,     0,    0},
    {"boss spit, 90",  SpitVariant::BossSpit, 90,                               0,    -4,    0},
    {"boss spit, 180", SpitVariant::BossSpit, 180,                             -4,     0,    0},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    A().spits.clear();
    // From the middle of the open floor, far from every wall.
    LaunchSpit(g, k.heading, static_cast<int>(k.variant), 48.0 * 6, 48.0 * 8);
    ASSERT_EQ(A().spits.size(), 1u);
    const SpitProjectile start = A().spits[0];
    UpdateSpits(g);
    ASSERT_EQ(A().spits.size(), 1u);
    EXPECT_NEAR(A().spits[0].x - start.x, k.dx, 1e-4);
    EXPECT_NEAR(A().spits[0].y - start.y, k.dy, 1e-4);
    int ticks = 1;
    while (!A().spits.empty() && ticks < 500) {
      UpdateSpits(g);
      ++ticks;
    }
    if (k.lives > 0) {
      EXPECT_EQ(ticks, k.lives);
    } else {
      EXPECT_GT(ticks, 41);  // no age limit: the ring of walls ends it
      EXPECT_LT(ticks, 120);
    }
  }
}

TEST_F(AttackTest, SpitSlowsEveryoneItHitsAndOnlyEmberAndBossSpitHurt) {
  struct Case {
    SpitVariant variant;
    int health_lost;
  };
  const Case cases[] = {{SpitVariant::Saliva, 0}, {SpitVariant::Ember, 1}, {SpitVariant::BossSpit, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.variant));
    A().spits.clear();
    Place(1, 8, 5);
    P(1).invulnerable = 0;
    P(1).slow_timer = 0;
    const int health = P(1).health;
    const int heading = k.variant == SpitVariant::BossSpit ? 90 : static_cast<int>(Direction::Up);
    const double x = k.variant == SpitVariant::BossSpit ? 48.0 * 8 + 5 : 48.0 * 8;
    LaunchSpit(g, heading, static_cast<int>(k.variant), 48.0 * 8, x);
    for (int t = 0; t < 41 && !A().spits.empty(); ++t) UpdateSpits(g);
    EXPECT_TRUE(A().spits.empty());
    EXPECT_EQ(P(1).slow_timer, 150);
    EXPECT_FLOAT_EQ(P(1).slow_factor, 1.0f);
    EXPECT_EQ(health - P(1).health, k.health_lost);
  }
}

TEST_F(AttackTest, FlameJetBurnsEachPlayerOnceAndSetsOffBombs) {
  Place(1, 6, 6);
  Place(2, 7, 6);
  const int h1 = P(1).health, h2 = P(2).health;
  LayBomb(g, 1, 1, 0xffffffff, 0, false, 8, 6);
  CastFlame(g, static_cast<int>(Direction::Right), 48.0 * 6, 48.0 * 5);
  UpdateFlames(g);
  // Both on the first tick, and the bomb in its reach goes off.
  EXPECT_EQ(h1 - P(1).health, 1);
  EXPECT_EQ(h2 - P(2).health, 1);
  EXPECT_FALSE(Cell(8, 6).has_bomb);
  P(1).invulnerable = P(2).invulnerable = 0;
  int ticks = 1;
  while (!A().flames.empty() && ticks < 100) {
    UpdateFlames(g);
    ++ticks;
  }
  EXPECT_EQ(h1 - P(1).health, 1);  // never again
  EXPECT_EQ(ticks, 48);
}

TEST_F(AttackTest, RayBeamFadesAfterFiftyOneTicks) {
  AddRayEffect(g, 4, 4, 5, static_cast<int>(Direction::Right));
  AddRayEffect(g, 4, 4, 0, static_cast<int>(Direction::Right));  // nothing to draw
  ASSERT_EQ(A().rays.size(), 1u);
  int ticks = 0;
  while (!A().rays.empty() && ticks < 100) {
    UpdateRayEffects(g);
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);
}

TEST_F(AttackTest, MineGoesOffUnderAPlayerOrInABlast) {
  struct Case {
    const char* what;
    bool player_steps_on, blast;
    int health_lost;
  };
  const Case cases[] = {{"player", true, false, 1}, {"blast", false, true, 0}, {"nothing", false, false, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    A().mines.clear();
    Place(1, 12, 10);
    P(1).invulnerable = 0;
    const int health = P(1).health;
    LayMine(g, static_cast<int>(Direction::Down), 5, 5, 48.0 * 5, 48.0 * 5);
    ASSERT_TRUE(Cell(5, 5).object_mark);
    if (k.player_steps_on) {
      P(1).x = 48.0 * 5;
      P(1).y = 48.0 * 5 + 27;
      UpdatePlayerRects(g, 1);
    }
    UpdateMines(g);
    if (k.blast) HitMinesByBlast(g, CellScreenRect(5, 6, 8));
    const bool gone = k.player_steps_on || k.blast;
    EXPECT_EQ(A().mines.empty(), gone);
    EXPECT_EQ(Cell(5, 5).object_mark, !gone);  // a freed cell takes a new mine
    EXPECT_EQ(health - P(1).health, k.health_lost);
  }
}

TEST_F(AttackTest, HuntersLeaveTheirAttacksInTheLists) {
  // A mine layer lays where it stands; a blast on the mine frees the cell again.
  Place(1, 14, 11);
  SpawnMonster(g, MonsterKind::MineLayer, 4, 6);
  for (int t = 0; t < 3000 && A().mines.empty(); ++t) Tick();
  ASSERT_EQ(A().mines.size(), 1u);
  const Mine m = A().mines[0];
  EXPECT_TRUE(Cell(m.column, m.row).object_mark);
  ClearMonsters(g);
  EXPECT_TRUE(A().mines.empty());
}

}  // namespace
