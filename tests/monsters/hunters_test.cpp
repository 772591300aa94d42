// The hunters on a hand-built arena: spawning by kind and difficulty, the walk
// and the decisions, blasts, deaths, drops, touch and the cells they hold.
#include <gtest/gtest.h>

#include "arsenal/arena_fixture.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"

namespace {

using K = MonsterKind;

// Short ways to reach a kind's list and to turn pixel positions into cells. Cells are 48 pixels
// wide, so the pixel values expected below are cell numbers times 48: column 4 is x 192.
class HunterTest : public ArenaTest {
 protected:
  std::vector<Monster>& List(K k) { return g.mission.monsters.list(k); }
  // The reference points into the kind's vector, so take it after the last spawn of that kind:
  // growing the vector can move its elements.
  Monster& Only(K k) {
    EXPECT_EQ(List(k).size(), 1u);
    return List(k).front();
  }
  // Rounds to the nearest cell by adding half a cell before the division: x 245 gives 269 / 48 =
  // 5, and from x 264 on the result is 6.
  int Col(const Monster& m) const { return (RoundHalfEven(m.x) + 24) / 48; }
  int Row(const Monster& m) const { return (RoundHalfEven(m.y) + 24) / 48; }
  // Bonus items live in the particle list beside smoke and corpses, so they are picked out by
  // kind.
  int BonusItems() const {
    int n = 0;
    for (const Particle& p : g.mission.particles->list()) n += IsBonusKind(p.kind) ? 1 : 0;
    return n;
  }
  // A blast's hit rectangle on cell (c, r), as the blast update passes it.
  static Rect BlastRect(int c, int r) { return {48 * c, 48 * r - 4, 48 * c + 32, 48 * r + 28}; }
};

// The difficulty's number is the index into speed and health, so both arrays must keep the order
// of the enum.
TEST_F(HunterTest, SpeedAndHealthFollowKindAndDifficulty) {
  struct Case {
    K kind;
    int variant;
    float speed[3];
    int health[3];
  };
  // clang-format off
  const Case cases[] = {
    {K::SalivaSpitter, 1, {0.4f, 0.8f / 1.5f, 0.8f},   {1, 1, 1}},
    {K::EmberSpitter,  2, {0.4f, 0.8f / 1.5f, 0.8f},   {1, 1, 1}},
    {K::FireRayHunter, 0, {0.6f, 0.75f, 1.5f},         {1, 1, 1}},
    {K::Hunter,        1, {0.75f, 1.25f, 1.5f},        {1, 1, 1}},
    {K::Hunter,        2, {0.75f, 1.25f, 2.0f},        {1, 1, 1}},
    {K::Broodling,     0, {0.5f, 1.0f / 1.5f, 1.0f},   {1, 1, 1}},
    {K::ToughHunter,   0, {0.5f, 1.0f / 1.5f, 1.0f},   {3, 3, 3}},
    {K::MineLayer,     0, {1.0f / 1.5f, 0.8f, 1.0f},   {1, 1, 1}},
    {K::FlameCaster,   0, {0.8f / 1.5f, 0.64f, 0.8f},  {1, 1, 1}},
  };
  // clang-format on
  for (const Case& k : cases)
    for (int d = 0; d < 3; ++d) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(k.kind) << " variant " << k.variant << " difficulty " << d);
      // Only() expects a single monster in the list, so the one from the previous round has to go
      // first.
      ClearMonsters(g);
      g.state.difficulty = static_cast<Difficulty>(d);
      SpawnMonster(g, k.kind, 4, 4, k.variant);
      // An EmberSpitter is kept in the SalivaSpitter list, which the two kinds share.
      const Monster& m = Only(k.kind == K::EmberSpitter ? K::SalivaSpitter : k.kind);
      EXPECT_FLOAT_EQ(m.speed, k.speed[d]);
      EXPECT_EQ(m.health, k.health[d]);
      EXPECT_EQ(m.waypoint, -1);
      EXPECT_EQ(m.x, 192);
      EXPECT_EQ(m.y, 192);
    }
  // A kind keeps the speed it was spawned with.
  ClearMonsters(g);
  g.state.difficulty = Difficulty::Hard;
  SpawnMonster(g, K::FlameCaster, 4, 4);
  Monster& m = Only(K::FlameCaster);
  // A FlameCaster spawned on Nightmare would get 0.8; this one, spawned on Hard, must still have
  // 0.64 after a tick.
  g.state.difficulty = Difficulty::Nightmare;
  Tick();
  EXPECT_FLOAT_EQ(m.speed, 0.64f);
}

TEST_F(HunterTest, HunterWalksTheShortestPathAndTouchCostsALife) {
  // A wall between them: the way round above is shorter than below.
  for (int r = 3; r <= 9; ++r) Wall(6, r);
  Place(1, 3, 6);
  // With two lives, one touch costs a life and leaves the player one; the drop from 2 also ends
  // the loop.
  P(1).lives = 2;
  SpawnMonster(g, K::ToughHunter, 9, 6);
  std::vector<std::pair<int, int>> cells;
  for (int t = 0; t < 2000 && P(1).lives == 2; ++t) {
    Tick();
    if (List(K::ToughHunter).empty()) break;
    const Monster& m = Only(K::ToughHunter);
    // A cell is stored when it differs from the last one, so the list holds the route and not one
    // entry per tick.
    if (cells.empty() || cells.back() != std::make_pair(Col(m), Row(m))) cells.emplace_back(Col(m), Row(m));
  }
  EXPECT_EQ(P(1).lives, 1);  // touched once: all health, one life
  // Up to row 2 round the wall's top and down to the player: no detour.
  ASSERT_GE(cells.size(), 2u);
  for (const auto& [c, r] : cells) EXPECT_GE(r, 2);
  // Over row 2 the route is 4 steps up, 6 across and 4 down, which is 15 cells with both ends. The
  // touch comes before the monster counts as being in the player's cell, which leaves 14.
  EXPECT_LE(cells.size(), 14u);
}

// Player and monster share a cell from the start, so without the freeze this would be a touch. The
// timer of 1000 outlasts the five ticks.
TEST_F(HunterTest, NoTouchWhileFrozen) {
  Place(1, 4, 6);
  SpawnMonster(g, K::ToughHunter, 4, 6);
  g.state.freeze_timer = 1000;
  const int health = P(1).health;
  Tick(5);
  EXPECT_EQ(P(1).health, health);
  const Monster& m = Only(K::ToughHunter);
  EXPECT_EQ(m.x, 192);  // frozen monsters do not move
}

TEST_F(HunterTest, FleesABombToASafeCell) {
  g.state.difficulty = Difficulty::Nightmare;
  SpawnMonster(g, K::ToughHunter, 8, 6);
  Place(1, 14, 11);  // too far to hunt
  Tick();
  LayBomb(g, 1, 3, 0xffffffff, 0, false, 8, 6);
  ASSERT_TRUE(Cell(8, 6).danger);
  // Ends when the monster stands exactly on a cell out of danger, or when the bomb is gone. The
  // multiple-of-48 test keeps a monster that is still sliding between two cells from counting as
  // arrived.
  for (int t = 0; t < 400 && Cell(8, 6).has_bomb; ++t) {
    Tick();
    const Monster& m = Only(K::ToughHunter);
    if (!Cell(Col(m), Row(m)).danger && RoundHalfEven(m.x) % 48 == 0 && RoundHalfEven(m.y) % 48 == 0) break;
  }
  const Monster& m = Only(K::ToughHunter);
  EXPECT_FALSE(Cell(Col(m), Row(m)).danger);
  // The cross runs along the bomb's row and column, so its direct neighbours are in danger and the
  // nearest free cells are diagonal, such as (9, 7): 1 + 1 = 2.
  EXPECT_EQ(Manhattan(Col(m), Row(m), 8, 6), 2);  // the nearest corner off the cross
}

TEST_F(HunterTest, FreezeShowsTheFrostBurstOnItsFirstTickOnly) {
  Place(1, 14, 11);
  SpawnMonster(g, K::ToughHunter, 3, 3);
  SpawnMonster(g, K::Hunter, 5, 3, 1);
  SpawnMonster(g, K::MineLayer, 7, 3);
  const auto smoke = [&] {
    int n = 0;
    for (const Particle& p : g.mission.particles->list()) n += p.kind == ParticleKind::Smoke ? 1 : 0;
    return n;
  };
  g.state.freeze_timer = 1000;
  Tick();
  EXPECT_EQ(smoke(), 12);  // four puffs each
  Tick(3);
  // A burst repeated on a later frozen tick would add twelve more. This is an upper bound, which
  // leaves room for puffs that have expired by then.
  EXPECT_LE(smoke(), 12);
}

TEST_F(HunterTest, BlastOnAFrozenToughHunterKillsAtOnceAndCooldownCountsOnce) {
  SpawnMonster(g, K::ToughHunter, 5, 5);
  HitByBlast(g, K::ToughHunter, BlastRect(5, 5), true);
  EXPECT_EQ(Only(K::ToughHunter).health, 2);
  // The first blast took health from 3 to 2 and started the cooldown. These 49 blasts, one a tick,
  // fall inside it and must not count.
  for (int t = 0; t < 49; ++t) {
    Tick();
    HitByBlast(g, K::ToughHunter, BlastRect(5, 5), true);
  }
  EXPECT_EQ(Only(K::ToughHunter).health, 2);  // one counted hit within the cooldown
  g.state.freeze_timer = 500;
  // Two health are left, yet a single blast has to be enough while the freeze timer runs.
  HitByBlast(g, K::ToughHunter, BlastRect(5, 5), true);
  EXPECT_TRUE(List(K::ToughHunter).empty());
  bool corpse = false;
  for (const Particle& p : g.mission.particles->list()) corpse = corpse || p.kind == ParticleKind::ToughHunterCorpse;
  EXPECT_TRUE(corpse);
  // A blast that misses the hit rectangle does nothing.
  SpawnMonster(g, K::Hunter, 5, 5, 1);
  // Cell (7, 5) starts at x 336, two columns to the right of the Hunter at x 240, so the
  // rectangles do not meet.
  HitByBlast(g, K::Hunter, BlastRect(7, 5), true);
  EXPECT_EQ(List(K::Hunter).size(), 1u);
}

// Drops are random, so a case gives a range for 100 kills: 35 to 65 allows for about one in two,
// while 0 to 0 and 100 to 100 leave nothing to chance.
TEST_F(HunterTest, DropsByMode) {
  struct Case {
    GameMode mode;
    K kind;
    int variant;
    int min_items, max_items;  // of 100 kills
  };
  const Case cases[] = {
      {GameMode::Training, K::ToughHunter, 0, 0, 0},    {GameMode::Survival, K::SalivaSpitter, 1, 35, 65},
      {GameMode::Survival, K::EmberSpitter, 2, 35, 65}, {GameMode::Survival, K::FireRayHunter, 0, 100, 100},
      {GameMode::Survival, K::Broodling, 0, 0, 0},      {GameMode::Story, K::Hunter, 1, 20, 80},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(k.kind) << " in mode " << static_cast<int>(k.mode));
    // A new particle engine drops the items of the previous case, which would otherwise be counted
    // again.
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.state.mode = k.mode;
    for (int i = 0; i < 100; ++i) {
      // The kills spread over columns 1 to 15 and rows 1 to 7: i = 99 gives column 10, row 7. No
      // tick runs before the blast, so the monster is still on the cell that is hit.
      SpawnMonster(g, k.kind, 1 + i % 15, 1 + (i / 15) % 11, k.variant);
      g.state.freeze_timer = 1;  // ToughHunter dies in one blast
      HitByBlast(g, k.kind, BlastRect(1 + i % 15, 1 + (i / 15) % 11), false);
    }
    g.state.freeze_timer = 0;
    // If one of the hundred had survived, the item counts below would be measured on fewer kills.
    EXPECT_EQ(CountLiveMonsters(g), 0);
    EXPECT_GE(BonusItems(), k.min_items);
    EXPECT_LE(BonusItems(), k.max_items);
  }
}

TEST_F(HunterTest, BoxedInSlidesToItsCornerAndStands) {
  SpawnMonster(g, K::ToughHunter, 5, 5);
  Monster& m = Only(K::ToughHunter);
  m.x = 245;  // between (5, 5) and (6, 5)
  Wall(4, 5);
  Wall(6, 5);
  Wall(5, 4);
  Wall(5, 6);
  // At this difficulty a ToughHunter walks 0.5 pixels a tick, so the 5 pixels from 245 back to 240
  // take exactly these ten ticks.
  Tick(10);
  EXPECT_EQ(m.x, 240);
  EXPECT_EQ(m.y, 240);
  EXPECT_EQ(m.direction, Direction::None);
  EXPECT_TRUE(m.idle);
}

TEST_F(HunterTest, TurnsBackTheTickABombIsLaidAhead) {
  Place(1, 14, 11);
  SpawnMonster(g, K::ToughHunter, 5, 8);
  Monster& m = Only(K::ToughHunter);
  // Row 8 begins at y 384 and row 7 at 336, so the monster has just left (5, 8) and is heading for
  // (5, 7), where the bomb will lie.
  m.y = 380;  // walking up between rows 7 and 8
  m.direction = Direction::Up;
  Tick();
  EXPECT_EQ(m.direction, Direction::Up);
  LayBomb(g, 1, 1, 0xffffffff, 0, false, 5, 7);
  // A single tick: the turn must not wait until the monster reaches the next cell.
  Tick();
  EXPECT_EQ(m.direction, Direction::Down);
}

TEST_F(HunterTest, BothPlayersEquallyNearPlayerOneIsHunted) {
  Place(1, 3, 6);
  Place(2, 9, 6);
  g.state.difficulty = Difficulty::Nightmare;
  SpawnMonster(g, K::ToughHunter, 6, 6);
  Tick();
  const Monster& m = Only(K::ToughHunter);
  // The players are both three cells away, at columns 3 and 9, so the tie alone decides the
  // target.
  EXPECT_EQ(m.target_column, 3);
  EXPECT_EQ(m.direction, Direction::Left);
}

TEST_F(HunterTest, BoldHunterKeepsHuntingInDanger) {
  Place(1, 3, 6);
  // Both hunters start in danger, and the way left to the player crosses the marked cell (4, 6).
  for (int c = 4; c <= 8; ++c) Cell(c, 6).danger = true;
  SpawnMonster(g, K::Hunter, 5, 6, 2);
  SpawnMonster(g, K::Hunter, 5, 6, 1);
  Tick();
  // Picked by variant and not by index, so the test does not rest on the order of the list.
  Monster& bold = List(K::Hunter)[0].variant == kHunterVariantBold ? List(K::Hunter)[0] : List(K::Hunter)[1];
  Monster& cautious = &bold == &List(K::Hunter)[0] ? List(K::Hunter)[1] : List(K::Hunter)[0];
  EXPECT_EQ(bold.direction, Direction::Left);  // straight at the player
  EXPECT_NE(cautious.direction, Direction::Left);
  EXPECT_EQ(cautious.mode, HunterMode::Walking);
}

TEST_F(HunterTest, SpitterSpitsDownAClearLineOnly) {
  struct Case {
    const char* what;
    bool wall, bomb;
    bool spits;
  };
  const Case cases[] = {{"clear", false, false, true}, {"wall", true, false, false}, {"bomb", false, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ClearMonsters(g);
    // Removes the wall or bomb the previous case put in the line.
    Cell(8, 1) = MapCell{};
    Place(1, 14, 1);
    if (k.wall) Wall(8, 1);
    // Sets the cell's flags without laying a bomb that could go off. The cell is solid, and
    // has_bomb is what must let the spit through.
    if (k.bomb) Cell(8, 1).solid = Cell(8, 1).has_bomb = true;
    SpawnMonster(g, K::SalivaSpitter, 2, 1, 1);
    Monster& m = Only(K::SalivaSpitter);
    m.direction = Direction::Right;
    m.last_column = 2;
    Tick();
    EXPECT_EQ(m.mode == HunterMode::Attacking, k.spits);
  }
}

TEST_F(HunterTest, MineLayerNeverFollowsAndSkipsMarkedCells) {
  Place(1, 8, 6);  // well within any hunter's range
  SpawnMonster(g, K::MineLayer, 4, 6);
  Monster& m = Only(K::MineLayer);
  Cell(4, 6).object_mark = true;  // a mine lies here already
  int attacks = 0;
  for (int t = 0; t < 2000; ++t) {
    // Keeping the mode from before the tick catches the moment an attack begins, so one that lasts
    // several ticks counts once.
    const HunterMode before = m.mode;
    Tick();
    // The player stands on (8, 6); having that cell as its target would mean the MineLayer hunts.
    EXPECT_FALSE(m.target_column == 8 && m.target_row == 6);
    if (before != HunterMode::Attacking && m.mode == HunterMode::Attacking) {
      ++attacks;
      EXPECT_FALSE(Cell(Col(m), Row(m)).object_mark);
    }
  }
  // Without at least one attack, the check on marked cells would never have run.
  EXPECT_GT(attacks, 0);
}

TEST_F(HunterTest, WaypointsWithoutAGraphOrWithBadLinks) {
  Place(1, 14, 11);
  SpawnMonster(g, K::ToughHunter, 3, 3);
  Tick(200);
  EXPECT_EQ(Only(K::ToughHunter).waypoint, -1);  // no waypoints: hunts or wanders
  Waypoint a, b;
  a.x = 48 * 3;
  a.y = 48 * 3;
  // Links are indexes into the waypoint list. With two waypoints only 0 and 1 exist, so 7 here and
  // 99 below point past its end.
  a.links = {0, 7, -1, -1, -1, -1, -1, -1, -1, 1};  // itself and a dangling one
  b.x = 48 * 10;
  b.y = 48 * 3;
  b.links = {1, 1, 1, 1, 1, 1, 1, 1, 1, 99};
  g.mission.map.waypoints = {a, b};
  Tick(3000);
  const Monster& m = Only(K::ToughHunter);
  // Following a bad link would show as 7 or 99; allowed are -1 for none, 0 and 1.
  EXPECT_GE(m.waypoint, -1);
  EXPECT_LT(m.waypoint, 2);
}

TEST_F(HunterTest, LiveMonstersHoldTheirCells) {
  SpawnMonster(g, K::Hunter, 4, 4, 1);
  SpawnMonster(g, K::EmberSpitter, 6, 6, 2);
  Place(1, 14, 11);
  // Called directly and not through Tick, so the monsters are still on their spawn cells when
  // these are marked.
  UpdateCellRects(g);
  EXPECT_TRUE(Cell(4, 4).occupied);
  EXPECT_TRUE(Cell(6, 6).occupied);
  EXPECT_FALSE(Cell(5, 5).occupied);
  EXPECT_EQ(CountMonstersTouching(g, CellScreenRect(6, 6, 0)), 1);
}

TEST_F(HunterTest, NamedIndividualsWearTheirLabel) {
  std::vector<RecordingBackend::Quad> quads;
  SpawnMonster(g, K::MineLayer, 5, 5);
  Monster& m = Only(K::MineLayer);
  DrawNameLabels(g, K::MineLayer);
  // An unnamed monster must cost no draw call. This zero is also the base for the check after the
  // name is switched on.
  EXPECT_EQ(g.device.draw_calls(), 0);
  m.named = true;
  DrawNameLabels(g, K::MineLayer);
  EXPECT_GT(g.device.draw_calls(), 0);
}

}  // namespace
