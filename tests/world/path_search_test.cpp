// The wave search, the safe-cell search and the line queries on a ring arena.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "arsenal/arena_fixture.h"

namespace {

class PathTest : public ArenaTest {
 protected:
  // A corridor along row 6 from column 1 to 15.
  void Corridor() {
    for (int c = 1; c <= 15; ++c) {
      Wall(c, 5);
      Wall(c, 7);
    }
  }
  // How many of `n` monster searches along the corridor pass a hazard on (5, 6).
  int PassesOfHazard(Difficulty d, bool cautious, int n) {
    g.state.difficulty = d;
    int found = 0;
    for (int k = 0; k < n; ++k) found += FindPathMonster(g, 2, 6, 8, 6, cautious, 0) ? 1 : 0;
    return found;
  }
};

TEST_F(PathTest, StartEqualToTargetIsNoSearch) {
  g.mission.path.danger_switch = true;
  EXPECT_FALSE(FindPathMonster(g, 4, 4, 4, 4, false, 20));
  EXPECT_EQ(g.mission.path.path_length, 0);
  EXPECT_EQ(g.mission.path.first_direction, kNoDirection);
  EXPECT_TRUE(g.mission.path.danger_switch);  // only a found path clears it
}

TEST_F(PathTest, SolidTargetIsNeverReached) {
  Wall(8, 8);
  EXPECT_FALSE(FindPathMonster(g, 2, 2, 8, 8, false, 0));
  EXPECT_EQ(g.mission.path.path_length, 0);
  // Outside the grid neither end is searched.
  EXPECT_FALSE(FindPathMonster(g, 2, 2, 17, 3, false, 0));
  EXPECT_FALSE(FindPathMonster(g, -1, 2, 3, 3, false, 0));
}

TEST_F(PathTest, StepLimitTenFindsEightStepsNotNine) {
  Corridor();
  EXPECT_TRUE(FindPathMonster(g, 2, 6, 10, 6, false, 10));
  EXPECT_EQ(g.mission.path.path_length, 8);
  EXPECT_EQ(g.mission.path.first_direction, 2);
  EXPECT_EQ(g.mission.path.path_columns[8], 10);
  EXPECT_FALSE(FindPathMonster(g, 2, 6, 11, 6, false, 10));
  // Without a limit the whole corridor is in reach.
  EXPECT_TRUE(FindPathMonster(g, 2, 6, 15, 6, false, 0));
  EXPECT_EQ(g.mission.path.path_length, 13);
}

TEST_F(PathTest, BacktrackingOrderPicksAmongEqualPaths) {
  struct Case {
    int c0, r0, c1, r1;
    uint8_t first;
    std::vector<std::pair<int, int>> cells;
  };
  // Backtracking from the target tries column + 1, column - 1, row + 1, row - 1.
  const Case cases[] = {
      {2, 2, 4, 4, 3, {{2, 3}, {2, 4}, {3, 4}, {4, 4}}},  // down first, then right
      {4, 4, 2, 2, 1, {{4, 3}, {4, 2}, {3, 2}, {2, 2}}},  // up first, then left
      {4, 2, 2, 4, 3, {{4, 3}, {4, 4}, {3, 4}, {2, 4}}},  // down first, then left
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.c0 << "," << k.r0 << " -> " << k.c1 << "," << k.r1);
    ASSERT_TRUE(FindPathMonster(g, k.c0, k.r0, k.c1, k.r1, false, 0));
    EXPECT_EQ(g.mission.path.first_direction, k.first);
    ASSERT_EQ(g.mission.path.path_length, k.cells.size());
    for (size_t i = 0; i < k.cells.size(); ++i) {
      EXPECT_EQ(g.mission.path.path_columns[i + 1], k.cells[i].first);
      EXPECT_EQ(g.mission.path.path_rows[i + 1], k.cells[i].second);
      if (i + 1 < k.cells.size()) {
        EXPECT_EQ(g.mission.path.obstacle[k.cells[i].first][k.cells[i].second], 3);
      }
    }
    EXPECT_EQ(g.mission.path.obstacle[k.c0][k.r0], 2);
    EXPECT_EQ(g.mission.path.obstacle[k.c1][k.r1], 4);
  }
}

TEST_F(PathTest, HazardsBlockByDifficultyAndCaution) {
  Corridor();
  constexpr int kRuns = 800;
  for (bool burning : {false, true}) {
    SCOPED_TRACE(burning ? "burning cell" : "bomb");
    Cell(5, 6) = MapCell{};
    (burning ? Cell(5, 6).blast : Cell(5, 6).has_bomb) = true;
    EXPECT_EQ(PassesOfHazard(Difficulty::Nightmare, false, kRuns), 0);
    EXPECT_EQ(PassesOfHazard(Difficulty::Normal, true, kRuns), 0);  // the cautious flag
    const int normal = PassesOfHazard(Difficulty::Normal, false, kRuns);
    EXPECT_NEAR(normal, kRuns * 7 / 8, kRuns / 20);
    const int hard = PassesOfHazard(Difficulty::Hard, false, kRuns);
    EXPECT_NEAR(hard, kRuns * 3 / 4, kRuns / 20);
    g.mission.map.pathfinder = 1;
    EXPECT_EQ(PassesOfHazard(Difficulty::Normal, false, 100), 0);
    g.mission.map.pathfinder = 0;
  }
}

TEST_F(PathTest, DangerCountsOnlyWhileTheSwitchIsSet) {
  Corridor();
  Cell(5, 6).danger = true;
  g.state.difficulty = Difficulty::Nightmare;
  EXPECT_TRUE(FindPathMonster(g, 2, 6, 8, 6, false, 0));
  g.mission.path.danger_switch = true;
  EXPECT_FALSE(FindPathMonster(g, 2, 6, 8, 6, false, 0));
  EXPECT_TRUE(g.mission.path.danger_switch);  // kept after a failed search
  EXPECT_TRUE(FindPathMonster(g, 2, 6, 4, 6, false, 0));
  EXPECT_FALSE(g.mission.path.danger_switch);  // cleared after a found one
}

TEST_F(PathTest, SafeCellIsTheNearestOutsideTheCross) {
  // A bomb's cross over row 6 and column 6 around (6, 6); the monster stands on it.
  for (int k = 3; k <= 9; ++k) Cell(k, 6).danger = Cell(6, k).danger = true;
  SafeCell s = FindSafeCell(g, 6, 6, 8);
  EXPECT_EQ(g.mission.path.danger_switch, false);
  // Four cells two steps away tie; the scan order (column, then row) keeps the first.
  EXPECT_EQ(s.column, 5);
  EXPECT_EQ(s.row, 5);
  EXPECT_EQ(s.direction, 1);  // up, then left (the backtracking order)

  // Walled in on three sides with danger everywhere in reach: any open neighbour.
  for (int c = 1; c < 16; ++c)
    for (int r = 1; r < 12; ++r) Cell(c, r).danger = true;
  Wall(5, 3);
  Wall(3, 3);
  Wall(4, 4);
  s = FindSafeCell(g, 4, 3, 1);
  EXPECT_EQ(s.column, 4);
  EXPECT_EQ(s.row, 3);
  EXPECT_EQ(s.direction, 1);  // right and left are walls, up is open
  Wall(4, 2);
  EXPECT_EQ(FindSafeCell(g, 4, 3, 1).direction, kNoSafeDirection);
}

TEST_F(PathTest, SightPassesBombsButNotWalls) {
  Corridor();
  Place(1, 12, 6);
  EXPECT_TRUE(SeeThrough(g, 5, 6));
  EXPECT_FALSE(SeeThrough(g, 5, 5));
  EXPECT_FALSE(SeeThrough(g, -1, 6));
  EXPECT_TRUE(SeesPlayer(g, 1, 2, 6, 100, 2));
  EXPECT_FALSE(SeesPlayer(g, 1, 2, 6, 9, 2));  // ten cells away
  EXPECT_TRUE(SeesPlayer(g, 1, 2, 6, 10, 2));
  EXPECT_FALSE(SeesPlayer(g, 1, 2, 6, 100, 0));   // facing away
  EXPECT_FALSE(SeesPlayer(g, 2, 2, 6, 100, 2));   // player 2 absent
  Cell(7, 6).solid = Cell(7, 6).has_bomb = true;  // a laid bomb
  EXPECT_TRUE(SeesPlayer(g, 1, 2, 6, 100, 2));
  Cell(7, 6).has_bomb = false;  // now a wall
  EXPECT_FALSE(SeesPlayer(g, 1, 2, 6, 100, 2));
}

TEST_F(PathTest, FlameLineCountsFreeCellsAndHurtsOnlyWhenSwitched) {
  Corridor();
  Place(1, 10, 6);
  const int health = P(1).health;
  EXPECT_EQ(FlameLine(g, 2, 6, 2), 13);  // right to column 15
  EXPECT_EQ(FlameLine(g, 2, 6, 3), 1);   // left to column 1
  EXPECT_EQ(FlameLine(g, 2, 6, 0), 0);   // up: a wall at once
  EXPECT_EQ(FlameLine(g, 2, 5, 0), -1);  // starts in a wall
  EXPECT_EQ(FlameLine(g, 2, 6, 5), 0);
  EXPECT_EQ(P(1).health, health);
  Cell(6, 6).solid = Cell(6, 6).has_bomb = true;
  g.mission.path.line_damage_switch = true;
  EXPECT_EQ(FlameLine(g, 2, 6, 2), 13);  // over the bomb
  EXPECT_EQ(P(1).health, health - 1);
  Cell(6, 6).has_bomb = false;
  EXPECT_EQ(FlameLine(g, 2, 6, 2), 3);
  EXPECT_EQ(P(1).health, health - 1);  // the wall shields the player
}

}  // namespace
