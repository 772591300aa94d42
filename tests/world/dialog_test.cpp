/*
 * Plays dialog scripts through a real game, and checks the text wrapping and the script checker on
 * their own. The fixture puts a script zone under the player; updating the zones opens the dialog
 * and runs the start block, and a key or click then picks an answer whose command jumps to another
 * block or closes the dialog. Script variables outlive a closed dialog, so a second visit can
 * differ. Input counts only after a short delay, so the clock has to move before a press.
 */
#include <gtest/gtest.h>

#include "engine/scancodes.h"
#include "map_fixture.h"
#include "world/dialog_check.h"

namespace {

// The ring map with a script zone on player 1's cell (2, 2) running data/scripts/t.txt.
struct DialogGame : MapGame {
  // The map and the script have to be in the temporary folder before the map is read and the zone
  // opened. A delay of 0 makes the zone open once; with a positive one it opens again after
  // counting down.
  explicit DialogGame(const std::string& script, const std::string& start = "main", uint32_t delay = 0) {
    MapFileData d = RingMap(2);
    ScriptZone z;
    z.active = 1;
    // Cell 2 times 48 pixels gives 96 on both axes.
    z.x = 96;
    z.y = 96;
    z.width = 48;
    z.height = 48;
    z.script = "t.txt";
    z.start_block = start;
    z.rearm_delay = delay;
    d.script_zones.push_back(z);
    WriteMap(dir, "data/maps/training/t.map", d);
    dir.Write("data/scripts/t.txt", script);
    EXPECT_TRUE(Read("data\\maps\\training\\t.map"));
    UpdatePlayerRects(g, 1);
  }
  DialogState& D() { return g.mission.dialog; }
  void Open() { UpdateScriptZones(g); }
  // A key pressed after the input delay.
  void Press(int scan) {
    // One second is well past the 200 ms input delay. The game's own clock is set by hand because
    // no frame loop runs here.
    platform.now_ms += 1000;
    g.state.now_ms = static_cast<int64_t>(platform.now_ms);
    g.input.SetKey(scan, true);
    g.input.PollInput();
    UpdateDialog(g);
    // The release is polled too, so that the next press of the same key counts as a new one.
    g.input.SetKey(scan, false);
    g.input.PollInput();
  }
};

// The first visit greets the pilot; block who then sets $met, and on the next visit the "if"
// replaces the greeting, since "text" starts afresh where "text+" appends.
constexpr const char* kTalk = R"(block main
text Hello, Pilot.
if isset $met
text Back again.
}
var Who are you?
cmd goto who
var Bye.
cmd quit main
}
block who
set $met 1
text I am the Computer.
var Bye.
cmd quit main
}
)";

}  // namespace

TEST(Dialog, ZoneOpensBlockAndAnswersChooseTheNext) {
  DialogGame t(kTalk, "main", 300);
  t.Open();
  ASSERT_TRUE(t.D().open);
  EXPECT_EQ(t.D().text, "Hello, Pilot.");  // the text keeps its case
  EXPECT_EQ(t.D().answer_text[0], "Who are you?");
  EXPECT_EQ(t.D().answer_command[1], "quit main");
  EXPECT_EQ(t.D().answer_text[2], "");
  t.Press(2);  // "1": who
  EXPECT_EQ(t.D().text, "I am the Computer.");
  t.Press(scan::kEnter);  // answer 1: quit
  EXPECT_FALSE(t.D().open);
  // Next visit, once the zone has counted down: the variable takes the other branch.
  for (int i = 0; i < 5; ++i) t.Open();
  ASSERT_TRUE(t.D().open);
  EXPECT_EQ(t.D().text, "Back again.");
}

TEST(Dialog, InputWaitsForTheDelayAndKeysNeedAnAnswer) {
  DialogGame t(kTalk);
  t.Open();
  t.g.input.SetKey(2, true);
  t.g.input.PollInput();
  UpdateDialog(t.g);  // within 200 ms of opening
  EXPECT_EQ(t.D().text, "Hello, Pilot.");
  t.g.input.SetKey(2, false);
  // Digit keys have scan codes one above their digit: 2 is "1", 3 is "2" and 4 is "3".
  t.Press(4);  // "3": no third answer
  EXPECT_EQ(t.D().text, "Hello, Pilot.");
  t.Press(3);  // "2": quit
  EXPECT_FALSE(t.D().open);
}

TEST(Dialog, MouseClicksTheAnswerUnderThePointer) {
  DialogGame t(kTalk);
  t.Open();
  // One text row at 364: answers start 32 lower, 18 apart.
  EXPECT_EQ(AnswerAt(t.D(), 300, 396), 1);
  // Answer 2 starts at 396 + 18 = 414, so 420 falls in its row.
  EXPECT_EQ(AnswerAt(t.D(), 300, 420), 2);
  EXPECT_EQ(AnswerAt(t.D(), 100, 396), 0);
  EXPECT_EQ(AnswerAt(t.D(), 300, 460), 0);
  t.g.state.mouse_x = 300;
  t.g.state.mouse_y = 397;
  t.g.state.left_clicked = true;
  // Scan code 0 picks no answer; the call only moves the clock past the delay and updates the
  // dialog, leaving the click to choose.
  t.Press(0);
  EXPECT_FALSE(t.g.state.left_clicked);  // consumed
  EXPECT_EQ(t.D().text, "I am the Computer.");
}

TEST(Dialog, ZoneWithoutDelayOpensOnce) {
  DialogGame t(kTalk);
  t.Open();
  t.Press(3);
  for (int i = 0; i < 10; ++i) t.Open();
  EXPECT_FALSE(t.D().open);
  EXPECT_EQ(t.g.mission.map.script_zones[0].active, 0);
}

TEST(Dialog, Statements) {
  DialogGame t(R"(block main
set $a 7
mod $a add 5
mod $a mul $a
mod $b := $a
mod $b div 5
mod $c let word
text A
text+ $a
text# $b
text# tail
text+  end
var 1
var 2
var 3
var 4
var 5
var 6
var 7
if $zero
text never
}
if $a
text+ !
}
if $a >= 144
text+ ge
}
if $c == word
text+ eq
}
if $c <> word
text+ ne
}
unset $c
if !isset $c
text+ gone
}
die
text never
}
)");
  t.Open();
  // $a is (7 + 5) squared, 144, and $b is 144 / 5 = 28. "text#" puts a space before a value but
  // none before plain words, and "text+" keeps the second of two spaces, as in " end".
  EXPECT_EQ(t.D().text, "A144 28tail end!geeqgone");
  EXPECT_EQ(t.D().answer_text[5], "6");  // beyond six is dropped
  EXPECT_TRUE(t.D().open);               // die stops the block, not the dialog
}

// One "if" flag: a nested group's end does not lift what the inner "if" set.
TEST(Dialog, NestedGroupsShareOneSkipFlag) {
  DialogGame t(R"(block main
set $one 1
if $one
if $zero
text inner
}
text after
}
text+ tail
}
)");
  t.Open();
  // The dialog's text starts as "...". The inner "if" fails, so "after" is skipped as well; the
  // outer brace lifts the flag and "tail" is appended.
  EXPECT_EQ(t.D().text, "...tail");
}

TEST(Dialog, HealingAndReadOnlyValues) {
  DialogGame t(R"(block main
if #player_need_healing
@heal_player
text healed
}
text+ #player.health
text# #player.max_health
text# #anything
}
)");
  // The wound has to be set before the zone opens, because the block runs at once on opening.
  t.g.mission.players.p[1].health = 1;
  t.Open();
  EXPECT_EQ(t.g.mission.players.p[1].health, 3);
  // The two health values are followed by 0, which is what an unknown name after # reads as.
  EXPECT_EQ(t.D().text, "healed3 3 0");
}

TEST(Dialog, ErrorsNameScriptAndLine) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"block other\n}\n", "dialog script error: Block \"main\" not found. (t.txt)"},
      {"block main\nset x 1\n}\n", "Invalid variable name (x). Line 1 (t.txt)"},
      {"block main\nif isset y\n}\n}\n", "Invalid variable name (y). Line 1"},
      {"block main\nset $a x\nif $a > 3\n}\n}\n", "String to Int conversion error. Line 2"},
      {"block main\nmod $a div 0\n}\n", "Cannot complete \"div\" command. Line 1"},
      {"block main\nmod $a add x\n}\n", "Cannot complete \"add\" command. Line 1"},
      {"block main\nfly away\n}\n", "Unknown statement 'fly'. Line 1"},
  };
  for (const Case& c : cases) {
    DialogGame t(c.script);
    t.Open();
    EXPECT_TRUE(t.ConsoleHas(c.error)) << c.script;
    EXPECT_TRUE(t.D().open);
  }
  DialogGame missing("");
  // The fixture has already written the script, so it is deleted here before the zone asks for it.
  // Unlike an error inside a script, a missing file leaves the dialog closed.
  std::filesystem::remove(missing.dir.path() + "/data/scripts/t.txt");
  missing.Open();
  EXPECT_TRUE(missing.ConsoleHas("dialog script error: File not found: data\\scripts\\t.txt"));
  EXPECT_FALSE(missing.D().open);
}

TEST(Dialog, HugeInputStaysBounded) {
  DialogGame big("block main\ntext " + std::string(kMaxScriptBytes, 'x') + "\n}\n");
  big.Open();
  EXPECT_TRUE(big.ConsoleHas("dialog script error: file too large: data\\scripts\\t.txt"));
  EXPECT_FALSE(big.D().open);

  std::string piles = "block main\ntext " + std::string(3000, 'y') + "\n";
  // Together with the first line this makes 21 pieces of 3000 letters, far more than the 4096 the
  // text may hold.
  for (int i = 0; i < 20; ++i) piles += "text+ " + std::string(3000, 'z') + "\n";
  DialogGame long_text(piles + "}\n");
  long_text.Open();
  EXPECT_EQ(long_text.D().text.size(), 4096u);
}

TEST(Dialog, ArithmeticWrapsLikeThirtyTwoBits) {
  DialogGame t(R"(block main
set $a 2147483647
mod $a add 1
set $b -2147483648
mod $b div -1
set $c -7
mod $c div 2
text+ $a
text# $b
text# $c
}
)");
  t.Open();
  // The largest number plus 1 wraps to the smallest; the smallest divided by -1 wraps back to
  // itself, a division C++ leaves undefined for int. -7 / 2 drops its fraction towards zero.
  EXPECT_EQ(t.D().text, "...-2147483648 -2147483648 -3");
}

TEST(Dialog, AnswerCommands) {
  const std::string script = "block main\nvar a\ncmd quit later\nvar b\ncmd deactivate\nvar c\ncmd end_game\n}\n";
  {
    DialogGame t(script, "main", 300);
    t.Open();
    t.Press(2);
    EXPECT_FALSE(t.D().open);
    // "quit" only stores the name of the next start block: the script has no block "later", yet
    // the dialog closes normally.
    EXPECT_EQ(t.g.mission.map.script_zones[0].start_block, "later");
  }
  {
    // The delay matters here: a zone without one is switched off by its single opening, which
    // would hide what "deactivate" does.
    DialogGame t(script, "main", 300);
    t.Open();
    t.Press(3);
    EXPECT_EQ(t.g.mission.map.script_zones[0].active, 0);
  }
  {
    DialogGame t(script);
    t.Open();
    t.Press(4);
    EXPECT_FALSE(t.D().open);
    EXPECT_TRUE(t.g.state.game_ending);
    EXPECT_TRUE(t.g.results.open);
  }
}

TEST(Dialog, MapClearClosesIt) {
  DialogGame t(kTalk);
  t.Open();
  ASSERT_TRUE(t.D().open);
  ClearMap(t.g);
  EXPECT_FALSE(t.D().open);
  EXPECT_TRUE(t.D().lines.empty());
}

TEST(DialogText, WrapsAtWordsWithinTheRow) {
  // A row may be filled exactly, and the space at the break is dropped. A word longer than the row
  // is cut at its width.
  EXPECT_EQ(WrapDialogText("aaa bbb ccc", 7), (std::vector<std::string>{"aaa bbb", "ccc"}));
  EXPECT_EQ(WrapDialogText("abcdefghij", 4), (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_TRUE(WrapDialogText("", 64).empty());
}

TEST(DialogCheck, FindsWhatTheGameWouldStumbleOn) {
  EXPECT_TRUE(CheckDialogScript(kTalk).empty());
  struct Case {
    const char* script;
    size_t line;
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"block a\nfly\n}\n",                 2, "unknown statement 'fly'"},
      {"block a\ntext x\n",                 1, "block never closed"},
      {"block a\nif $x\ntext y\n}\n",       1, "block never closed"},
      {"}\n",                               1, "'}' outside a block"},
      {"block a\nblock b\n}\n",             2, "block inside block of line 1"},
      {"block a\ncmd goto nowhere\n}\n",    2, "no block 'nowhere'"},
      {"block a\nquit Later\n}\nblock later\n}\n", 2, "no block 'Later'"},
      {"block a\nset x 1\n}\n",             2, "'set' needs a $variable"},
      {"block a\nmod $x pow 2\n}\n",        2, "'mod' needs"},
      {"block a\nif $x ~ 2\n}\n}\n",        2, "condition not understood"},
      {"block a\n}\nblock A\n}\n",          3, "block 'A' is defined twice"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const auto problems = CheckDialogScript(c.script);
    ASSERT_FALSE(problems.empty()) << c.script;
    // Only the first problem is compared. An unclosed block is reported at the line that opened
    // it, not at the end of the script.
    EXPECT_EQ(problems[0].line, c.line) << c.script;
    EXPECT_NE(problems[0].what.find(c.problem), std::string::npos) << problems[0].what;
  }
  // Comment lines are emptied but keep their line breaks, so line numbers in later messages still
  // fit the file.
  EXPECT_EQ(StripScriptComments("// note\nblock a\n  // more\n}\n"), "\nblock a\n\n}\n");
}
