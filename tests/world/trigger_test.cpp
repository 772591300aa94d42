/*
 * Covers trigger zones from the raw text of their instructions to the effect on the game. The text
 * functions split lines, read arguments and report mistakes by line; UpdateTriggers compares the
 * zones with the players' rectangles and runs the text of one that fires, while RunTrigger runs a
 * text directly. The rectangles are separate from the position, so a test that moves a player must
 * call UpdatePlayerRects before the next tick. Instructions that end a mission change map_file and
 * open the results panel, and WinCurrentMap reaches them from the console.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "frontend/developer_hooks.h"
#include "map_fixture.h"
#include "world/trigger_text.h"

namespace {

// The ring map with player 1 on (2, 2), a zone over that cell, and Map_002 beside it.
struct TriggerGame : MapGame {
  // Writes the map to disk and reads it back, so the zone passes through the map file as in the
  // game. An empty text adds no zone, which leaves the trigger list free for tests that fill it
  // themselves. The check is an EXPECT because an ASSERT cannot return from a constructor.
  explicit TriggerGame(const std::string& text = "", uint32_t delay = 0) {
    MapFileData d = RingMap(2);
    d.cell(5, 5).object_code = 4;  // a destructible wall
    if (!text.empty()) d.triggers.push_back(Zone(text, delay));
    WriteMap(dir, "data/maps/training/t.map", d);
    WriteMap(dir, "data/maps/single/Map_002.map", RingMap(1));
    EXPECT_TRUE(Read("data\\maps\\training\\t.map"));
    UpdatePlayerRects(g, 1);
  }
  // One cell of 48 pixels at column 2, row 2: 2 * 48 = 96. A delay of 0 makes a zone that fires
  // once.
  static TriggerZone Zone(const std::string& text, uint32_t delay) {
    TriggerZone z;
    z.active = 1;
    z.x = 96;
    z.y = 96;
    z.width = 48;
    z.height = 48;
    z.rearm_delay = delay;
    z.text = text;
    return z;
  }
  // Runs a text for player 1 directly, with no zone, position or countdown involved.
  void Run(const std::string& text) { RunTrigger(g, text, 1, 0); }
};

}  // namespace

TEST(TriggerText, LinesWordsAndArguments) {
  // A blank line of a CR LF text keeps its line feed (a one-character line); only a bare CR ends the text.
  EXPECT_EQ(SplitTriggerLines("a\r\nb b\r\n\r\nc"), (std::vector<std::string>{"a", "b b", "\n", "c"}));
  EXPECT_EQ(SplitTriggerLines("a\r\rc"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitTriggerLines("only"), (std::vector<std::string>{"only"}));
  // Quotes mean nothing to the word splitter, so a quoted text with a space falls into two words.
  // Instructions that take a text need TriggerTextArgument instead.
  EXPECT_EQ(SplitWords("  show_tip   'x y'\t"), (std::vector<std::string>{"show_tip", "'x", "y'"}));
  // The opening quote is skipped only if there is one, but the last character goes either way,
  // which is how Hello becomes Hell. A backslash before a quote keeps that quote in the text.
  struct Case {
    const char* line;
    const char* word;
    const char* argument;
  };
  // clang-format off
  const Case cases[] = {
      {"show_tip 'Hello there'",     "show_tip", "Hello there"},
      {"show_tip Hello",             "show_tip", "Hell"},         // unquoted loses its last character
      {"show_tip    'spaced'",       "show_tip", "spaced"},
      {"show_tip 'It\\'s here'",     "show_tip", "It's here"},
      {"GoTo 'Map_002.map'",         "GoTo",     "Map_002.map"},  // the argument keeps its case
      {"show_tip",                   "show_tip", ""},
      {"show_tip '",                 "show_tip", ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(TriggerTextArgument(c.line, c.word), c.argument) << c.line;
}

TEST(TriggerText, CellsNumbersSwitches) {
  ASSERT_TRUE(ParseCellArgument("(7:3)"));
  EXPECT_EQ(ParseCellArgument("[15:3]")->column, 15);
  EXPECT_EQ(ParseCellArgument("(7:3)")->row, 3);
  // The parser checks the form and not the grid; cells outside it are left to the instructions to
  // pass over.
  EXPECT_EQ(ParseCellArgument("(-1:20)")->column, -1);
  // The last entry has the right form, but its column does not fit an int and must be refused, not
  // cut down to some other cell.
  for (const char* bad : {"(7;3)", "7:3", "(a:3)", "()", "(", "(99999999999:1)"})
    EXPECT_FALSE(ParseCellArgument(bad)) << bad;
  EXPECT_EQ(ParseInteger("+12"), 12);
  EXPECT_FALSE(ParseInteger("12x"));
  EXPECT_FALSE(ParseInteger(""));
  EXPECT_EQ(ParseSwitch("TRUE"), true);
  EXPECT_EQ(ParseSwitch("0"), false);
  EXPECT_EQ(ParseSwitch("2"), true);
  // This asks for an empty result, not for false: an unreadable word must stay distinct from a
  // switch that is off, such as 0 above.
  EXPECT_FALSE(ParseSwitch("yes"));
}

TEST(TriggerText, CheckerNamesTheLine) {
  // The CR LF after the last line must not count as a further, empty instruction.
  EXPECT_TRUE(CheckTriggerText("show_tip 'a'\r\nsolid (1:2) 0\r\ngoto 'Map_002.map'\r\n").empty());
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"show_tip 'a'\r\nfly", "line 2: unknown instruction 'fly'"},
      {"solid (1:2)", "line 1: 'solid' needs 2 argument(s)"},
      {"pattern (1:2) x", "line 1: 'x' is not a number"},
      {"visible 1:2 1", "line 1: '1:2' is not a cell"},
      {"goto '../../etc'", "line 1: map name"},
  };
  for (const Case& c : cases) {
    const auto problems = CheckTriggerText(c.text);
    // Exactly one problem, so a mistake must not set off follow-up messages.
    ASSERT_EQ(problems.size(), 1u) << c.text;
    // A match at position 0 makes this a prefix test, so the checker may add details after the
    // expected words.
    EXPECT_EQ(problems[0].rfind(c.problem, 0), 0u) << problems[0];
  }
}

TEST(TriggerText, TokensAreKnownKeysAndItems) {
  struct Case {
    const char* text;
    const char* problem;  // empty: the text passes
  };
  // clang-format off
  const Case cases[] = {
      {"{key:set_bomb} lays a bomb, {key2:detonate} fires", ""},
      {"a {item:dist_bomb} and {key:walk}",                 ""},
      {"no tokens at all",                                  ""},
      {"{key:jump} jumps",                                  "unknown token '{key:jump}'"},
      {"{item:wreck}",                                      "unknown token '{item:wreck}'"},
      {"{Space}",                                           "unknown token '{Space}'"},
      {"press {key:set_bomb",                               "'{' without its '}'"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const auto problems = TextTokenProblems(c.text);
    if (*c.problem == 0) {
      EXPECT_TRUE(problems.empty()) << c.text;
    } else {
      ASSERT_EQ(problems.size(), 1u) << c.text;
      EXPECT_EQ(problems[0], c.problem);
    }
  }
  // The compiler refuses a tip with an unknown token and names its line.
  const auto bad = CheckTriggerText("set_tip_caption 'Bombs'\r\nshow_tip 'Press {key:space}'");
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0], "line 2: unknown token '{key:space}'");
  EXPECT_EQ(ItemTokens("take the {item:dist_bomb} and the {item:fire_plus}"), (std::vector<int>{1, 2}));
}

// The zone is tested only on a tick that starts with the countdown at 0; it drops 100 a tick.
TEST(Triggers, RearmTiming) {
  struct Case {
    uint32_t delay;
    int ticks;
    std::vector<int> fired;
  };
  // With delay 250 the zone fires on tick 0 and the countdown falls to 150, 50 and 0 on ticks 1 to
  // 3, so tick 4 is the next that starts at 0. Delay 3000 needs 30 such ticks and fires again on
  // 31. Delays 99 and 100 both take one tick to run down. Delay 0 fires once and is then spent.
  const Case cases[] = {{0, 40, {0}},
                        {250, 14, {0, 4, 8, 12}},
                        {3000, 40, {0, 31}},
                        {100, 14, {0, 2, 4, 6, 8, 10, 12}},
                        {99, 6, {0, 2, 4}}};
  for (const Case& c : cases) {
    TriggerGame t("dec_bomb_bonus 1", c.delay);
    // A firing takes 1 off the limit, so a change marks the tick. 100 is more than the ticks of
    // the longest case, so the limit cannot run out.
    t.g.mission.players.p[1].bomb_limit = 100;
    std::vector<int> fired;
    for (int tick = 0; tick < c.ticks; ++tick) {
      const uint8_t before = t.g.mission.players.p[1].bomb_limit;
      UpdateTriggers(t.g);
      if (t.g.mission.players.p[1].bomb_limit != before) fired.push_back(tick);
    }
    EXPECT_EQ(fired, c.fired) << "delay " << c.delay;
  }
}

TEST(Triggers, OutsideTheZoneNothingFires) {
  TriggerGame t("dec_bomb_bonus 1", 0);
  t.g.mission.players.p[1].x = 48 * 6;
  // Without this the old rectangle would still lie over the zone.
  UpdatePlayerRects(t.g, 1);
  UpdateTriggers(t.g);
  EXPECT_EQ(t.g.mission.players.p[1].bomb_limit, 0);
  // A zone with delay 0 is switched off by firing, so one that is still active has not fired.
  EXPECT_EQ(t.g.mission.map.triggers[0].active, 1);
}

TEST(Triggers, InstructionEffects) {
  TriggerGame t;
  Game& g = t.g;
  // The last two cells lie outside the 17 by 13 grid and must be passed over without touching
  // memory beyond it. The switches are written once as a number and once as a word, and both forms
  // must work.
  t.Run("pattern (3:4) 7\r\nsolid (3:4) 1\r\nvisible (3:4) true\r\npattern (20:4) 9\r\nsolid (-1:0) 1");
  EXPECT_EQ(g.mission.map.cell(3, 4).pattern, 7);
  EXPECT_TRUE(g.mission.map.cell(3, 4).solid);
  EXPECT_TRUE(g.mission.map.cell(3, 4).visible);
  t.Run("solid (3:4) 0\r\nvisible (3:4) false");
  EXPECT_FALSE(g.mission.map.cell(3, 4).solid);
  EXPECT_FALSE(g.mission.map.cell(3, 4).visible);

  // The delay comes first because show_tip loads the timer from it.
  t.Run("set_tip_delay 40\r\nset_tip_caption 'Bombs'\r\nshow_tip 'Press Space'");
  EXPECT_EQ(g.mission.tips.caption, "Bombs");
  EXPECT_EQ(g.mission.tips.text, "Press Space");
  EXPECT_EQ(g.mission.tips.timer, 40);

  g.mission.players.p[1].bomb_power = 1;
  g.mission.players.p[1].bomb_limit = 3;
  t.Run("dec_fire_bonus 2\r\ndec_bomb_bonus 1");
  EXPECT_EQ(g.mission.players.p[1].bomb_power, 255);  // a byte with no floor
  EXPECT_EQ(g.mission.players.p[1].bomb_limit, 2);

  t.Run("show_arrows");
  EXPECT_EQ(g.state.arrow_hint, 510);
  t.Run("show_space");
  EXPECT_EQ(g.state.space_hint, 510);
  // The two hints exclude each other: showing one clears the other.
  EXPECT_EQ(g.state.arrow_hint, 0);

  const int before = g.mission.particles->CountKind(ParticleKind::AttentionMark);
  t.Run("show_banner (4:4)");
  EXPECT_EQ(g.mission.particles->CountKind(ParticleKind::AttentionMark), before + 1);
}

TEST(Triggers, TipsNameTheBoundKeys) {
  TriggerGame t;
  Game& g = t.g;
  t.Run("show_tip '{key:set_bomb} lays a bomb, {key:detonate} fires, walk with {key:walk}.'");
  // Tokens are replaced when the tip is run, using the keys bound at that moment. The four arrows
  // are named as a group.
  EXPECT_EQ(g.mission.tips.text, "Space lays a bomb, Alt fires, walk with the arrow keys.");
  g.keys.p1.push_bomb = 44;  // Z
  // Other walking keys are listed one by one in the order up, left, down, right.
  g.keys.p1.go_up = 17, g.keys.p1.go_left = 30, g.keys.p1.go_down = 31, g.keys.p1.go_right = 32;
  t.Run(
      "set_tip_caption '{key:set_bomb}'\r\nshow_tip '{key:set_bomb} lays a bomb, walk with {key:walk}; "
      "{item:dist_bomb}'");
  EXPECT_EQ(g.mission.tips.caption, "Z");
  EXPECT_EQ(g.mission.tips.text, "Z lays a bomb, walk with W A S D; remote bomb");
  // Code 0 stands for no key, and the tip has to say so rather than leave a gap.
  g.keys.p1.push_bomb = 0;
  t.Run("show_tip '{key:set_bomb}'");
  EXPECT_EQ(g.mission.tips.text, "(unbound)");
}

// The first map teaches the bomb key the player bound, not a fixed one.
TEST(Triggers, FirstMapsBombTipSaysTheBoundKey) {
  // Binary mode keeps the bytes as they are; a text mode could change the line breaks inside the
  // map.
  std::ifstream in(std::string(FERRODUNE_TEST_DATA) + "/maps/single/Map_001.map", std::ios::binary);
  ASSERT_TRUE(in) << "the data build writes Map_001";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  MapGame t;
  t.dir.Write("data/maps/single/Map_001.map", bytes);
  ASSERT_TRUE(t.Read("data\\maps\\single\\Map_001.map"));
  // Bound after the map was read, so the name has to be looked up when the trigger runs and not
  // while loading.
  t.g.keys.p1.push_bomb = 44;  // Z
  bool taught = false;
  for (const TriggerZone& z : t.g.mission.map.triggers) {
    // The zone that teaches the bomb key is recognised by its show_space instruction.
    if (z.text.find("show_space") == std::string::npos) continue;
    RunTrigger(t.g, z.text, 1, -1);
    EXPECT_EQ(t.g.mission.tips.text.rfind("Z ", 0), 0u) << t.g.mission.tips.text;
    EXPECT_EQ(t.g.mission.tips.text.find("Space"), std::string::npos) << t.g.mission.tips.text;
    taught = true;
  }
  // If no zone held show_space, the loop would check nothing and the test would pass without this
  // line.
  EXPECT_TRUE(taught);
}

TEST(Triggers, TipFadesInWhileShownThenOut) {
  TriggerGame t;
  t.Run("set_tip_delay 3\r\nshow_tip 'x'");
  for (int i = 0; i < 3; ++i) UpdateTriggers(t.g);
  // Alpha rises by 4 a tick while the timer runs, so three ticks give 12, and it falls by the same
  // step once the timer is at 0.
  EXPECT_EQ(t.g.mission.tips.alpha, 12);
  EXPECT_EQ(t.g.mission.tips.timer, 0);
  UpdateTriggers(t.g);
  EXPECT_EQ(t.g.mission.tips.alpha, 8);
  t.Run("set_tip_delay 100\r\nshow_tip 'x'");
  for (int i = 0; i < 100; ++i) UpdateTriggers(t.g);
  // 100 ticks of 4 would pass the range of a byte; 252 is the highest multiple of 4 that fits, and
  // alpha must hold there and not wrap.
  EXPECT_EQ(t.g.mission.tips.alpha, 252);
  // Clearing the map also resets the delay, so one map's set_tip_delay does not reach the next.
  ClearMap(t.g);
  EXPECT_EQ(t.g.mission.tips.text, "");
  EXPECT_EQ(t.g.mission.tips.delay, kDefaultTipDelay);
}

TEST(Triggers, DeleteWall) {
  TriggerGame t;
  Game& g = t.g;
  ASSERT_EQ(g.mission.map.dest_walls.size(), 1u);
  t.Run("deletewall (6:5)");  // no wall there
  EXPECT_EQ(g.mission.map.dest_walls.size(), 1u);
  t.Run("deletewall (5:5)");
  EXPECT_TRUE(g.mission.map.dest_walls.empty());
  // Removing the wall object leaves the cell blocked; a map that wants a passage needs a solid
  // instruction with 0 as well.
  EXPECT_TRUE(g.mission.map.cell(5, 5).solid);  // the map opens the cell itself
  EXPECT_FALSE(g.mission.map.cell(5, 5).blast);
  // A wall removed by a trigger earns the player no points.
  EXPECT_EQ(g.mission.score.PendingPoints, 0);

  TriggerGame u;
  // The second argument sets the cell ablaze. A new game is needed because the first one has no
  // wall left.
  u.Run("deletewall (5:5) 1");
  EXPECT_TRUE(u.g.mission.map.dest_walls.empty());
  EXPECT_TRUE(u.g.mission.map.cell(5, 5).blast);
}

TEST(Triggers, MissionEnds) {
  {
    TriggerGame t;
    // The map being played is a training map, yet goto finds its target in the story folder.
    t.Run("goto 'Map_002.map'");  // only the story folder holds it
    EXPECT_EQ(t.g.state.map_file, "data\\maps\\single\\Map_002.map");
    EXPECT_TRUE(t.g.results.open);
  }
  {
    TriggerGame t;
    t.Run("goto '../../secret.map'");  // a backslash is an escape here, so only "/" can climb
    EXPECT_EQ(t.g.state.map_file, "data\\maps\\training\\t.map");
    // A refused name must leave the mission running: the target is unchanged and the panel stays
    // closed.
    EXPECT_FALSE(t.g.results.open);
    EXPECT_TRUE(t.ConsoleHas("Invalid map name"));
  }
  {
    TriggerGame t;
    // Unlike goto, this looks for the name in the training folder.
    t.Run("gototra 't.map'");
    EXPECT_EQ(t.g.state.map_file, "data\\maps\\training\\t.map");
    EXPECT_EQ(t.g.state.mode, GameMode::NoMap);
    EXPECT_TRUE(t.g.results.open);
  }
  {
    // Runs through a real zone, so that the test can also see the zone being spent.
    TriggerGame t("goto_minigame2", 0);
    t.g.mission_load.current_map = "data\\maps\\single\\Map_021.map";  // the rank map before the canyon run
    // One rank below the expected result, so the promotion is visible as 3 going to 4.
    t.g.progress.set_rank_level(3);
    UpdateTriggers(t.g);
    // A marker in place of a path, since the next stage is not a map file.
    EXPECT_EQ(t.g.state.map_file, "__minigame2");
    EXPECT_EQ(t.g.mission.map.triggers[0].active, 0);
    EXPECT_EQ(t.g.progress.rank_level(), 4);
    EXPECT_EQ(t.g.results.award_rank, 4);  // the panel shows the medal
  }
  {
    TriggerGame t;
    t.Run("end_game");
    EXPECT_TRUE(t.g.state.game_ending);
    EXPECT_TRUE(t.g.results.open);
  }
}

TEST(Triggers, BadLinesReportAndGoOn) {
  TriggerGame t;
  // The first two lines only report to the console and the third still runs. Instruction names are
  // matched without regard to case, and the report prints them in lower case.
  t.Run("Frobnicate 3\r\nshow_tip\r\nSHOW_TIP 'still runs'");
  EXPECT_TRUE(t.ConsoleHas("Unknown instrustion 'frobnicate' in trigger."));
  EXPECT_TRUE(t.ConsoleHas("No argument in instruction 'show_tip'."));
  EXPECT_EQ(t.g.mission.tips.text, "still runs");
  // A number that is none stops the text, as the game's error handler takes over.
  EXPECT_THROW(t.Run("set_tip_delay ten\r\nshow_tip 'never'"), std::invalid_argument);
  // The exception leaves RunTrigger at the bad line, so the show_tip after it did not run and the
  // earlier text remains.
  EXPECT_EQ(t.g.mission.tips.text, "still runs");
  // A malformed cell throws, unlike a well-formed one outside the grid, which is passed over.
  EXPECT_THROW(t.Run("solid (1:x) 1"), std::invalid_argument);
}

TEST(Triggers, BossDeathRaisesABannerOverTheWholeScreen) {
  TriggerGame t;
  StartBossDeathTrigger(t.g);
  // The game was built without a zone, so the single entry is the one just added.
  ASSERT_EQ(t.g.mission.map.triggers.size(), 1u);
  const int before = t.g.mission.particles->CountKind(ParticleKind::AttentionMark);
  UpdateTriggers(t.g);
  EXPECT_EQ(t.g.mission.particles->CountKind(ParticleKind::AttentionMark), before + 1);
  // At 100 a tick, 40000 takes 400 ticks to run down before the zone can fire again.
  EXPECT_EQ(t.g.mission.map.triggers[0].rearm_countdown, 40000u);
}

// The console's win_map takes the zone that leads on, wherever player 1 stands.
TEST(Triggers, WinCurrentMapTakesTheWayOut) {
  struct Case {
    std::vector<std::string> zones;  // texts, in list order
    bool in_mission;
    const char* why;       // empty: the panel opens
    const char* map_file;  // after the run
  };
  // clang-format off
  const Case cases[] = {
      {{"show_tip 'hello'", "show_tip 'almost'\r\ngoto 'Map_002.map'"}, true, "", "data\\maps\\single\\Map_002.map"},
      {{"GOTO_MINIGAME2"},                                              true, "", "__minigame2"},
      {{"show_tip 'hello'"},                                            true, "this map has no way out", "data\\maps\\training\\t.map"},
      {{"goto '../../secret.map'"},                                     true, "the way out did not open", "data\\maps\\training\\t.map"},
      {{"goto 'Map_002.map'"},                                          false, "no mission is being played", "data\\maps\\training\\t.map"},
  };
  // clang-format on
  for (const Case& c : cases) {
    TriggerGame t;
    // Goes straight into the loaded list. Position plays no part here, because WinCurrentMap picks
    // a zone by its text and not by where the player stands.
    for (const std::string& text : c.zones) t.g.mission.map.triggers.push_back(TriggerGame::Zone(text, 0));
    t.g.state.screen = c.in_mission ? GameScreen::Mission : GameScreen::MainMenu;
    // An empty answer means success; otherwise it is the reason. In the first case the tip zone is
    // skipped and the second zone runs, although its goto is not on the first line.
    EXPECT_EQ(WinCurrentMap(t.g), c.why) << c.zones.back();
    EXPECT_EQ(t.g.results.open, std::string(c.why).empty()) << c.zones.back();
    EXPECT_EQ(t.g.state.map_file, c.map_file) << c.zones.back();
    // A one-shot exit that fired is spent, as if the pilot had walked in.
    if (std::string(c.why).empty()) {
      EXPECT_EQ(t.g.mission.map.triggers.back().active, 0) << c.zones.back();
    }
  }
  // Once the panel is open there is nothing left to win.
  TriggerGame t("goto 'Map_002.map'", 0);
  // Set by hand, because reading a map directly does not go through the screen switch and
  // WinCurrentMap refuses outside a mission.
  t.g.state.screen = GameScreen::Mission;
  EXPECT_EQ(WinCurrentMap(t.g), "");
  // The exit must not run a second time while the results are showing.
  EXPECT_EQ(WinCurrentMap(t.g), "the mission is already over");
}
