#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/scancodes.h"
#include "test_support.h"

namespace {

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.state.profile_name = "tester";
    g.state.screen = GameScreen::Options;
    Move(10, 10);
    OptionsStep(g);  // the first visit sets up the bars
  }
  void Move(int x, int y) {
    g.state.mouse_x = x;
    g.state.mouse_y = y;
  }
  // One tick with `scan` pressed (0 for none); the click flag lasts one tick like the frame loop's.
  void Tick(int scan = 0) {
    if (scan != 0) g.input.SetKey(scan, true);
    g.input.PollInput();
    OptionsStep(g);
    g.state.left_clicked = false;
    if (scan != 0) g.input.SetKey(scan, false);
    g.input.PollInput();
  }
  void Click(int x, int y) {
    Move(x, y);
    g.state.left_down = g.state.left_clicked = true;
    Tick();
    g.state.left_down = false;
  }
  int RowY(int row) const { return 80 + 20 * row + 10; }
  KeyBindings FileBindings() {
    KeyBindings k{};
    k.p1 = k.p2 = PlayerKeys{};
    ReadKeyBindings(g.Path(kKeyBindingsPath), k);
    return k;
  }

  TestGame t;
  Game& g = t.g;
};

TEST_F(OptionsTest, KeysBindUnderThePointer) {
  struct Case {
    int row;
    int scan;
    int PlayerKeys::*field;
    bool player2;
    int expected;
  } cases[] = {
      {9, scan::kSpace, &PlayerKeys::go_left, true, 57},      // Space over player 2's "Left"
      {1, scan::kBackspace, &PlayerKeys::go_left, false, 0},  // Backspace unbinds
      {5, 48 /* B */, &PlayerKeys::push_bomb, false, 48},
      {14, scan::kEnter, &PlayerKeys::dist_bomb, true, 28},
  };
  for (const Case& c : cases) {
    Move(200, RowY(c.row));
    EXPECT_EQ(OptionsHoveredRow(g), c.row);
    Tick(c.scan);
    EXPECT_EQ((c.player2 ? g.keys.p2 : g.keys.p1).*c.field, c.expected) << "row " << c.row;
  }
  // Rows without a binding, and the space outside the panel, take nothing.
  const KeyBindings before = g.keys;
  for (const Point p : {Point{200, RowY(7)}, Point{200, RowY(8)}, Point{600, RowY(3)}, Point{130, RowY(2)}}) {
    Move(p.x, p.y);
    Tick(scan::kSpace);
  }
  EXPECT_EQ(g.keys.p1.go_right, before.p1.go_right);
  EXPECT_EQ(g.keys.p2.go_up, before.p2.go_up);
  // Player 1's inventory key has no row and keeps its binding.
  EXPECT_EQ(g.keys.p1.inventory, 28);
}

TEST_F(OptionsTest, ResetToDefaultRestoresAndWrites) {
  g.keys.p1.go_left = 0;
  g.keys.p2.push_bomb = 99;
  Click(200, RowY(15));
  EXPECT_EQ(g.keys.p1.go_left, 203);
  EXPECT_EQ(g.keys.p2.push_bomb, 33);
  EXPECT_EQ(FileBindings().p2.push_bomb, 33);
}

TEST_F(OptionsTest, EscapeFromTheMainMenuVisitSavesAndStays) {
  g.keys.p1.push_bomb = 48;
  Tick(scan::kEscape);
  EXPECT_EQ(g.state.screen, GameScreen::Options);
  EXPECT_FALSE(g.esc_menu.open);
  EXPECT_EQ(FileBindings().p1.push_bomb, 48);
}

TEST_F(OptionsTest, BackFromThePausedGameReturnsAndWrites) {
  g.options.from_pause_menu = true;
  g.options.return_screen = GameScreen::Mission;
  g.keys.p1.push_bomb = 48;
  Click(90, 555);
  EXPECT_EQ(g.state.screen, GameScreen::Mission);
  EXPECT_TRUE(g.esc_menu.open);
  EXPECT_EQ(g.esc_menu.selected, 2);
  EXPECT_FALSE(g.state.left_down);             // the click must not activate the reopened menu
  EXPECT_EQ(FileBindings().p1.push_bomb, 48);  // a restart of the game reads them from the file
}

TEST_F(OptionsTest, BarsDragAndClamp) {
  TBar& bar = g.options.sound;
  ASSERT_EQ(bar.value, 170);  // 85 % by default
  // Grab the handle, drag far right: stops at 200.
  Move(bar.x + bar.value + 5, bar.y + 30);
  g.state.left_down = true;
  Tick();
  EXPECT_TRUE(bar.dragging);
  Move(790, 10);  // the pointer may leave the handle while dragging
  Tick();
  EXPECT_EQ(bar.value, 200);
  EXPECT_EQ(g.settings.sound_volume, 100);
  Move(0, 10);
  Tick();
  EXPECT_EQ(bar.value, 0);
  Move(bar.x + 65, 10);
  Tick();
  g.state.left_down = false;
  Tick();
  EXPECT_FALSE(bar.dragging);
  EXPECT_EQ(bar.value, 60);
  // The last position of the drag is in the file.
  IniFile ini(g.Path(ProfileSettingsPath("tester")));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("sound", "sound_volume", -1), 30);
  EXPECT_EQ(g.settings.sound_volume, 30);

  // Not grabbed: a held button elsewhere moves nothing.
  Move(bar.x + 150, bar.y + 30);
  g.state.left_down = true;
  Tick();
  g.state.left_down = false;
  EXPECT_EQ(bar.value, 60);
}

TEST_F(OptionsTest, AClickOnTheTrackSetsTheValueAndADragWritesOnceAtItsEnd) {
  TBar& bar = g.options.music;
  const std::string file = g.Path(ProfileSettingsPath("tester"));
  ASSERT_TRUE(FileExists(file));  // the first visit wrote the volumes
  // A click on the track left of the handle: the value jumps there, written on release.
  std::filesystem::remove(file);
  Click(bar.x + 45, bar.y + 30);
  EXPECT_EQ(bar.value, 40);
  EXPECT_EQ(g.settings.music_volume, 20);
  Tick();
  EXPECT_FALSE(bar.dragging);
  IniFile ini(file);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("music", "music_volume", -1), 20);

  // A slow drag: the volume follows at once, the file is left alone until the button comes up.
  std::filesystem::remove(file);
  Move(bar.x + 45, bar.y + 30);
  g.state.left_down = g.state.left_clicked = true;
  for (int x = 45; x <= 185; x += 2) {
    Move(bar.x + x, bar.y + 30);
    Tick();
    ASSERT_FALSE(FileExists(file)) << "written mid-drag at " << x;
  }
  EXPECT_EQ(g.settings.music_volume, 90);
  g.state.left_down = false;
  Tick();
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("music", "music_volume", -1), 90);

  // A press that starts off the bar and slides over the track does not grab it.
  Move(bar.x + 100, bar.y + 80);
  g.state.left_down = g.state.left_clicked = true;
  Tick();
  Move(bar.x + 20, bar.y + 30);
  Tick();
  g.state.left_down = false;
  Tick();
  EXPECT_EQ(bar.value, 180);
}

TEST(OptionsKeys, AKeyOnTwoActionsOfEitherPlayerIsAClash) {
  KeyBindings keys = DefaultKeyBindings();
  struct Case {
    const char* what;
    std::function<void(KeyBindings&)> change;
    int code;
    std::vector<std::string> actions;
  } cases[] = {
      {"defaults", [](KeyBindings&) {}, 57, {"P1 Set bomb"}},
      {"unbound never clashes", [](KeyBindings& k) { k.p1.go_up = k.p2.go_up = 0; }, 0, {}},
      {"one player", [](KeyBindings& k) { k.p1.go_up = 57; }, 57, {"P1 Up", "P1 Set bomb"}},
      {"both players", [](KeyBindings& k) { k.p2.go_left = 57; }, 57, {"P1 Set bomb", "P2 Left"}},
      {"inventory", [](KeyBindings& k) { k.p2.dist_bomb = 28; }, 28, {"P2 Stop the bomb", "P1 Inventory"}},
  };
  for (const Case& c : cases) {
    KeyBindings k = keys;
    c.change(k);
    EXPECT_EQ(ActionsOnKey(k, c.code), c.actions) << c.what;
  }
}

TEST_F(OptionsTest, BrightnessAndContrastApplyLiveAndReset) {
  TBar& b = g.options.brightness;
  ASSERT_EQ(b.value, 100);
  Move(b.x + 100 + 5, b.y + 30);
  g.state.left_down = true;
  Tick();
  Move(b.x + 150 + 5, b.y + 30);
  Tick();
  g.state.left_down = false;
  Tick();
  EXPECT_EQ(b.value, 150);
  EXPECT_EQ(g.device.brightness(), 50);
  EXPECT_EQ(g.settings.brightness, 150);
  IniFile ini(g.Path(ProfileSettingsPath("tester")));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("display", "brightness", -1), 150);

  // The reset button next to the brightness track.
  Click(700, 315);
  EXPECT_EQ(b.value, 100);
  EXPECT_EQ(g.device.brightness(), 0);
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("display", "brightness", -1), 100);
}

TEST_F(OptionsTest, FirstVisitSetsTheBarsLaterVisitsKeepThem) {
  EXPECT_TRUE(g.options.visited);
  EXPECT_EQ(g.options.music.value, 120);
  // Volumes changed elsewhere (a profile file rewritten) are not read again.
  IniFile ini(g.Path(ProfileSettingsPath("tester")));
  ini.Load();
  ini.WriteInteger("music", "music_volume", 10);
  ini.WriteInteger("display", "contrast", 180);
  ASSERT_TRUE(ini.Save());
  g.state.screen = GameScreen::MainMenu;
  g.state.screen = GameScreen::Options;
  Tick();
  EXPECT_EQ(g.options.music.value, 120);
  EXPECT_EQ(g.options.contrast.value, 100);

  // A fresh game reads them on its first visit, clamped to the track.
  TestGame other;
  other.dir.Write("data/gamecfg.ini.tester", "[display]\nbrightness=900\ncontrast=-4\n[music]\nmusic_volume=10\n");
  other.g.state.profile_name = "tester";
  OptionsStep(other.g);
  EXPECT_EQ(other.g.options.music.value, 20);
  EXPECT_EQ(other.g.options.brightness.value, 200);
  EXPECT_EQ(other.g.options.contrast.value, 0);
}

}  // namespace
