/*
 * Runs single particle kinds through the engine in an open arena and checks their lifetimes, the
 * switches that refuse them, and what they do to cells, players and bombs. A test spawns a record,
 * often shortens a wait by writing to its fields, steps the engine with Update and reads the
 * record or the map again. Spawn returns an index into the list, or -1 when it refuses. Some kinds
 * also read mission.fx.params, which must be filled before the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "effects/fx_fixture.h"

namespace {

using K = ParticleKind;

// The alpha is the top byte of the colour, 0xfe = 254. The popup must survive tick 83 and be gone
// after tick 84, so a change to its fading in either direction fails.
TEST_F(FxTest, ScorePopupFromAlpha254LivesExactly84Ticks) {
  SpawnScorePopup(g, 100, 100, 5, true, false, 0xfeffffff);
  Update(83);
  EXPECT_EQ(Count(K::ScorePopup), 1);
  Update();
  EXPECT_EQ(Count(K::ScorePopup), 0);
}

TEST_F(FxTest, RainShowerLasts2000TicksWithNoDropOnTicks600And1500) {
  g.mission.map.rain_allowed = true;
  g.settings.rain_on = true;  // what the console's "rain" asks
  // Indexed by the shower's counter, with room for 2000 itself.
  std::vector<int> spawned(2001, 0);
  for (int tick = 0; tick < 2000; ++tick) {
    // Old drops are marked so that this tick's new ones can be told apart.
    for (Particle& p : E().list())
      if (p.kind == K::RainDrop) p.flag = 1;
    Update();
    // The last tick ends the shower and sets its counter back to 0, so drops of that tick are
    // booked under 2000 instead.
    const int counter = g.mission.fx.shower.active ? g.mission.fx.shower.counter : 2000;
    for (const Particle& p : E().list())
      if (p.kind == K::RainDrop && p.flag == 0) ++spawned[static_cast<size_t>(counter)];
  }
  EXPECT_FALSE(g.mission.fx.shower.active);
  EXPECT_EQ(g.mission.fx.shower.counter, 0);
  EXPECT_EQ(spawned[600], 0);
  EXPECT_EQ(spawned[1500], 0);
  // The range leaves out its upper end: sum(1, 600) covers 599 ticks and sum(601, 1500) covers
  // 899, which keeps the two silent ticks out of the averages.
  auto sum = [&](int from, int to) {
    int n = 0;
    for (int i = from; i < to; ++i) n += spawned[static_cast<size_t>(i)];
    return n;
  };
  // 1 in 6, then 1 in 2, then 1 in 10.
  EXPECT_NEAR(sum(1, 600), 599 / 6.0, 30);
  // About 450 drops are expected here, against 100 before and 50 after. SetUp seeds both
  // generators, so the counts repeat from run to run and the margin does not make the test flaky.
  EXPECT_NEAR(sum(601, 1500), 899 / 2.0, 60);
  EXPECT_NEAR(sum(1501, 2001), 500 / 10.0, 25);
}

TEST_F(FxTest, RainAndFogNeedBothTheSwitchAndTheMap) {
  struct Case {
    ParticleKind kind;
    bool map_allows;
    int sw;
    bool spawns;
  };
  const Case cases[] = {{K::RainDrop, true, 1, true}, {K::RainDrop, false, 1, false}, {K::RainDrop, true, 0, false},
                        {K::FogBank, true, 1, true},  {K::FogBank, false, 1, false},  {K::FogBank, true, 0, false}};
  for (const Case& c : cases) {
    // The switch and the permission are set for rain and fog together, so each row tests its own
    // kind with nothing left over from the row before.
    g.mission.map.rain_allowed = g.mission.map.fog_allowed = c.map_allows;
    g.settings.gfx_rain = g.settings.gfx_fog = c.sw;
    EXPECT_EQ(E().Spawn(g, c.kind, 0, 0) >= 0, c.spawns) << "kind " << KindNumber(c.kind);
  }
}

TEST_F(FxTest, MinimalEffectsRefuseTheExtrasButKeepCorpsesAndItems) {
  g.settings.gfx_fx_effects = false;
  for (K kind : {K::WallRubble, K::BombShrapnel, K::Smoke, K::Flame, K::CrateSplinter, K::SecondBombShrapnel})
    EXPECT_EQ(E().Spawn(g, kind, 50, 50), -1) << KindNumber(kind);
  E().PickupFlash(g, 50, 50);
  E().AwardFireworks(g, 50, 50);
  // Checked before the next loop fills the list. PickupFlash and AwardFireworks return nothing
  // that is tested, so an empty list is the sign that they were refused.
  EXPECT_EQ(E().live_count(), 0);
  for (K kind : {K::WandererCorpse, K::FirePowerBonus, K::Gibs, K::FrostChunk})
    EXPECT_GE(E().Spawn(g, kind, 50, 50), 0) << KindNumber(kind);

  g.settings.gfx_fx_effects = true;
  E().PickupFlash(g, 50, 50);
  EXPECT_EQ(Count(K::PickupRay), 11);
  EXPECT_EQ(Count(K::PickupSpark), 11);
}

TEST_F(FxTest, BloodAndChunkSwitchesRefuseTheirKinds) {
  g.settings.enable_blood = 0;
  for (K kind : {K::BloodStain, K::SlimeStain, K::SootStain, K::Gibs})
    EXPECT_EQ(E().Spawn(g, kind, 0, 0), -1) << KindNumber(kind);
  // Blood is switched on again so that the refusals that follow can be put down to the chunk
  // switch alone.
  g.settings.enable_blood = 1;
  g.settings.gfx_chunks = false;
  EXPECT_EQ(E().Spawn(g, K::WallRubble, 0, 0), -1);
  EXPECT_GE(E().Spawn(g, K::CrateSplinter, 0, 0), 0);
  // Kinds that do nothing, and numbers past the table, never enter the list.
  for (int kind : {0, 4, 12, 79, 255}) EXPECT_EQ(E().Spawn(g, static_cast<K>(kind), 0, 0), -1) << kind;
}

TEST_F(FxTest, KickedBombStopsBeforeAWallOrTheOtherPlayer) {
  struct Case {
    bool wall;  // else player 2 stands there
  };
  for (Case c : {Case{true}, Case{false}}) {
    // The framework calls SetUp once per test, so the loop repeats it to get clean cells and an
    // empty engine. It leaves bombs and players alone: the pool is reset by hand, and the wall
    // case runs first so that no player stands there yet.
    SetUp();
    g.mission.bombs = BombPool{};
    if (c.wall)
      Solid(7, 5);
    else
      PutPlayer(2, CellWorldX(7), CellWorldY(5));
    SpawnParams& sp = g.mission.fx.params;
    // Clears what an earlier spawn left in the shared parameters before the needed ones are set.
    sp = SpawnParams{};
    sp.value = 2;  // right
    sp.variant = 1;
    sp.colour = 0xffffffff;
    sp.extra1 = 1;
    sp.extra2 = 2;
    E().Spawn(g, K::SlidingBomb, CellWorldX(2), CellWorldY(5));
    Update(40);
    EXPECT_EQ(Count(K::SlidingBomb), 0) << (c.wall ? "wall" : "player");
    // The obstacle is in column 7, so the bomb starting in column 2 must come to rest in column 6,
    // where the sliding record ends and an ordinary bomb takes its place.
    EXPECT_TRUE(g.mission.map.cell(6, 5).has_bomb) << (c.wall ? "wall" : "player");
    EXPECT_FALSE(g.mission.map.cell(5, 5).has_bomb);
  }
}

TEST_F(FxTest, BossGateOpensForANearPlayerUnlessTheBossLives) {
  struct Case {
    ParticleKind kind;
    bool boss_lock;
    bool opens;
  };
  const Case cases[] = {
      {K::BossGate, false, true}, {K::BossGate, true, false}, {K::Gate, true, true}, {K::Gate, false, true}};
  for (const Case& c : cases) {
    SetUp();
    g.mission.fx.boss_lock = c.boss_lock;
    E().Spawn(g, c.kind, CellWorldX(5), CellWorldY(5));
    // Spawning the gate is what makes the cell solid; SetUp has just cleared it.
    EXPECT_TRUE(g.mission.map.cell(5, 5).solid);
    PutPlayer(1, CellWorldX(5), CellWorldY(6));
    Update(15);
    EXPECT_EQ(!g.mission.map.cell(5, 5).solid, c.opens) << KindNumber(c.kind) << " lock " << c.boss_lock;
    // Pattern 11 is the fully open gate and 0 the closed one, so 15 ticks are enough for the whole
    // opening.
    EXPECT_EQ(E().list().front().pattern, c.opens ? 11 : 0);
  }
}

TEST_F(FxTest, GateClosesAgainWhenThePlayerWalksAway) {
  E().Spawn(g, K::Gate, CellWorldX(5), CellWorldY(5));
  Player& p = PutPlayer(1, CellWorldX(5), CellWorldY(6));
  Update(15);
  ASSERT_FALSE(g.mission.map.cell(5, 5).solid);
  // Changes the position but not the player's rectangles, so the gate has to measure by the
  // position. The cell must be solid again after a single tick.
  p.y = CellWorldY(9);
  Update();
  EXPECT_TRUE(g.mission.map.cell(5, 5).solid);
}

TEST_F(FxTest, DebrisBouncesOffAWall) {
  Solid(6, 5);
  const int i = E().Spawn(g, K::CrateSplinter, CellWorldX(4), CellWorldY(5) - 24);
  ASSERT_GE(i, 0);
  Particle& p = E().list()[static_cast<size_t>(i)];
  // Replaces the velocity given at spawn with a level flight to the right. At 5 per tick, 30 ticks
  // would cover 150, while the wall begins 96 to the right of the starting x.
  p.vx = 5;
  p.vy = 0;
  bool bounced = false;
  for (int k = 0; k < 30 && !bounced; ++k) {
    Update();
    bounced = E().list().front().vx < 0;
  }
  EXPECT_TRUE(bounced);
  // It never ends up deep inside the wall.
  EXPECT_LT(E().list().front().x + 24, CellWorldX(6) + 24);
}

TEST_F(FxTest, RecordsSpawnedDuringTheWalkFirstMoveOnTheNextTick) {
  // A blood drop ending this tick leaves a stain that is not ticked yet.
  g.mission.map.rain_allowed = true;
  g.mission.fx.blood_shower = true;
  const int i = E().Spawn(g, K::RainDrop, 100, 100);
  // Leaves the drop one tick to live, so it ends inside the next Update and adds its stain to the
  // list while the walk is still going on.
  E().list()[static_cast<size_t>(i)].life = 1;
  Update();
  ASSERT_EQ(Count(K::BloodStain), 1);
  const Particle& stain = E().list().back();
  EXPECT_EQ(stain.kind, K::BloodStain);
  // The timer must still hold a full starting value, as the walk must not reach records added
  // behind it.
  EXPECT_GE(stain.timer, 1000);
  EXPECT_EQ(stain.x, 101);
}

TEST_F(FxTest, SpikesRiseBiteOncePerRiseAndWaitLongerOnNormal) {
  const int i = E().Spawn(g, K::SpikeTrap, CellWorldX(5), CellWorldY(5));
  // Skips the first wait, so the rise begins at once and ends at pattern 9 with a pause of 100.
  E().list()[static_cast<size_t>(i)].timer = 0;
  Update(10);
  EXPECT_EQ(E().list().front().pattern, 9);
  EXPECT_EQ(E().list().front().flag, 0);
  EXPECT_EQ(E().list().front().timer, 100);
  Player& p = PutPlayer(1, CellWorldX(5), CellWorldY(5));
  // The bite, the drop to pattern 0 and the countdown from 100 to 99 all happen in this one tick.
  // The player stays on the cell afterwards to show that the same rise does not hurt twice.
  Update();
  EXPECT_EQ(p.health, 2);
  EXPECT_EQ(E().list().front().pattern, 0);
  EXPECT_EQ(E().list().front().timer, 99);
  Update(50);
  EXPECT_EQ(p.health, 2);  // retracted spikes do not bite
  // Sinking ends with the long wait of the Normal difficulty.
  p.present = false;
  // Sets up the last step of sinking by hand: pattern 1, flag 0 and no time left. The next tick
  // must turn the flag to 1 and start the wait of 200.
  Particle& s = E().list().front();
  s.timer = 0;
  s.flag = 0;
  s.pattern = 1;
  Update();
  EXPECT_EQ(E().list().front().flag, 1);
  EXPECT_EQ(E().list().front().timer, 200);
}

TEST_F(FxTest, GiantRemainsEndForGoodOnlyWithABombOnTheirCentre) {
  for (bool bombed : {true, false}) {
    SetUp();
    g.mission.bombs = BombPool{};
    // Set anew in each round, because the bombed round releases the lock.
    g.mission.fx.boss_lock = true;
    g.mission.fx.params.value = 5;  // the remains' corner cell
    g.mission.fx.params.variant = 5;
    const int i = E().Spawn(g, K::GiantRemains, CellWorldX(5) - 23, CellWorldY(5) - 35);
    E().list()[static_cast<size_t>(i)].timer = 1;  // skip the long wait
    if (bombed) {
      // The corner cell is (5, 5) and the bomb goes on (6, 6), the centre of the remains. With it
      // they become a corpse and the lock is released; without it the giant rises and the lock
      // stays.
      ASSERT_NE(LayBomb(g, 1, 1, 0xffffffff, 0, false, 6, 6), kNoSlot);
    }
    Update(60);
    EXPECT_EQ(Count(K::GiantRemains), 0);
    EXPECT_EQ(Count(K::GiantCorpse), bombed ? 1 : 0);
    EXPECT_EQ(Count(K::GiantRiseBlast), bombed ? 0 : 1);
    EXPECT_EQ(g.mission.fx.boss_lock, !bombed);
    // In the bombed round this shows that the bomb was used up.
    EXPECT_FALSE(g.mission.map.cell(6, 6).has_bomb);
  }
}

}  // namespace
