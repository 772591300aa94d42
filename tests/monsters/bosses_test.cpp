// The bomber and its scorched stage, the reviving giant with its remains, and
// the spitting boss, on a hand-built arena.
#include <gtest/gtest.h>

#include "arsenal/arena_fixture.h"
#include "monsters/blast_hits.h"
#include "monsters/boss_query.h"
#include "monsters/monster_spawns.h"

namespace {

using K = MonsterKind;
using PK = ParticleKind;

// Helpers for reading the arena between ticks: the monsters of a kind, live particles, points and
// bombs by owner. Tests place the pieces, then call Tick or HitByBlast themselves, so each tick
// and each blast is under their control.
class BossTest : public ArenaTest {
 protected:
  std::vector<Monster>& List(K k) { return g.mission.monsters.list(k); }
  // Call it only while exactly one such monster exists: the check merely reports a wrong count,
  // and front() on an empty list is undefined. The reference also ends when the monster leaves its
  // list.
  Monster& Only(K k) {
    EXPECT_EQ(List(k).size(), 1u);
    return List(k).front();
  }
  int Col(const Monster& m) const { return (RoundHalfEven(m.x) + 24) / 48; }
  int Row(const Monster& m) const { return (RoundHalfEven(m.y) + 24) / 48; }
  int Particles(PK kind) const {
    int n = 0;
    for (const Particle& p : g.mission.particles->list()) n += p.kind == kind ? 1 : 0;
    return n;
  }
  int MonsterPoints() const { return g.mission.counters.MonsterPoints; }
  // A blast's hit rectangle on cell (c, r), as the blast update passes it.
  static Rect BlastRect(int c, int r) { return {48 * c, 48 * r - 4, 48 * c + 32, 48 * r + 28}; }
  // Returns a pointer into the bomb slots, or null when that owner has no active bomb. Read it
  // before further ticks change the slot.
  const Bomb* BombOf(int owner) const {
    for (const Bomb& b : g.mission.bombs.slots)
      if (b.active && b.owner == owner) return &b;
    return nullptr;
  }
};

// ---- Bomber ----

TEST_F(BossTest, BomberBombsAWallFromBesideItAndRunsFromTheBlast) {
  g.state.mode = GameMode::Survival;
  Place(1, 14, 11);  // far away: the wall is its only target
  // In the same row as the bomber, three cells to its right.
  AddDestructibleWall(g, 6, 4, 1);
  SpawnMonster(g, K::Bomber, 3, 4);
  const Bomb* laid = nullptr;
  int bomb_c = -1, bomb_r = -1;
  // Stops on the very tick the bomb appears, so its cell is read before the slot can change.
  for (int t = 0; t < 400 && laid == nullptr; ++t) {
    Tick();
    laid = BombOf(kMonsterOwner);
    if (laid != nullptr) {
      // Adding half a cell before dividing gives the nearest cell of 48 pixels: a position of 167
      // gives 191 / 48 = 3, while 168 gives 192 / 48 = 4.
      bomb_c = (RoundHalfEven(laid->x) + 24) / 48;
      bomb_r = (RoundHalfEven(laid->y) + 24) / 48;
    }
  }
  ASSERT_NE(laid, nullptr) << "no bomb within 400 ticks";
  EXPECT_EQ(Manhattan(bomb_c, bomb_r, 6, 4), 1);  // right beside the wall
  EXPECT_EQ(laid->power, 3);
  // It leaves the cross before the blast and the wall goes without score.
  for (int t = 0; t < 600 && Cell(6, 4).destructible; ++t) Tick();
  EXPECT_FALSE(Cell(6, 4).destructible);
  EXPECT_EQ(g.mission.counters.WallPoints, 0);
  // A hit would have moved the bomber to the scorched list, so both lists are checked to show that
  // it escaped.
  ASSERT_EQ(List(K::Bomber).size(), 1u) << "it stayed in its own blast";
  EXPECT_TRUE(g.mission.monsters.scorched().empty());
}

TEST_F(BossTest, BomberGoesInLineWithANearPlayerAndBombs) {
  Place(1, 8, 8);
  SpawnMonster(g, K::Bomber, 4, 5);  // 7 cells away by Manhattan: out of reach
  Tick();
  EXPECT_EQ(Only(K::Bomber).target_mode, 0);
  ClearMonsters(g);
  SpawnMonster(g, K::Bomber, 6, 6);  // 4 cells away: its target
  const Bomb* laid = nullptr;
  for (int t = 0; t < 300 && laid == nullptr; ++t) {
    Tick();
    laid = BombOf(kMonsterOwner);
  }
  ASSERT_NE(laid, nullptr);
  // Mode 0 was seen with the player out of reach; 2 goes with hunting a player.
  EXPECT_EQ(Only(K::Bomber).target_mode, 2);
  const int c = (RoundHalfEven(laid->x) + 24) / 48, r = (RoundHalfEven(laid->y) + 24) / 48;
  // The bomb must share a column or a row with the player and lie within 3 cells, the bomb power a
  // new bomber showed in the wall case, for its blast to reach.
  EXPECT_TRUE(c == 8 || r == 8) << "bomb at " << c << "," << r;
  EXPECT_LE(Manhattan(c, r, 8, 8), 3);
}

TEST_F(BossTest, BomberEatsFireAndBombItemsPlayersLeave) {
  SpawnMonster(g, K::Bomber, 5, 5);
  Place(1, 14, 11);
  // With its four neighbours walled the bomber cannot leave cell (5, 5), where the items are put.
  Wall(4, 5), Wall(6, 5), Wall(5, 4), Wall(5, 6);  // keep it on its cell
  for (PK kind : {PK::FirePowerBonus, PK::FirePowerBonus, PK::ExtraBombBonus, PK::SpeedBonus})
    ASSERT_GE(g.mission.particles->Spawn(g, kind, CellWorldX(5), CellWorldY(5)), 0);
  Tick();
  const Monster& m = Only(K::Bomber);
  // Two fire items raise the starting power of 3 to 5, and all items it wants are taken within
  // this one tick.
  EXPECT_EQ(m.bomb_power, 5);
  EXPECT_EQ(m.bomb_count, 4);
  EXPECT_EQ(Particles(PK::FirePowerBonus) + Particles(PK::ExtraBombBonus), 0);
  EXPECT_EQ(Particles(PK::SpeedBonus), 1);  // not its food
}

TEST_F(BossTest, BlastScorchesTheBomberAndTheSecondStageIsBrieflyImmune) {
  g.state.mode = GameMode::Survival;
  Place(1, 14, 11);  // points count only while the pilot is there
  SpawnMonster(g, K::Bomber, 5, 5);
  // Both stages are hit under the kind Bomber. The first hit does not kill: it moves the monster
  // to the scorched list on the same cell.
  HitByBlast(g, K::Bomber, BlastRect(5, 5), true);
  EXPECT_TRUE(List(K::Bomber).empty());
  ASSERT_EQ(g.mission.monsters.scorched().size(), 1u);
  EXPECT_EQ(MonsterPoints(), 0);  // the first stage never scores
  const Monster& s = g.mission.monsters.scorched().front();
  EXPECT_EQ(s.column, 5);
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.immune, 100);
  // The same blast burns on: nothing happens until the immunity runs out.
  Wall(4, 5), Wall(6, 5), Wall(5, 4), Wall(5, 6);
  // The walls keep it under the blast. 99 ticks bring the immunity from 100 down to 1, so each hit
  // in this loop is ignored; the next tick ends it and the following hit kills.
  for (int t = 0; t < 99; ++t) {
    Tick();
    HitByBlast(g, K::Bomber, BlastRect(5, 5), true);
  }
  ASSERT_EQ(g.mission.monsters.scorched().size(), 1u);
  Tick();
  HitByBlast(g, K::Bomber, BlastRect(5, 5), false);
  EXPECT_TRUE(g.mission.monsters.scorched().empty());
  EXPECT_EQ(MonsterPoints(), 0);  // a monster's bomb scores nothing
  EXPECT_EQ(Particles(PK::BomberCorpse), 1);
  SpawnMonster(g, K::Bomber, 5, 5);
  HitByBlast(g, K::Bomber, BlastRect(5, 5), true);
  // Skips the 100 ticks of waiting so that the next hit counts at once.
  g.mission.monsters.scorched().front().immune = 0;
  HitByBlast(g, K::Bomber, BlastRect(5, 5), true);
  // Adding pending and booked points gives the same sum wherever the points are at this moment.
  // The 100 come from the second stage alone.
  EXPECT_EQ(g.mission.score.PendingPoints + g.mission.score.Score, 100);
}

TEST_F(BossTest, BothStagesHoldTheirCellsAndHurtByTouch) {
  SpawnMonster(g, K::Bomber, 4, 4);
  // Scorch the first bomber before the second is spawned, so that one monster of each stage stands
  // on the field.
  HitByBlast(g, K::Bomber, BlastRect(4, 4), false);
  SpawnMonster(g, K::Bomber, 9, 9);
  MarkOccupiedCells(g);
  EXPECT_TRUE(Cell(4, 4).occupied);
  EXPECT_TRUE(Cell(9, 9).occupied);
  EXPECT_EQ(CountMonstersTouching(g, BlastRect(4, 4)), 1);
  EXPECT_EQ(CountMonstersTouching(g, BlastRect(9, 9)), 1);
}

// ---- Reviving giant ----

TEST_F(BossTest, GiantNeedsThreeCountedBlastsAndFrostDoesNotShatterIt) {
  // Walled in round its 3 x 3 body, so the blasts below keep touching it.
  for (int k = 5; k <= 7; ++k) Wall(4, k), Wall(8, k), Wall(k, 4), Wall(k, 8);
  Place(1, 14, 11);
  // The spawn cell is the top left corner of the body, which covers cells 5 to 7 both ways with
  // its centre at (6, 6).
  SpawnMonster(g, K::RevivingGiant, 5, 5);
  EXPECT_TRUE(g.mission.fx.boss_lock);
  g.state.freeze_timer = 500;  // no shortcut for this kind
  HitByBlast(g, K::RevivingGiant, BlastRect(6, 6), true);
  EXPECT_EQ(Only(K::RevivingGiant).health, 2);
  g.state.freeze_timer = 0;
  // The first hit started a cooldown of 50 ticks. After 49 it is still running, so none of these
  // blasts takes health.
  for (int t = 0; t < 49; ++t) {
    Tick();
    HitByBlast(g, K::RevivingGiant, BlastRect(6, 6), true);
  }
  EXPECT_EQ(Only(K::RevivingGiant).health, 2);  // one long blast counts once per 50 ticks
  // Ends the cooldown by hand. The blasts that follow strike other cells of the body, as a hit on
  // any part takes health.
  Only(K::RevivingGiant).hit_cooldown = 0;
  HitByBlast(g, K::RevivingGiant, BlastRect(7, 7), true);
  Only(K::RevivingGiant).hit_cooldown = 0;
  // A copy, not a reference: the next blast removes the giant, but its cell is still needed below.
  const Monster giant = Only(K::RevivingGiant);
  HitByBlast(g, K::RevivingGiant, BlastRect(5, 7), true);
  EXPECT_TRUE(List(K::RevivingGiant).empty());
  EXPECT_EQ(MonsterPoints(), 0);  // it gives no score itself
  EXPECT_EQ(Particles(PK::GiantLegs), 6);
  EXPECT_EQ(Particles(PK::GiantParts), 9);
  const Particle* remains = nullptr;
  for (const Particle& p : g.mission.particles->list())
    if (p.kind == PK::GiantRemains) remains = &p;
  ASSERT_NE(remains, nullptr);
  // The remains carry the giant's corner cell, the place where it rises again.
  EXPECT_EQ(remains->aux1, giant.column);
  EXPECT_EQ(remains->aux2, giant.row);
}

TEST_F(BossTest, GiantRemainsRiseAgainUnlessABombLiesOnTheirCentre) {
  g.state.mode = GameMode::Survival;
  Place(1, 14, 11);
  for (bool bombed : {false, true}) {
    SCOPED_TRACE(bombed ? "bombed" : "left alone");
    ClearMonsters(g);
    // A new particle engine for each pass, so that remains and debris of the previous one are not
    // counted.
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.mission.score = {};
    SpawnMonster(g, K::RevivingGiant, 4, 4);
    for (int k = 0; k < 3; ++k) {
      Only(K::RevivingGiant).hit_cooldown = 0;
      HitByBlast(g, K::RevivingGiant, BlastRect(5, 5), true);
    }
    ASSERT_TRUE(List(K::RevivingGiant).empty());
    if (bombed) LayBomb(g, 1, 1, 0xffffffff, 0, true, 5, 5);  // remote: it waits for the remains
    // Ends when the giant rises, when the remains are gone, or after 900 ticks at the latest.
    for (int t = 0; t < 900 && List(K::RevivingGiant).empty() && Particles(PK::GiantRemains) > 0; ++t) Tick();
    EXPECT_EQ(Particles(PK::GiantRemains), 0);
    if (bombed) {
      EXPECT_TRUE(List(K::RevivingGiant).empty());
      // The lock is set by spawning the giant and opens only once its remains are destroyed; that
      // is also when the 5000 points are given, not at the third blast.
      EXPECT_FALSE(g.mission.fx.boss_lock);
      EXPECT_EQ(g.mission.score.PendingPoints + g.mission.score.Score, 5000);
    } else {
      const Monster& risen = Only(K::RevivingGiant);
      EXPECT_EQ(risen.column, 4);
      EXPECT_EQ(risen.row, 4);
      EXPECT_EQ(risen.health, 3);
      EXPECT_TRUE(g.mission.fx.boss_lock);
    }
  }
}

TEST_F(BossTest, GiantGlowsUpAndBackWhileStanding) {
  Place(1, 14, 11);
  SpawnMonster(g, K::RevivingGiant, 5, 5);
  // Find the first glow and follow it through.
  int t = 0;
  // The glow is this monster's Attacking mode; it begins at a time the test cannot know, hence the
  // search.
  while (t < 4000 && Only(K::RevivingGiant).mode != HunterMode::Attacking) {
    Tick();
    ++t;
  }
  ASSERT_LT(t, 4000);
  const float x = Only(K::RevivingGiant).x, y = Only(K::RevivingGiant).y;
  int peak = 0, glow_particles_before = Particles(PK::GiantGlow);
  std::vector<int> frames;
  while (Only(K::RevivingGiant).mode == HunterMode::Attacking) {
    // Recorded before each tick, so the first entry is the frame the glow starts with. The giant
    // has to stand still until it ends.
    frames.push_back(Only(K::RevivingGiant).frame);
    peak = std::max(peak, static_cast<int>(Only(K::RevivingGiant).frame));
    EXPECT_EQ(Only(K::RevivingGiant).x, x);
    EXPECT_EQ(Only(K::RevivingGiant).y, y);
    Tick();
  }
  EXPECT_EQ(peak, 10);
  EXPECT_EQ(frames.front(), 0);
  EXPECT_EQ(Only(K::RevivingGiant).frame, 0);
  // The count before was taken with the glow already begun, so the single new particle appears
  // during it and is still alive at its end.
  EXPECT_EQ(Particles(PK::GiantGlow), glow_particles_before + 1);
}

// ---- Spitting boss ----

TEST_F(BossTest, BossHealthByDifficultyAndItNeverMoves) {
  Place(1, 14, 11);
  for (int d = 0; d < 3; ++d) {
    ClearMonsters(g);
    g.state.difficulty = static_cast<Difficulty>(d);
    SpawnMonster(g, K::SpittingBoss, 3, 3);
    // Gives 5, 7 and 9 health for the three difficulties. The last boss stays on the field for the
    // checks after the loop.
    EXPECT_EQ(Only(K::SpittingBoss).health, 5 + 2 * d);
  }
  EXPECT_TRUE(SpittingBossAlive(g));
  bool spat = false;
  for (int t = 0; t < 3000; ++t) {
    Tick();
    spat = spat || Only(K::SpittingBoss).mode == HunterMode::Attacking;
  }
  EXPECT_TRUE(spat);
  // Still at its spawn cell after 3000 ticks: 3 * 48 = 144.
  EXPECT_EQ(Only(K::SpittingBoss).x, 144);
  EXPECT_EQ(Only(K::SpittingBoss).y, 144);
  MarkOccupiedCells(g);
  // Unlike both bomber stages, the boss does not mark its cell as occupied.
  EXPECT_FALSE(Cell(3, 3).occupied);
}

TEST_F(BossTest, BossDiesAfterItsHitsAndItsDeathOpensTheBannerTrigger) {
  struct Case {
    bool by_player;
    int points;
  };
  for (const Case& c : {Case{true, 1000}, Case{false, 0}}) {
    SCOPED_TRACE(c.by_player);
    Place(1, 14, 11);  // points count only while the pilot is there
    ClearMonsters(g);
    // Emptied so that the one trigger found later must come from this boss's death.
    g.mission.map.triggers.clear();
    g.mission.score = {};
    g.state.mode = GameMode::Survival;
    g.state.difficulty = Difficulty::Normal;
    SpawnMonster(g, K::SpittingBoss, 3, 3);
    // Normal gives 5 health, so five counted hits are needed. Each round fires two blasts of which
    // one counts, and the cooldown is then cleared for the next round.
    for (int hit = 0; hit < 5; ++hit) {
      ASSERT_TRUE(SpittingBossAlive(g));
      HitByBlast(g, K::SpittingBoss, BlastRect(4, 4), c.by_player);
      HitByBlast(g, K::SpittingBoss, BlastRect(5, 5), c.by_player);  // within the cooldown: not counted
      // After the fifth hit the list is empty, and Only must not be called on it.
      if (!List(K::SpittingBoss).empty()) Only(K::SpittingBoss).hit_cooldown = 0;
    }
    EXPECT_FALSE(SpittingBossAlive(g));
    EXPECT_EQ(g.mission.score.PendingPoints + g.mission.score.Score, c.points);
    // The trigger appears whoever laid the bomb; only the points depend on that.
    ASSERT_EQ(g.mission.map.triggers.size(), 1u);
    EXPECT_EQ(g.mission.map.triggers[0].text, "show_banner [15:3]");
    EXPECT_EQ(g.mission.map.triggers[0].width, 800);
    EXPECT_EQ(Particles(PK::SpittingBossCorpse), 1);
    // Removes the corpse, so the next pass again counts exactly one.
    g.mission.particles = std::make_unique<CParticleEngine>();
  }
  // Frozen on Nightmare: one blast is enough.
  g.state.difficulty = Difficulty::Nightmare;
  SpawnMonster(g, K::SpittingBoss, 3, 3);
  // Freezing makes a single blast fatal for this boss whatever its health, whereas the giant above
  // loses just one point while frozen.
  g.state.freeze_timer = 500;
  HitByBlast(g, K::SpittingBoss, BlastRect(4, 4), true);
  EXPECT_FALSE(SpittingBossAlive(g));
}

}  // namespace
