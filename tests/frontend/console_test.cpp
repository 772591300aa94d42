/*
 * Drives the in-game console as a player or script would and checks the effect on settings, screen
 * changes, printed lines and the files written. ConsoleTest holds a TestGame and reads results
 * from the console's output, which stores the newest line first. Commands enter through
 * ConsoleRun, whose last argument says whether they are shown, through key and paste calls, or
 * through ConsoleExec for script files. The later tests feed in hostile scripts and random bytes
 * to check that output, input, history and script nesting stay within their limits.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "app/game_window.h"
#include "engine/scancodes.h"
#include "test_support.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // PrintedLinesAreBoundedAndLogged reads this file back.
    g.log = std::make_unique<TLog>(g.log_path);
    InitConsole(g);  // no autoexec here: one error line, then a clean slate
    g.console.output.clear();
    // The profile name decides which settings file a shown command writes, so tests look for
    // ProfileSettingsPath("tester").
    g.state.profile_name = "tester";
  }
  // Output lines oldest first, as they read on screen.
  std::vector<std::string> Lines() const { return {g.console.output.rbegin(), g.console.output.rend()}; }
  // Gives "" on an empty console, so a missing line shows up as a failed comparison and not as a
  // read from an empty container.
  std::string Newest() const { return g.console.output.empty() ? std::string() : g.console.output.front(); }
  void Type(const std::string& text) {
    for (char c : text) ConsoleKeyPress(g, c);
  }
  // Simulates one tap: the first poll takes in the key before the step, the second one the
  // release, so that a following Press of the same key counts as a new tap.
  void Press(int scan) {
    g.input.SetKey(scan, true);
    g.input.PollInput();
    ConsoleStep(g);
    g.input.SetKey(scan, false);
    g.input.PollInput();
  }

  // t must be declared before g, because members are initialised in declaration order and g refers
  // into t.
  TestGame t;
  Game& g = t.g;
};

// The prefix an error carries on screen, colour code included. The log file spells it "Error : "
// without the colour.
constexpr const char* kErr = "#$A00000FFError: ";

// One space ends one word, so two spaces in a row enclose an empty word: "gfx_rain  7" splits into
// "gfx_rain", "" and "7". Asking past the last word gives "" too, so a caller cannot tell the two
// cases apart.
TEST(ConsoleParsing, WordsSplitOnEverySpace) {
  struct Case {
    const char* line;
    int n;
    const char* word;
  } cases[] = {
      {"gfx_rain 7", 0, "gfx_rain"},
      {"gfx_rain 7", 1, "7"},
      {"gfx_rain  7", 1, ""},
      {"gfx_rain  7", 2, "7"},
      {"quit", 1, ""},
      {"", 0, ""},
      {" x", 0, ""},
      {"map2 a b", 1, "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConsoleWord(c.line, c.n), c.word) << c.line << " word " << c.n;
}

// The whole text must be a decimal number that fits an int: 2147483647 passes and 2147483648 does
// not. After a refusal the value is not checked, so callers should not rely on it.
TEST(ConsoleParsing, IntegersAreWholeDecimalNumbersInRange) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"7", true, 7},
      {"-1", true, -1},
      {"+3", true, 3},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-99999999999999999999", false, 0},
      {"x", false, 0},
      {"", false, 0},
      {"-", false, 0},
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
      {"12a", false, 0},
  };
  for (const Case& c : cases) {
    int v = 0;
    EXPECT_EQ(ParseConsoleInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

// A nonzero number of either sign switches on. Text that is no int, too large a number included,
// prints an error and then sets 0. Without a value the line only reports; two spaces count as no
// value, because word 1 is then empty.
TEST_F(ConsoleTest, SwitchesTakeZeroOrOneAndReportTheValue) {
  struct Case {
    const char* line;
    bool Settings::*field;
    bool start, expected;
    const char* last_line;
    bool error;
  } cases[] = {
      {"gfx_rain 7", &Settings::gfx_rain, 0, 1, "gfx_rain is set to \"1\"", false},
      {"gfx_fog x", &Settings::gfx_fog, 1, 0, "gfx_fog is set to \"0\"", true},
      {"gfx_shadows 0", &Settings::gfx_shadows, 1, 0, "gfx_shadows is set to \"0\"", false},
      {"GFX_Worms 0", &Settings::gfx_worms, 1, 0, "gfx_worms is set to \"0\"", false},
      {"gfx_smooth_animation -3", &Settings::gfx_smooth_animation, 0, 1, "gfx_smooth_animation is set to \"1\"", false},
      {"gfx_chunks 99999999999999", &Settings::gfx_chunks, 1, 0, "gfx_chunks is set to \"0\"", true},
      {"gfx_chunks", &Settings::gfx_chunks, 1, 1, "gfx_chunks is \"1\"", false},
      {"gfx_fx_effects  0", &Settings::gfx_fx_effects, 1, 1, "gfx_fx_effects is \"1\"", false},
  };
  for (const Case& c : cases) {
    g.console.output.clear();
    // Member access binds tighter than .* does, so this reads as g.settings.*(c.field).
    g.settings.*c.field = c.start;
    ConsoleRun(g, c.line, true);
    EXPECT_EQ(g.settings.*c.field, c.expected) << c.line;
    EXPECT_EQ(Newest(), c.last_line) << c.line;
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), c.error ? 2u : 1u) << c.line;
    if (c.error) {
      // The conversion error comes first and the report of the value set after it.
      EXPECT_EQ(lines[0], std::string(kErr) + "convert string to integer value");
    }
  }
}

// The last argument of ConsoleRun decides here: with false the volume changes but nothing is
// printed or saved, with true both happen.
TEST_F(ConsoleTest, VolumesPrintAndSaveOnlyWhenShown) {
  ConsoleRun(g, "sound_volume 40", false);
  EXPECT_EQ(g.settings.sound_volume, 40);
  EXPECT_TRUE(g.console.output.empty());
  EXPECT_FALSE(FileExists(g.Path(ProfileSettingsPath("tester"))));

  ConsoleRun(g, "sound_volume 150", true);  // out of range: held at 100 %
  EXPECT_EQ(g.settings.sound_volume, 100);
  EXPECT_EQ(Newest(), "sound_volume is set to \"100%\"");
  IniFile ini(g.Path(ProfileSettingsPath("tester")));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("sound", "sound_volume", -1), 100);
  // The music volume was not touched, yet it is in the file: saving writes the other settings
  // along with the changed one.
  EXPECT_EQ(ini.ReadInteger("music", "music_volume", -1), 60);

  // Unlike a switch, a volume keeps its old value when the text is no number. The value is still
  // reported after the error.
  ConsoleRun(g, "music_volume loud", true);
  EXPECT_EQ(g.settings.music_volume, 60);
  // Lines() returns a temporary, which lives until the end of this statement, so indexing back
  // from its end is valid. -2 is the line before the newest.
  EXPECT_EQ(Lines().end()[-2], std::string(kErr) + "convert string to integer value");
  EXPECT_EQ(Newest(), "music_volume is set to \"60%\"");

  ConsoleRun(g, "music_volume", true);
  EXPECT_EQ(Newest(), "music_volume is 60%");
  // Held at the lower end, as 150 was held at the upper one.
  ConsoleRun(g, "music_volume -20", true);
  EXPECT_EQ(g.settings.music_volume, 0);
}

// Every settings row the console shows: typed, it sets the record, says so and
// lands in the profile's file when the file keeps it; alone, it says the value.
TEST_F(ConsoleTest, EverySettingRowRoundTripsThroughTheConsole) {
  for (const SettingRow& row : kSettingRows) {
    // Rows without a console form cannot be typed, so there is nothing to check for them.
    if (row.console == ConsoleForm::None) continue;
    // Picks a value that differs from the default, so that a command without effect is noticed. A
    // switch is flipped; a number goes to its maximum, or to its minimum if the maximum is the
    // default.
    const int other = row.type == SettingType::Bool ? 1 - row.def : (row.def == row.max ? row.min : row.max);
    const std::string shown = std::to_string(other) + (row.console == ConsoleForm::Percent ? "%" : "");
    g.console.output.clear();
    ConsoleRun(g, std::string(row.name) + " " + std::to_string(other), true);
    EXPECT_EQ(SettingValue(g.settings, row), other) << row.name;
    // The whole output is compared, so an extra error or warning line would fail here as well.
    EXPECT_EQ(Lines(), std::vector<std::string>{std::string(row.name) + " is set to \"" + shown + "\""}) << row.name;
    ConsoleRun(g, row.name, true);
    // The answer to a bare name depends on the form: a percentage stands without quotes, other
    // values are quoted, and a choice adds the row's help text in brackets.
    const std::string said = std::string(row.name) + " is " +
                             (row.console == ConsoleForm::Percent ? shown : "\"" + shown + "\"") +
                             (row.console == ConsoleForm::Choice ? std::string(" (") + row.help + ")" : "");
    EXPECT_EQ(Newest(), said);
    if (row.saved == kNotSaved) continue;
    IniFile ini(g.Path(ProfileSettingsPath("tester")));
    ASSERT_TRUE(ini.Load()) << row.name;
    EXPECT_EQ(ini.ReadInteger(row.section, row.key, -1), other) << row.name;
  }
}

// This setting refuses bad values where the volumes clamp them: after 3, -1 or a word the mode is
// still 2.
TEST_F(ConsoleTest, WindowModeRefusesWhatItDoesNotTakeAndSetsFullScreen) {
  ConsoleRun(g, "vid_window_mode 2", true);
  EXPECT_TRUE(g.settings.fullscreen);
  for (const char* line : {"vid_window_mode 3", "vid_window_mode -1", "vid_window_mode big"}) {
    ConsoleRun(g, line, true);
    EXPECT_EQ(Newest(), std::string(kErr) + "vid_window_mode takes 0, 1 or 2") << line;
    EXPECT_EQ(g.settings.window_mode, 2) << line;
  }
  ConsoleRun(g, "vid_window_mode 0", false);  // the game's own line: set, not saved
  EXPECT_FALSE(g.settings.fullscreen);
  IniFile ini(g.Path(ProfileSettingsPath("tester")));
  ASSERT_TRUE(ini.Load());
  // The file still holds the state of the shown "vid_window_mode 2", although the mode in memory
  // is now 0.
  EXPECT_EQ(ini.ReadInteger("display", "window_mode", -1), 2);
  EXPECT_EQ(ini.ReadInteger("display", "fullscreen", -1), 1);
}

// The list is alphabetical and exact, so a new command has to be added here too. Hidden commands
// such as "rain" work but do not appear.
TEST_F(ConsoleTest, CommandsListsExactlyTheCommandsThatExist) {
  ConsoleRun(g, "commands", true);
  // clang-format off
  const std::vector<std::string> expected = {
      "> clear",          "> commands",       "> disconnect",   "> exec",        "> gfx_chunks",
      "> gfx_fog",        "> gfx_fx_effects", "> gfx_rain",     "> gfx_shadows", "> gfx_smooth_animation",
      "> gfx_worms",      "> map2",           "> music_volume", "> quit",        "> record",
      "> restart",        "> sound_volume",   "> stoprecord",   "> system",      "> vid_sharp_scaling",
      "> vid_window_mode", "> win_map"};
  // clang-format on
  EXPECT_EQ(Lines(), expected);
  // Every listed name is a command the console knows.
  for (const char* name : kConsoleCommands) {
    g.console.output.clear();
    // Run without arguments, many of these print a complaint or nothing, which is fine; the check
    // is just that the name is recognised.
    ConsoleRun(g, name, true);
    for (const std::string& line : Lines()) EXPECT_EQ(line.find("Unknown command"), std::string::npos) << name;
  }
}

// The name becomes a file name in the user's folder: only a plain one arms a recording.
TEST_F(ConsoleTest, RecordTakesOnlyPlainNamesAndStopRecordCancels) {
  const struct {
    const char* line;
    bool arms;
  } cases[] = {
      {"record", true},
      {"record my_run-2", true},
      {"record ../../etc/x", false},
      {"record a/b", false},
      {"record C:x", false},
      {"record .hidden", false},
      {"record aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},  // 65 letters
  };
  for (const auto& c : cases) {
    // Starts each case unarmed. Otherwise a name that should be refused could pass or fail on what
    // the case before it left behind.
    g.replay = ReplayState{};
    ConsoleRun(g, c.line, true);
    EXPECT_EQ(g.replay.armed, c.arms) << c.line;
  }
  ConsoleRun(g, "record ok", true);
  EXPECT_EQ(g.replay.name, "ok");
  ConsoleRun(g, "stoprecord", true);
  EXPECT_FALSE(g.replay.armed);
}

// Checks both sides of the limit for each height: the lines shown fit, and one more would not. At
// 256 pixels, 15 lines put the top of the oldest at 256 - 14 * 15 - 36 = 10, and a sixteenth would
// start at -5.
TEST(ConsoleLayout, OutputLinesFitWholeAboveTheInputLine) {
  for (int h = 0; h <= 256; ++h) {
    const int n = ConsoleShownLines(h);
    const int top_of_oldest = h - (n - 1) * 15 - 36;  // lines are 15 pixels apart, the newest 36 above the edge
    if (n > 0) {
      EXPECT_GE(top_of_oldest, 0) << h;
    }
    EXPECT_LT(top_of_oldest - 15, 0) << h;  // and one more would be cut
  }
  EXPECT_EQ(ConsoleShownLines(256), 15);
}

// The message quotes the first word in lower case and drops the rest, so "HELP me" is reported as
// "help". "map" is unknown although "map2" exists: a prefix is not accepted as a command.
TEST_F(ConsoleTest, UnknownCommandsSaySoAndPointAtTheList) {
  for (const char* line : {"help", "HELP me", "map", "frobnicate 1", "map 3"}) {
    g.console.output.clear();
    ConsoleRun(g, line, true);
    const std::string word = LowerAscii(ConsoleWord(line, 0));
    EXPECT_EQ(Lines(), std::vector<std::string>{"Unknown command \"" + word + "\"; \"commands\" lists them."}) << line;
  }
}

// Several matches are listed under a line holding one space, and the input stays as typed. A
// single match replaces the input with the full lower-case name and a trailing space, ready for an
// argument. Beginnings of hidden commands, such as "ra" for "rain", are left alone so that
// completion does not reveal them.
TEST_F(ConsoleTest, TabCompletesListedCommandsOnly) {
  g.console.open = true;
  Type("g");
  ConsoleKeyUp(g, scan::kTab);
  const std::vector<std::string> expected = {" ",
                                             "> gfx_chunks",
                                             "> gfx_fog",
                                             "> gfx_fx_effects",
                                             "> gfx_rain",
                                             "> gfx_shadows",
                                             "> gfx_smooth_animation",
                                             "> gfx_worms"};
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(g.console.input, "g");

  struct Case {
    const char* typed;
    const char* input_after;
  } cases[] = {
      {"RES", "restart "}, {"sy", "system "}, {"ra", "ra"},     {"t", "t"},        {"bri", "bri"},
      {"len", "len"},      {"wes", "wes"},    {"map", "map2 "}, {"map2", "map2 "},
  };
  for (const Case& c : cases) {
    g.console.output.clear();
    g.console.input = c.typed;
    ConsoleKeyUp(g, scan::kTab);
    EXPECT_EQ(g.console.input, c.input_after) << c.typed;
  }
  // Everything on offer, and nothing hidden among it.
  g.console.output.clear();
  g.console.input.clear();
  ConsoleKeyUp(g, scan::kTab);
  const std::vector<std::string> all = Lines();
  // One more than the number of commands because of the separator line.
  ASSERT_EQ(all.size(), kConsoleCommandCount + 1);
  for (const char* hidden : {"rain", "brimel", "tavik", "lendmeyourquietbrassrattles", "weslotudran"})
    EXPECT_EQ(std::find(all.begin(), all.end(), std::string("> ") + hidden), all.end()) << hidden;
}

// These names are missing from the command list and from completion, yet ConsoleRun carries them
// out.
TEST_F(ConsoleTest, HiddenCommandsSetTheirFlags) {
  ConsoleRun(g, "rain", true);
  EXPECT_TRUE(g.settings.rain_on);
  EXPECT_EQ(Newest(), "Enjoy...");
  ConsoleRun(g, "brimel", true);
  EXPECT_TRUE(g.settings.blood_rain);
  EXPECT_EQ(Newest(), "#$FF0000FFBLOOD WEATHER, sissy...");
  ConsoleRun(g, "weslotudran", true);
  EXPECT_TRUE(g.settings.droppings_on);
  EXPECT_EQ(Newest(), "#$FF0000FFRealy?");
  ConsoleRun(g, "lendmeyourquietbrassrattles", true);
  EXPECT_EQ(Newest(), "Mmm... May be later? Try again.");
  // The picture is missing here: a graphics error line, then the announcement, and no crash.
  ConsoleRun(g, "tavik", true);
  EXPECT_FALSE(g.images.font.loaded);
  // The error is the line before the newest, so the announcement still follows after the failed
  // load.
  EXPECT_EQ(Lines().end()[-2].rfind("Error loading graphics: ", 0), 0u);
}

// Where transition is false, target is merely value-initialised. It may then equal a real target,
// so the test looks at it only together with transition.
struct Map2Case {
  GameScreen screen;
  std::string map_file;  // "" or a name; "x" exists
  std::string error;     // expected error text, "" for none
  bool transition;
  TransitionTarget target;
};

// Each case runs twice, as "restart" and as "map2" with the name typed, and both must behave
// alike. The menu answers with an error, credits and final scene ignore the request, and the
// minigames restart themselves without needing a map. In a mission the file must exist; its name
// is matched without regard to case, and a path that climbs out with ".." is reported as not
// found.
TEST_F(ConsoleTest, RestartAndMap2DependOnTheScreen) {
  t.dir.Write("data/maps/x.map", "map");
  const Map2Case cases[] = {
      {GameScreen::MainMenu, "data\\maps\\x.map", "Could't load map in main menu.", false, {}},
      {GameScreen::MainMenu, "", "Could't load map in main menu.", false, {}},
      {GameScreen::Credits, "data\\maps\\x.map", "", false, {}},
      {GameScreen::FinalScene, "data\\maps\\x.map", "", false, {}},
      {GameScreen::Minigame1, "", "", true, TransitionTarget::ToMinigame1},
      {GameScreen::Minigame2, "", "", true, TransitionTarget::ToMinigame2},
      {GameScreen::Mission, "", "No map to reload.", false, {}},
      {GameScreen::Mission, "data\\maps\\gone.map", "Map data\\maps\\gone.map not found.", false, {}},
      {GameScreen::Mission, "data\\..\\..\\x.map", "Map data\\..\\..\\x.map not found.", false, {}},
      {GameScreen::Mission, "DATA\\Maps\\X.MAP", "", true, TransitionTarget::ToMission},
      // Reached from the main menu, the options screen plays no map.
      {GameScreen::Options, "data\\maps\\x.map", "Could't load map in main menu.", false, {}},
  };
  for (const Map2Case& c : cases) {
    for (const bool via_restart : {true, false}) {
      const std::string what =
          std::string(GameScreenName(c.screen)) + " '" + c.map_file + "'" + (via_restart ? " restart" : " map2");
      g.console.output.clear();
      g.console.open = true;
      g.esc_menu.open = true;
      g.state = GameState{};
      g.state.screen = c.screen;
      // For "map2" this stays empty, so a name found here afterwards must come from the typed
      // line.
      g.state.map_file = via_restart ? c.map_file : "";
      g.mission_load.current_map = c.map_file;  // the map being played restarts
      ConsoleRun(g, via_restart ? "restart" : "map2 " + c.map_file, true);
      EXPECT_EQ(g.state.transition_active, c.transition) << what;
      if (c.transition) {
        EXPECT_EQ(g.state.transition_target, c.target) << what;
        EXPECT_FALSE(g.esc_menu.open) << what;  // a restarted map starts unpaused
      }
      const std::vector<std::string> lines = Lines();
      if (!c.error.empty()) {
        ASSERT_EQ(lines.size(), 1u) << what;
        EXPECT_EQ(lines[0], kErr + c.error) << what;
      } else if (c.target == TransitionTarget::ToMission && c.transition) {
        ASSERT_EQ(lines.size(), 1u) << what;
        EXPECT_EQ(lines[0], "Map - " + c.map_file + " loaded complete.") << what;
        EXPECT_EQ(g.state.map_file, c.map_file) << what;
        EXPECT_TRUE(g.state.restart_same_map) << what;
      } else {
        EXPECT_TRUE(lines.empty()) << what;
      }
      if (c.screen == GameScreen::Minigame1 || c.screen == GameScreen::Minigame2) {
        // Restarting a minigame also closes the console.
        EXPECT_FALSE(g.console.open);
      }
    }
  }
}

TEST_F(ConsoleTest, RestartMarksOnlyASwitchThatComesForTheMapBeingPlayed) {
  t.dir.Write("data/maps/x.map", "map");
  t.dir.Write("data/maps/y.map", "map");
  const std::string x = "data\\maps\\x.map", y = "data\\maps\\y.map";
  // Puts the game on the given screen with x as the map being played. Options, pause menu and
  // output are reset too, because the cases below change them and share one game.
  auto reset = [&](GameScreen screen) {
    g.state = GameState{};
    g.options = OptionsScreenState{};
    g.esc_menu = EscMenuState{};
    g.console.output.clear();
    g.state.screen = screen;
    g.mission_load.current_map = x;
  };

  // During a fade the request is ignored, and so must the mark be (F2 or a typed line alike).
  for (const char* line : {"restart", "map2 data\\maps\\y.map"}) {
    reset(GameScreen::Mission);
    // A fade to the main menu is already under way. Neither line may redirect it, set a map or
    // leave the restart mark, since a mark left behind would carry over to whichever map starts
    // next.
    g.state.transition_active = true;
    g.state.transition_target = TransitionTarget::ToMainMenu;
    ConsoleRun(g, line, true);
    EXPECT_FALSE(g.state.restart_same_map) << line;
    EXPECT_TRUE(g.state.map_file.empty()) << line;
    EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMainMenu) << line;
  }

  // A map set for the next start does not replace the one being played.
  reset(GameScreen::Mission);
  // map_file names the map for the next start and current_map the one being played. A restart goes
  // by the second and overwrites the first.
  g.state.map_file = y;
  ConsoleRun(g, "restart", true);
  EXPECT_EQ(g.state.map_file, x);
  EXPECT_TRUE(g.state.restart_same_map);

  // Another map is a fresh start, not a restart.
  reset(GameScreen::Mission);
  ConsoleRun(g, "map2 " + y, true);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_FALSE(g.state.restart_same_map);

  // The options screen over the menu has no map, even with an old one remembered.
  reset(GameScreen::Options);
  ConsoleRun(g, "restart", true);
  EXPECT_FALSE(g.state.transition_active);
  EXPECT_FALSE(g.state.restart_same_map);
  EXPECT_EQ(g.state.screen, GameScreen::Options);
  EXPECT_EQ(Newest(), std::string(kErr) + "Could't load map in main menu.");

  // Over a paused mission it restarts that mission, straight from the mission screen.
  for (const GameScreen paused : {GameScreen::Mission, GameScreen::Minigame2}) {
    reset(GameScreen::Options);
    // These two fields are what separates options opened from a pause from options opened from the
    // main menu. With them set, the restart first returns to the paused screen and then starts its
    // transition from there.
    g.options.from_pause_menu = true;
    g.options.return_screen = paused;
    // Changed only in memory. The file has to hold 48 afterwards, so the restart must save the
    // bindings before they are read again.
    g.keys.p1.push_bomb = 48;
    ConsoleRun(g, "restart", true);
    EXPECT_EQ(g.state.screen, paused);
    ASSERT_TRUE(g.state.transition_active);
    EXPECT_EQ(g.state.transition_target,
              paused == GameScreen::Mission ? TransitionTarget::ToMission : TransitionTarget::ToMinigame2);
    // The mark belongs to missions; a restarted minigame does not set it.
    EXPECT_EQ(g.state.restart_same_map, paused == GameScreen::Mission);
    EXPECT_FALSE(g.options.from_pause_menu);
    KeyBindings read;
    ReadKeyBindings(g.Path(kKeyBindingsPath), read);
    EXPECT_EQ(read.p1.push_bomb, 48);  // the restart reads them from the file
  }
}

// A mission start is either a restart or a start as from the menu, so the two flags must be
// opposite. Typing the current map's name counts as a restart whatever its letter case, and with
// no current map a named one is a fresh start.
TEST_F(ConsoleTest, Map2ToAnotherMapStartsItAsTheMenuWould) {
  t.dir.Write("data/maps/x.map", "map");
  t.dir.Write("data/maps/y.map", "map");
  struct Case {
    const char* current;
    const char* typed;
    bool restart;
  };
  for (const Case& c :
       {Case{"data\\maps\\x.map", "map2 data\\maps\\x.map", true},
        Case{"data\\maps\\x.map", "map2 DATA\\MAPS\\X.MAP", true},
        Case{"data\\maps\\x.map", "map2 data\\maps\\y.map", false}, Case{"", "map2 data\\maps\\y.map", false}}) {
    g.state = GameState{};
    g.state.screen = GameScreen::Mission;
    g.mission_load.current_map = c.current;
    ConsoleRun(g, c.typed, true);
    EXPECT_TRUE(g.state.transition_active) << c.typed;
    EXPECT_EQ(g.state.restart_same_map, c.restart) << c.current << " " << c.typed;
    EXPECT_EQ(g.state.start_as_from_menu, !c.restart) << c.current << " " << c.typed;
  }
}

// On the main menu and in the final scene the command does nothing. From a mission it starts the
// switch to the main menu and closes the pause menu. It works without being shown and in upper
// case.
TEST_F(ConsoleTest, DisconnectLeavesGameScreensOnly) {
  for (GameScreen s : {GameScreen::MainMenu, GameScreen::FinalScene}) {
    g.state = GameState{};
    g.state.screen = s;
    ConsoleRun(g, "disconnect", false);
    EXPECT_FALSE(g.state.transition_active) << GameScreenName(s);
  }
  g.state = GameState{};
  g.state.screen = GameScreen::Mission;
  g.esc_menu.open = true;
  ConsoleRun(g, "DISCONNECT", false);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMainMenu);
  EXPECT_FALSE(g.esc_menu.open);
}

TEST_F(ConsoleTest, QuitClearAndSystem) {
  ConsoleRun(g, "system", true);
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Video adapter: null device");
  EXPECT_EQ(lines[2], "Max texture size: 16384x16384");
  g.console.scroll = 2;
  ConsoleRun(g, "clear", true);
  // "clear" leaves one line in the output, not none, and moves the view back to the newest line.
  EXPECT_EQ(g.console.output.size(), 1u);
  EXPECT_EQ(g.console.scroll, 0);
  EXPECT_FALSE(t.platform.quit);
  ConsoleRun(g, "quit", true);
  EXPECT_TRUE(t.platform.quit);
  // Empty lines and a bare "exec" are quietly ignored.
  g.console.output.clear();
  for (const char* line : {"", " ", "exec"}) ConsoleRun(g, line, true);
  EXPECT_TRUE(g.console.output.empty());
}

// Both spellings, "loop" and "Loop.cfg", must be recognised as the script already running. The
// line after the refused calls still runs, which gfx_fog shows. The announcement is the newest
// line, so it is printed after the script's commands and not before them.
TEST_F(ConsoleTest, ScriptThatExecsItselfRunsOnce) {
  t.dir.Write("data/loop.cfg", "gfx_rain 0\r\nexec loop\r\nEXEC Loop.cfg\r\ngfx_fog 0\r\n");
  ConsoleRun(g, "exec loop", true);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "execing loop.cfg"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "gfx_rain is set to \"0\""), 1);
  EXPECT_EQ(Newest(), "execing loop.cfg");
  EXPECT_FALSE(g.settings.gfx_fog);
  // A name left in this list would make the next exec of that script look like a recursion.
  EXPECT_TRUE(g.console.running_scripts.empty());
}

// The loop here goes through a second script, so comparing with the innermost one would not catch
// it. b's call back to a gives the one error, and each script's own command runs once.
TEST_F(ConsoleTest, ScriptsThatExecEachOtherStop) {
  t.dir.Write("data/a.cfg", "gfx_rain 0\nexec b\n");
  t.dir.Write("data/b.cfg", "gfx_fog 0\nexec a\n");
  ConsoleExec(g, "a");
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "gfx_rain is set to \"0\""), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "gfx_fog is set to \"0\""), 1);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(kErr); }), 1);
  EXPECT_EQ(Newest(), "execing a.cfg");
  EXPECT_TRUE(g.console.running_scripts.empty());

  // A long chain of distinct scripts is cut at the depth limit.
  for (int i = 0; i < 20; ++i)
    t.dir.Write("data/chain" + std::to_string(i) + ".cfg", "exec chain" + std::to_string(i + 1) + "\n");
  g.console.output.clear();
  // No script repeats in this chain, so the check for running scripts cannot end it and the depth
  // limit has to. There are as many announcements as the limit allows, and one error for the
  // script beyond it.
  ConsoleExec(g, "chain0");
  const std::vector<std::string> chain = Lines();
  EXPECT_EQ(std::count_if(chain.begin(), chain.end(), [](const std::string& l) { return l.starts_with("execing"); }),
            static_cast<long>(kConsoleMaxScriptDepth));
  EXPECT_EQ(std::count_if(chain.begin(), chain.end(), [](const std::string& l) { return l.starts_with(kErr); }), 1);
}

// No script calls itself, directly or through another, so the total number of commands is what has
// to be bounded. One error in all is expected, so the stop must end the outer scripts quietly
// instead of being reported again at each level.
TEST_F(ConsoleTest, ScriptsThatRunEachOtherManyTimesStopAtTheCommandBound) {
  // Eight scripts, each but the last running the next five times: 5^7 runs of the last one.
  for (int i = 0; i < 7; ++i) {
    std::string text;
    for (int k = 0; k < 5; ++k) text += "exec fan" + std::to_string(i + 1) + "\n";
    t.dir.Write("data/fan" + std::to_string(i) + ".cfg", text + "gfx_rain 0\n");
  }
  t.dir.Write("data/fan7.cfg", "gfx_fog 0\n");
  ConsoleExec(g, "fan0");
  const std::vector<std::string> lines = Lines();
  const auto errors =
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(kErr); });
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Newest(), std::string(kErr) + "exec fan0.cfg: stopped after " + std::to_string(kConsoleMaxScriptCommands) +
                          " commands");
  // The count stays at the bound after the stop and is reset when the next script is started from
  // outside.
  EXPECT_EQ(g.console.script_commands, kConsoleMaxScriptCommands);
  EXPECT_TRUE(g.console.running_scripts.empty());

  // The next run starts with a fresh count and runs to its end.
  g.console.output.clear();
  ConsoleExec(g, "fan6");
  EXPECT_EQ(Newest(), "execing fan6.cfg");
  // fan6 has 6 lines of its own, five exec and one switch, and each of its five calls to fan7 runs
  // 1 more: 6 + 5 = 11.
  EXPECT_EQ(g.console.script_commands, 6u + 5u);
}

// Covers the scripts that cannot run as written. A path leading out of the data folder gets the
// same answer as a missing file.
TEST_F(ConsoleTest, BadScriptsHaveDefinedOutcomes) {
  ConsoleExec(g, "missing");
  EXPECT_EQ(Newest(), std::string(kErr) + "missing.cfg not found in Ferrodune directory");
  ConsoleExec(g, "../outside");
  EXPECT_EQ(Newest(), std::string(kErr) + "../outside.cfg not found in Ferrodune directory");

  // Megabytes of commands: refused before anything runs.
  std::string big;
  while (big.size() < 3 * 1024 * 1024) big += "gfx_rain 0\n";
  t.dir.Write("data/big.cfg", big);
  // The script would turn this off, so finding it still on proves that not one line ran.
  g.settings.gfx_rain = true;
  ConsoleExec(g, "big");
  EXPECT_TRUE(g.settings.gfx_rain);
  EXPECT_EQ(Newest(), std::string(kErr) + "big.cfg is too large for a script");

  // Binary bytes, a BOM, a line without an end and one very long line.
  std::string junk = "\xEF\xBB\xBFgfx_fog 0\n";
  // Adds the 256 byte values in turn, among them NUL and both line-end characters, so this stretch
  // breaks into several lines. The commands around it must still take effect: the first one
  // despite the byte order mark, the last one despite the missing line end.
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  junk += "\n" + std::string(20000, 'z') + "\ngfx_chunks \x01\ngfx_worms 0";
  t.dir.Write("data/junk.cfg", junk);
  ConsoleExec(g, "junk");
  EXPECT_FALSE(g.settings.gfx_fog);
  EXPECT_FALSE(g.settings.gfx_chunks);  // the conversion error sets 0
  EXPECT_FALSE(g.settings.gfx_worms);
  EXPECT_EQ(Newest(), "execing junk.cfg");
}

// SetUp already ran InitConsole without this file; the second call finds it. gfx_rain is not in
// the script and must keep its value.
TEST_F(ConsoleTest, AutoexecRunsAtStartAndKeepsItsSwitches) {
  t.dir.Write("data/autoexec.cfg", "gfx_shadows 0\ngfx_smooth_animation 1\n");
  InitConsole(g);
  EXPECT_FALSE(g.settings.gfx_shadows);
  EXPECT_TRUE(g.settings.gfx_smooth_animation);
  EXPECT_TRUE(g.settings.gfx_rain);
  EXPECT_EQ(Newest(), "execing autoexec.cfg");
}

// Checks the three limits on a printed line: its length, its characters and the number of lines
// kept. Tab and control characters become '?', so "tab\there\x01" starts as "tab?here?". When the
// output is full the oldest lines go and the newest stay.
TEST_F(ConsoleTest, PrintedLinesAreBoundedAndLogged) {
  ConsolePrint(g, "#$FF0000FFred line");
  ConsoleError(g, "something broke");
  ConsolePrint(g, std::string("tab\there\x01") + std::string(5000, 'x'));
  EXPECT_EQ(Newest().size(), kConsoleMaxLine);
  EXPECT_EQ(Newest().substr(0, 9), "tab?here?");
  for (int i = 0; i < 3000; ++i) ConsolePrint(g, "line " + std::to_string(i));
  EXPECT_EQ(g.console.output.size(), kConsoleMaxOutput);
  EXPECT_EQ(Newest(), "line 2999");

  // Opened in binary so that the line ends are seen as written. The game still holds the log open,
  // so the lines must have reached the file already when they were printed.
  std::ifstream in(g.log_path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string log = ss.str();
  EXPECT_NE(log.find("\r\n#$FF0000FFred line\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nError : something broke\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\nline 2999\r\n"), std::string::npos);
}

// Walks through one editing session, in which later steps rely on what earlier ones left in the
// history and the output. A new step in the middle can therefore shift the results below it.
TEST_F(ConsoleTest, LineEditorHistoryAndScrolling) {
  g.console.open = true;
  Type("gfx_rain 0");
  // None of these four may enter the input line. The last is a Latin-1 letter, which pasting
  // accepts but typing does not.
  ConsoleKeyPress(g, '\t');
  ConsoleKeyPress(g, '`');
  ConsoleKeyPress(g, '{');
  ConsoleKeyPress(g, static_cast<char>(0xe9));
  EXPECT_EQ(g.console.input, "gfx_rain 0");
  ConsoleKeyPress(g, '\r');
  EXPECT_FALSE(g.settings.gfx_rain);
  EXPECT_EQ(Lines().front(), "gfx_rain 0");  // the typed line is printed as typed
  EXPECT_TRUE(g.console.input.empty());
  Type("gfx_fog 00");
  ConsoleKeyPress(g, '\b');
  ConsoleKeyPress(g, '\r');
  ConsoleKeyPress(g, '\r');  // empty: nothing
  // History is newest first behind a permanent empty entry at index 0, which is the blank line
  // Down returns to. Pressing Enter on an empty line adds nothing.
  EXPECT_EQ(g.console.history, (std::vector<std::string>{"", "gfx_fog 0", "gfx_rain 0"}));

  // Up moves to older entries and Down back, and both stop at the ends: the third Up stays on
  // "gfx_rain 0" and the third Down stays on the blank line.
  ConsoleKeyUp(g, scan::kUp);
  EXPECT_EQ(g.console.input, "gfx_fog 0");
  ConsoleKeyUp(g, scan::kUp);
  ConsoleKeyUp(g, scan::kUp);
  EXPECT_EQ(g.console.input, "gfx_rain 0");
  ConsoleKeyUp(g, scan::kDown);
  ConsoleKeyUp(g, scan::kDown);
  ConsoleKeyUp(g, scan::kDown);
  EXPECT_EQ(g.console.input, "");

  Type(std::string(500, 'a'));
  EXPECT_EQ(g.console.input.size(), kConsoleMaxInput);

  for (int i = 0; i < 40; ++i) ConsolePrint(g, "line " + std::to_string(i));
  const int lines = static_cast<int>(g.console.output.size());
  // 256 is the height of the fully open console, so a page is the 15 lines it shows.
  const int page = ConsoleShownLines(256);
  ConsoleKeyDown(g, scan::kPageUp);
  EXPECT_EQ(g.console.scroll, page);
  for (int i = 0; i < lines; ++i) ConsoleKeyDown(g, scan::kPageUp);
  // Scrolling stops one short of the number of lines, so at least the oldest line stays in view.
  EXPECT_EQ(g.console.scroll, lines - 1);
  ConsoleKeyDown(g, scan::kPageDown);
  EXPECT_EQ(g.console.scroll, lines - 1 - page);
  ConsoleKeyDown(g, scan::kEnd);
  EXPECT_EQ(g.console.scroll, 0);
  g.state.wheel_up = true;
  ConsoleStep(g);
  EXPECT_EQ(g.console.scroll, 1);
  // The step has to use up the wheel flag, or one notch would go on scrolling with each step.
  EXPECT_FALSE(g.state.wheel_up);
  g.state.middle_down = true;
  ConsoleStep(g);
  EXPECT_EQ(g.console.scroll, 0);

  // Closed, the console takes no keys.
  g.console.open = false;
  g.console.input.clear();
  Type("abc");
  ConsolePaste(g, "abc");
  EXPECT_TRUE(g.console.input.empty());
}

// The clipboard holds UTF-8 while the input line holds one byte per character. C3 A9 therefore
// becomes the single byte E9, and characters beyond Latin-1 are dropped. The first line end
// finishes the paste, so a clipboard with several lines cannot run commands.
TEST_F(ConsoleTest, PasteKeepsOneLineOfPrintableLatin1) {
  g.console.open = true;
  struct Case {
    std::string clip;
    std::string input;
  } cases[] = {
      {"map2 data\\maps\\a.map", "map2 data\\maps\\a.map"},
      {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC!", "caf\xE9 !"},  // é kept as Latin-1, CJK dropped
      {"first\nsecond", "first"},
      {"a\tb\x01\x7f\xC2\x85z", "a bz"},  // control characters, C1 included, dropped
      {"\xFF\xFE\x80x\xC3", "x"},         // stray bytes
      {"\xF0\x9F\x98\x80ok", "ok"},       // outside the basic plane
  };
  for (const Case& c : cases) {
    g.console.input.clear();
    ConsolePaste(g, c.clip);
    EXPECT_EQ(g.console.input, c.input);
  }
  g.console.input.clear();
  // A clipboard of 1 MiB is cut at the same limit as typing.
  ConsolePaste(g, std::string(1 << 20, 'q'));
  EXPECT_EQ(g.console.input.size(), kConsoleMaxInput);
}

TEST_F(ConsoleTest, ConsoleKeyOpensAndSlides) {
  g.console.input = "half typed";
  // Opening must drop both the half-typed line and the pending click, so that the click does not
  // reach the screen behind the console.
  g.state.left_down = true;
  Press(scan::kGrave);
  EXPECT_TRUE(g.console.open);
  EXPECT_TRUE(g.console.input.empty());
  EXPECT_FALSE(g.state.left_down);
  // The step inside Press already moves the console by 50 pixels. Further steps take it to 256,
  // where it stops.
  EXPECT_EQ(g.console.height, 50);
  EXPECT_TRUE(g.console.visible);
  for (int i = 0; i < 10; ++i) ConsoleStep(g);
  EXPECT_EQ(g.console.height, 256);
  Press(scan::kGrave);
  EXPECT_FALSE(g.console.open);
  // With the step inside Press these make six, and at 50 pixels each that is 300, enough to cover
  // the 256.
  for (int i = 0; i < 5; ++i) ConsoleStep(g);
  EXPECT_EQ(g.console.height, 0);
  EXPECT_FALSE(g.console.visible);
}

// Sends random input through the ways into the console and checks the limits after each round. The
// fixed seed lets a failing run be repeated.
TEST_F(ConsoleTest, RandomBytesEverywhereStayBounded) {
  std::mt19937 rng(12345);
  const char* const words[] = {"gfx_rain", "exec",   "map2",  "restart",    "sound_volume", "music_volume", "clear",
                               "commands", "system", "tavik", "disconnect", "#$",           "^&",           "map"};
  auto junk = [&](size_t max_len) {
    // About half the strings start with a known word, so that the code behind the commands is
    // reached and not just the answer to unknown ones.
    std::string s = rng() % 2 ? std::string(words[rng() % std::size(words)]) + " " : std::string();
    const size_t n = rng() % max_len;
    // Three characters in four are printable ASCII, 32 to 126, and the rest are arbitrary bytes.
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(rng() % 4 ? 32 + rng() % 95 : rng() % 256);
    return s;
  };
  g.console.open = true;
  for (int i = 0; i < 1500; ++i) {
    g.state.screen = static_cast<GameScreen>(rng() % 7);
    // During a transition map requests are ignored, so without this reset the first accepted one
    // would block those that follow.
    g.state.transition_active = false;
    switch (rng() % 5) {
      case 0: ConsoleRun(g, junk(3000), rng() % 2); break;
      case 1: ConsolePaste(g, junk(3000)); break;
      case 2: ConsoleKeyPress(g, static_cast<char>(rng() % 256)); break;
      case 3: ConsoleKeyUp(g, static_cast<int>(rng() % 256)); break;
      default:
        t.dir.Write("data/fuzz.cfg", junk(20000));
        ConsoleExec(g, "fuzz");
        break;
    }
    ASSERT_LE(g.console.output.size(), kConsoleMaxOutput);
    ASSERT_LE(g.console.input.size(), kConsoleMaxInput);
    ASSERT_LE(g.console.history.size(), kConsoleMaxHistory);
    ASSERT_GE(g.console.history_index, 0);
    // Together with the check before it, this demands a valid index after each round, and so a
    // history that is never empty.
    ASSERT_LT(g.console.history_index, static_cast<int>(g.console.history.size()));
    ASSERT_TRUE(g.console.running_scripts.empty());
    // The error prefix in kErr is 17 characters long, so an error whose text alone fills
    // kConsoleMaxLine stays within this allowance of 20.
    for (const std::string& line : g.console.output) ASSERT_LE(line.size(), kConsoleMaxLine + 20);
  }
}

}  // namespace
