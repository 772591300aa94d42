// The brood mother's births, wandering and toughness, and the crawler's body,
// its turns and its one vulnerable spot.
#include <gtest/gtest.h>

#include "arsenal/arena_fixture.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"

namespace {

using K = MonsterKind;

class BroodTest : public ArenaTest {
 protected:
  std::vector<Monster>& List(K k) { return g.mission.monsters.list(k); }
  std::vector<Crawler>& Crawlers() { return g.mission.monsters.crawlers; }
};

TEST_F(BroodTest, BoxedInMotherStandsStillButKeepsGivingBirth) {
  // Walls all round its 2 x 2 body.
  for (int c = 3; c <= 6; ++c) {
    Wall(c, 3);
    Wall(c, 6);
  }
  for (int r = 4; r <= 5; ++r) {
    Wall(3, r);
    Wall(6, r);
  }
  Place(1, 14, 11);
  g.state.difficulty = Difficulty::Nightmare;
  SpawnMonster(g, K::BroodMother, 4, 4);
  ASSERT_EQ(List(K::BroodMother).size(), 1u);
  for (int t = 0; t < 3000; ++t) {
    Tick();
    const Monster& m = List(K::BroodMother).front();
    ASSERT_EQ(m.x, 192);
    ASSERT_EQ(m.y, 192);
  }
  // One in 600 a tick: about five; every one born on the mother's top-left cell.
  EXPECT_GE(List(K::Broodling).size(), 1u);
  for (const Monster& b : List(K::Broodling)) {
    EXPECT_GE(b.column, 4);
    EXPECT_LE(b.column, 5);
  }
}

TEST_F(BroodTest, MotherWandersThroughDangerAndTakesSeveralBlasts) {
  Place(1, 14, 11);
  SpawnMonster(g, K::BroodMother, 6, 6);
  Monster& m = List(K::BroodMother).front();
  EXPECT_EQ(m.health, 7);  // Normal
  EXPECT_EQ(m.draw_rect.right - m.draw_rect.left, 96);
  // A bomb's cross does not turn it.
  for (int c = 1; c <= 15; ++c) Cell(c, 6).danger = Cell(c, 7).danger = true;
  for (int t = 0; t < 400; ++t) Tick();
  EXPECT_NE(std::make_pair(m.x, m.y), std::make_pair(288.0f, 288.0f));

  // One count per cooldown; the seventh kills it for 500 points.
  g.state.mode = GameMode::Story;
  const Rect on_it = m.hit_rect;
  for (int hit = 1; hit <= 7; ++hit) {
    ASSERT_EQ(List(K::BroodMother).size(), 1u);
    List(K::BroodMother).front().hit_cooldown = 0;
    HitByBlast(g, K::BroodMother, on_it, true);
    HitByBlast(g, K::BroodMother, on_it, true);
  }
  EXPECT_TRUE(List(K::BroodMother).empty());
  EXPECT_EQ(g.mission.counters.MonsterPoints, 500);
}

TEST_F(BroodTest, FrozenMotherDiesFromOneBlast) {
  g.state.difficulty = Difficulty::Nightmare;
  SpawnMonster(g, K::BroodMother, 6, 6);
  EXPECT_EQ(List(K::BroodMother).front().health, 11);
  g.state.freeze_timer = 500;
  HitByBlast(g, K::BroodMother, List(K::BroodMother).front().hit_rect, false);
  EXPECT_TRUE(List(K::BroodMother).empty());
  EXPECT_EQ(g.mission.counters.MonsterPoints, 0);  // a monster's bomb scores nothing
}

TEST_F(BroodTest, CrawlerBodyFollowsTheHeadsPath) {
  Place(1, 12, 9);
  SpawnMonster(g, K::SegmentedCrawler, 3, 3);
  ASSERT_EQ(Crawlers().size(), 1u);
  // Freshly spawned: all twenty segments stacked on the spawn cell.
  for (const CrawlerSegment& s : Crawlers()[0].segments) {
    EXPECT_EQ(s.x, 144);
    EXPECT_EQ(s.y, 144);
  }
  std::vector<std::pair<float, float>> head_path;
  for (int t = 0; t < 400; ++t) {
    Tick();
    ASSERT_EQ(Crawlers().size(), 1u);
    const Crawler& c = Crawlers()[0];
    head_path.emplace_back(c.head.x, c.head.y);
  }
  const Crawler& c = Crawlers()[0];
  // Every segment lies on a place the head has been; the neck 13 ticks behind.
  for (const CrawlerSegment& s : c.segments)
    EXPECT_NE(std::find(head_path.begin(), head_path.end(), std::make_pair(s.x, s.y)), head_path.end());
  const auto& neck = head_path[head_path.size() - 1 - 14];
  EXPECT_EQ(c.segments[19].x, neck.first);
  EXPECT_EQ(c.segments[19].y, neck.second);
  EXPECT_NE(c.segments[0].x + c.segments[0].y, c.segments[19].x + c.segments[19].y);
  // Harmless to touch.
  EXPECT_EQ(CountMonstersTouching(g, c.head.hit_rect), 0);
}

TEST_F(BroodTest, CrawlerHeadSwingsInsteadOfReversing) {
  struct Case {
    Direction old_dir;
    std::pair<int, int> player;  // straight behind the head
    Direction swings_to;
  };
  // clang-format off
  const Case cases[] = {
    {Direction::Up,    {8, 10}, Direction::Right},
    {Direction::Down,  {8, 2},  Direction::Right},
    {Direction::Left,  {14, 6}, Direction::Up},
    {Direction::Right, {2, 6},  Direction::Up},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.old_dir));
    ClearMonsters(g);
    Place(1, k.player.first, k.player.second);
    SpawnMonster(g, K::SegmentedCrawler, 8, 6);
    Crawler& c = Crawlers()[0];
    c.head.direction = k.old_dir;
    c.angle = c.target_angle = 45;  // so a kept facing shows
    Tick();
    EXPECT_EQ(c.head.direction, k.swings_to);
    EXPECT_EQ(c.target_angle, 45);
  }
  // Boxed on both sides: straight back after all.
  ClearMonsters(g);
  Wall(7, 6);
  Wall(9, 6);
  Place(1, 8, 10);
  SpawnMonster(g, K::SegmentedCrawler, 8, 6);
  Crawlers()[0].head.direction = Direction::Up;
  Tick();
  EXPECT_EQ(Crawlers()[0].head.direction, Direction::Down);
}

TEST_F(BroodTest, OnlyTheCrawlersHeadDies) {
  g.state.mode = GameMode::Story;
  Place(1, 12, 9);
  SpawnMonster(g, K::SegmentedCrawler, 3, 3);
  for (int t = 0; t < 300; ++t) Tick();
  ASSERT_EQ(Crawlers().size(), 1u);
  const Crawler c = Crawlers()[0];
  const CrawlerSegment& tail = c.segments[0];
  const Rect on_tail = {RoundHalfEven(tail.x) - 8 + 20, RoundHalfEven(tail.y) - 12 + 20, RoundHalfEven(tail.x) - 8 + 28,
                        RoundHalfEven(tail.y) - 12 + 28};
  ASSERT_FALSE(RectsTouch(on_tail, c.head.hit_rect));
  HitByBlast(g, K::SegmentedCrawler, on_tail, true);
  EXPECT_EQ(Crawlers().size(), 1u);
  HitByBlast(g, K::SegmentedCrawler, c.head.hit_rect, true);
  EXPECT_TRUE(Crawlers().empty());
  EXPECT_EQ(g.mission.counters.MonsterPoints, 400);
  EXPECT_EQ(CountLiveMonsters(g), 0);
}

}  // namespace
