/*
 * Checks which player values a mission starts with: defaults, the carry-over from the previous
 * story map, or the entry values of a restarted one. It also covers refused maps and player
 * placement. Tests enter a map either directly through Enter or through EnterThroughFrameLoop,
 * which requests the transition and ticks until the fade ends. To move on in the story, a test
 * first sets map_file and calls MarkMapCompleted, which unlocks the next map and hands over the
 * values; a restart instead needs restart_same_map set before entry.
 */
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "map_fixture.h"
#include "progression/profile_map_system.h"

namespace {

constexpr const char* kMap1 = "data\\maps\\single\\Map_001.map";
constexpr const char* kMap2 = "data\\maps\\single\\Map_002.map";

// Two story maps with the same layout, so differences after entry come from the game state and not
// from the map. Map_002 stays locked until Map_001 is marked completed.
struct StoryGame : MapGame {
  StoryGame() {
    WriteMap(dir, "data/maps/single/Map_001.map", RingMap(1));
    WriteMap(dir, "data/maps/single/Map_002.map", RingMap(1));
  }
  // Enters a map the way the frame loop does after a menu visit or a mission.
  bool Enter(const char* map) { return Read(map); }
  Player& P1() { return g.mission.players.p[1]; }
  // Puts player 1 and the score into a state a mission might have left. The remote stock and the
  // two pending score fields get fixed values that the carry-over test looks for later.
  void Play(int power, int limit, float speed, int health, int lives, int score) {
    P1().bomb_power = static_cast<uint8_t>(power);
    P1().bomb_limit = static_cast<uint8_t>(limit);
    P1().speed = speed;
    P1().health = health;
    P1().lives = lives;
    P1().remote_stock = 2;
    g.mission.score.Score = score;
    g.mission.score.PendingPoints = 11;
    g.mission.score.PopupSum = 12;
  }
};

}  // namespace

TEST(Mission, StoryFromTheMenuStartsFresh) {
  StoryGame t;
  t.Play(5, 4, 3.0f, 1, 2, 900);  // leftovers of an earlier game
  ASSERT_TRUE(t.Enter(kMap1));
  EXPECT_EQ(t.g.state.mode, GameMode::Story);
  // NoMap as the previous mode marks an entry from the menu, so the leftovers above must give way
  // to the defaults.
  EXPECT_EQ(t.g.state.previous_mode, GameMode::NoMap);
  const Player& p = t.P1();
  EXPECT_TRUE(p.present);
  EXPECT_EQ(p.health, 3);
  EXPECT_EQ(p.bomb_power, 1);
  EXPECT_EQ(p.bomb_limit, 0);
  EXPECT_FLOAT_EQ(p.speed, 1.8f);
  EXPECT_EQ(p.lives, 0);
}

TEST(Mission, CarryOverBetweenTwoStoryMapsAndRestartSnapshot) {
  StoryGame t;
  ASSERT_TRUE(t.Enter(kMap1));
  t.Play(4, 2, 2.5f, 0, 2, 100);
  // Enter takes the path as an argument, so the test names the current map itself before marking
  // it completed.
  t.g.state.map_file = kMap1;
  MarkMapCompleted(t.g);
  ASSERT_TRUE(t.Enter(kMap2));
  EXPECT_EQ(t.g.state.previous_mode, GameMode::Story);
  // Map 2 starts with what map 1 ended with; health 0 was written as the default.
  EXPECT_EQ(t.P1().bomb_power, 4);
  EXPECT_EQ(t.P1().bomb_limit, 2);
  EXPECT_FLOAT_EQ(t.P1().speed, 2.5f);
  EXPECT_EQ(t.P1().health, 3);
  EXPECT_EQ(t.P1().lives, 2);
  EXPECT_EQ(t.P1().remote_stock, 2);
  EXPECT_EQ(t.g.mission.score.Score, 100);
  EXPECT_EQ(t.g.mission.score.PendingPoints, 11);
  EXPECT_EQ(t.g.mission.score.PopupSum, 12);
  IniFile ini;
  // The carry-over is filed under the map being entered, not under the one that was finished.
  ASSERT_TRUE(ReadCarryOver(t.g, kMap2, ini));
  EXPECT_EQ(ini.ReadInteger("player", "bomb_power", 0), 4);
  EXPECT_EQ(ini.ReadString("player", "speed", ""), "2.5");

  // The file changes behind the mission's back; a restart still restores the entry values.
  t.Play(6, 5, 1.0f, 1, 0, 7);
  SaveCarryOver(t.g);
  t.P1().x = 500;
  // The file now holds bomb power 6 and limit 5, so getting 4 and 2 back proves that a restart
  // uses the snapshot taken on entry.
  t.g.state.restart_same_map = true;
  ASSERT_TRUE(t.Enter(kMap2));
  EXPECT_EQ(t.P1().bomb_power, 4);
  EXPECT_EQ(t.P1().bomb_limit, 2);
  EXPECT_FLOAT_EQ(t.P1().speed, 2.5f);
  EXPECT_EQ(t.P1().lives, 2);
  // Back on the start cell, column 2 * 48 = 96, instead of the 500 set above.
  EXPECT_EQ(t.P1().x, 96.0);
  EXPECT_EQ(t.g.mission.score.Score, 100);
  EXPECT_EQ(t.g.mission.score.PendingPoints, 11);
}

TEST(Mission, StoryMapFromTheMenuReadsItsCarryOverFile) {
  StoryGame t;
  IniFile ini;
  ini.WriteInteger("player", "bomb_power", 3);
  ini.WriteString("player", "speed", "2,25");  // written under a comma locale
  t.g.state.map_file = kMap1;
  ASSERT_TRUE(WriteCarryOver(t.g, kMap1, ini));
  ASSERT_TRUE(t.Enter(kMap1));
  EXPECT_EQ(t.P1().bomb_power, 3);
  // The decimal comma must be read as a point; stopping at it would give 2.
  EXPECT_FLOAT_EQ(t.P1().speed, 2.25f);
  EXPECT_EQ(t.P1().health, 3);  // missing keys read their defaults
  EXPECT_EQ(t.P1().bomb_limit, 0);
}

TEST(Mission, LockedStoryMapIsRefused) {
  StoryGame t;
  EXPECT_FALSE(t.Enter(kMap2));
  EXPECT_TRUE(t.ConsoleHas("You cannot play this map because you have not completed previous one."));
  EXPECT_TRUE(t.g.console.open);
  EXPECT_FALSE(t.P1().present);
  // The refusal has to come before the map is built: no player and no solid cell may be left
  // behind.
  EXPECT_EQ(t.SolidCells(), 0);
}

TEST(Mission, PlayerTwoOnlyOnTrainingMaps) {
  for (int kind : {1, 2, 3}) {
    StoryGame t;
    MapFileData d = RingMap(kind);
    // A start for player 2, which only kind 2, the training map, may honour.
    d.cell(14, 10).object_code = 2;
    WriteMap(t.dir, "data/maps/single/Map_001.map", d);
    ASSERT_TRUE(t.Enter(kMap1)) << kind;
    const bool training = kind == 2;
    EXPECT_EQ(t.g.mission.players.p[2].present, training) << kind;
    EXPECT_EQ(t.ConsoleHas("Can't set player 2 to campaing or survival map."), !training) << kind;
    if (training) {
      EXPECT_EQ(t.g.mission.players.p[2].x, 14 * 48.0);
      EXPECT_EQ(t.g.mission.players.p[2].health, 3);
    }
  }
}

TEST(Mission, NoPlayerStartMeansNoPlayerAndNoSnapshot) {
  StoryGame t;
  MapFileData d = RingMap(2);
  // Removes the ring map's start for player 1.
  d.cell(2, 2).object_code = 0;
  WriteMap(t.dir, "data/maps/training/empty.map", d);
  ASSERT_TRUE(t.Enter("data\\maps\\training\\empty.map"));
  EXPECT_FALSE(t.P1().present);
  // Without a player there are no entry values for a restart to bring back.
  EXPECT_FALSE(t.g.mission_load.has_snapshot);
}

TEST(Mission, LastPlayerStartWins) {
  StoryGame t;
  MapFileData d = RingMap(2);
  d.cell(3, 9).object_code = 1;  // later in column-then-row order than (2, 2)
  WriteMap(t.dir, "data/maps/training/two.map", d);
  ASSERT_TRUE(t.Enter("data\\maps\\training\\two.map"));
  EXPECT_EQ(t.P1().x, 3 * 48.0);
  EXPECT_EQ(t.P1().y, 9 * 48.0);
}

namespace {

// Enters a map through the frame loop's screen switch, as the game does, and
// lets the fade finish.
void EnterThroughFrameLoop(Game& g, const char* map) {
  // The ASSERT macros leave only this helper, not the calling test, so callers check the screen
  // again afterwards. The limit of 100 ticks keeps a fade that does not end from hanging the run.
  g.state.map_file = map;
  RequestTransition(g, TransitionTarget::ToMission);
  ASSERT_TRUE(g.state.transition_active);
  for (int i = 0; i < 100 && g.state.transition_active; ++i) AsphyreTimer1Process(g);
  ASSERT_FALSE(g.state.transition_active);
}

}  // namespace

TEST(Mission, CarryOverSurvivesTheFrameLoopSwitch) {
  StoryGame t;
  EnterThroughFrameLoop(t.g, kMap1);
  ASSERT_EQ(t.g.state.screen, GameScreen::Mission);
  ASSERT_TRUE(t.P1().present);
  t.Play(4, 2, 2.5f, 3, 2, 100);
  t.g.state.map_file = kMap1;
  MarkMapCompleted(t.g);
  t.g.state.screen = GameScreen::Mission;
  // Moved away from the start, so that the 96 below must come from a new placement.
  t.P1().x = 600;
  EnterThroughFrameLoop(t.g, kMap2);
  ASSERT_EQ(t.g.state.screen, GameScreen::Mission);
  EXPECT_EQ(t.g.mission_load.current_map, kMap2);
  EXPECT_EQ(t.P1().x, 96.0);  // placed on map 2's start
  EXPECT_EQ(t.P1().bomb_power, 4);
  EXPECT_EQ(t.P1().bomb_limit, 2);
  EXPECT_EQ(t.P1().lives, 2);
  // The count-up runs on during the fade: points move from pending to counted, none are lost.
  EXPECT_EQ(t.g.mission.score.Score + t.g.mission.score.PendingPoints, 111);
  // 100 counted and 11 pending points make the 111 above; a score over 100 shows that some had
  // moved over by the end of the fade.
  EXPECT_GT(t.g.mission.score.Score, 100);
}

TEST(Mission, RestartThroughTheFrameLoopKeepsImagesAndEntryValues) {
  StoryGame t;
  EnterThroughFrameLoop(t.g, kMap1);
  ASSERT_EQ(t.g.state.screen, GameScreen::Mission);
  const int files_read = t.g.images.files_read;
  t.Play(5, 3, 2.0f, 1, 1, 50);
  t.g.state.restart_same_map = true;
  EnterThroughFrameLoop(t.g, kMap1);
  ASSERT_EQ(t.g.state.screen, GameScreen::Mission);
  // The switch uses the flag up. Left set, it would turn the next entry into a restart as well.
  EXPECT_FALSE(t.g.state.restart_same_map);
  EXPECT_EQ(t.g.images.files_read, files_read);  // nothing freed, nothing read again
  // Map 1 was entered without a carry-over, so its entry values are the defaults.
  EXPECT_EQ(t.P1().bomb_power, 1);
  EXPECT_EQ(t.P1().health, 3);
  EXPECT_EQ(t.g.mission.score.Score, 0);
}

TEST(Mission, RestartKeepsKeysReboundSinceEntry) {
  StoryGame t;
  EnterThroughFrameLoop(t.g, kMap1);
  ASSERT_EQ(t.P1().key_bomb, 57);
  // Rebound on the options screen over the paused mission, which writes the file.
  t.g.keys.p1.push_bomb = 48;
  ASSERT_TRUE(WriteKeyBindings(t.g.Path(kKeyBindingsPath), t.g.keys));
  RefreshPlayerKeys(t.g);
  t.g.state.restart_same_map = true;
  EnterThroughFrameLoop(t.g, kMap1);
  // The snapshot dates from before the rebinding, when the key was 57. A restart must bring back
  // the player's values without bringing back that key.
  EXPECT_EQ(t.P1().key_bomb, 48);
  EXPECT_EQ(t.P1().key_left, 203);
}

TEST(Mission, RefusedMapGoesBackToTheMenu) {
  StoryGame t;
  EnterThroughFrameLoop(t.g, kMap2);  // locked: Map_001 is not completed
  // The helper asks only that the fade ends, which it does for a refused map too; the screen tells
  // how the entry went.
  EXPECT_EQ(t.g.state.screen, GameScreen::MainMenu);
  EXPECT_FALSE(t.g.state.transition_active);
  EXPECT_TRUE(t.g.console.open);
  EXPECT_TRUE(t.ConsoleHas("You cannot play this map because you have not completed previous one."));
}
