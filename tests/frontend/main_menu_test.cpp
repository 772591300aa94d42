/*
 * Feeds clicks and key presses to the main menu and checks which button, map or window answers,
 * along with the layout and links of the credits. Clicks act at once inside the mouse handlers,
 * keys need a run of AsphyreTimer1Process, and training results are noticed when a frame is drawn.
 * Pressing most buttons just records a transition and its target in g.state, so tests that go on
 * afterwards clear transition_active or replace the whole GameState first. The menu's own focus
 * and selection live in g.main_menu and survive that reset.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "engine/scancodes.h"
#include "resources/image_loading.h"
#include "test_support.h"

namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  TestGame t;
  Game& g = t.g;

  // The button rectangles have to be computed before a test can aim at them. The profile name
  // decides whose saves and results count.
  void SetUp() override {
    g.state.profile_name = "tester";
    ComputeMenuButtons(g);
  }
  // The move comes first so that the press lands on the new position. The button is up again on
  // return, and no timer tick is needed for the click to take effect.
  void ClickAt(int x, int y) {
    FormMouseMove(g, x, y);
    FormMouseDown(g, 0);
    FormMouseUp(g, 0);
  }
  // Ten pixels in keeps the click clear of the border, which does not belong to the button.
  void ClickInside(const Rect& r) { ClickAt(r.left + 10, r.top + 10); }
  // Draws a frame, which is where the menu looks for the training results.
  void Frame() { AsphyreTimer1Render(g); }
  // The game's own fonts from the data build, so text is measured as it is drawn.
  void LoadGameFonts() {
    const std::string own = g.roots.data_dir;
    // LoadFonts reads from data_dir, so it is pointed at the built data for this one call and then
    // put back, leaving later file access in the test's own directory.
    g.roots.data_dir = FERRODUNE_TEST_DATA;
    ASSERT_TRUE(LoadFonts(g));
    g.roots.data_dir = own;
  }
};

// Strict comparisons let rectangles touch: one ending at y 100 and another starting at y 100 do
// not overlap. Credits links rely on this, as they sit directly under their names.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

TEST_F(MainMenuTest, StoryLoadsTheNewestSavedMission) {
  for (const char* map : {"map_003.map", "map_007.map", "map_009.map"})
    t.dir.Write(std::string("data/maps/single/") + map, "m");
  // A save is named after its map plus a dot and the profile. "tester" has 003 and 007, while 009
  // belongs to another profile, so 007 is the newest that counts.
  t.dir.Write("data/maps/single/map_003.map.tester", "x");
  t.dir.Write("data/maps/single/map_007.map.tester", "x");
  t.dir.Write("data/maps/single/map_009.map.someone_else", "x");
  ClickInside(g.main_menu.story);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
  EXPECT_EQ(g.state.map_file, "data\\maps\\single\\map_007.map");
}

TEST_F(MainMenuTest, StorySkipsSavedMissionsWhoseMapIsGone) {
  t.dir.Write("data/maps/single/map_003.map", "m");
  t.dir.Write("data/maps/single/map_003.map.tester", "x");
  t.dir.Write("data/maps/single/map_012.map.tester", "x");  // map_012.map was removed
  // Mission 012 has the higher number but no map to load, so the choice falls back to 003.
  ClickInside(g.main_menu.story);
  ASSERT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.map_file, "data\\maps\\single\\map_003.map");
}

TEST_F(MainMenuTest, StoryWithoutSavedMissionsStartsFromTheBeginning) {
  ClickInside(g.main_menu.story);
  // The flight to Mars opens the story.
  ASSERT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMinigame1);
}

TEST_F(MainMenuTest, TrainingAndSurvivalPickTheirMaps) {
  ClickInside(g.main_menu.training);
  EXPECT_EQ(g.state.map_file, "data\\maps\\training\\training_lvl_01.map");
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
  // The survival map is drawn at random, so the click is repeated to cover many draws.
  for (int k = 0; k < 40; ++k) {
    g.state.transition_active = false;
    ClickInside(g.main_menu.survival);
    const std::string& m = g.state.map_file;
    // rfind with position 0 returns 0 exactly when the path starts with this prefix.
    ASSERT_EQ(m.rfind("data\\maps\\survival\\survival_00", 0), 0u) << m;
    // ".map" takes the last four characters, so size() - 5 is the digit before it: '3' in
    // survival_003.map.
    const char n = m[m.size() - 5];
    EXPECT_TRUE(n >= '1' && n <= '4') << m;
  }
}

TEST_F(MainMenuTest, TrainingVanishesOnceTheSecondGroundHasAResult) {
  Frame();
  EXPECT_EQ(g.main_menu.story.top, 324);
  t.dir.Write("data/maps/training/training_lvl_02.best.1", "x");
  // Writing the file changes nothing by itself; the next drawn frame finds it and moves the
  // buttons.
  Frame();
  EXPECT_TRUE(g.main_menu.training_hidden);
  // Story moves up 33 pixels, from 324 to 291, and Survival follows 47 below it at 338.
  EXPECT_EQ(g.main_menu.story.top, 291);
  EXPECT_EQ(g.main_menu.survival.top, 338);
  // Where Training was (277..310), above the moved Story button, a click does nothing.
  ClickAt(620, 285);
  EXPECT_FALSE(g.state.transition_active);
  EXPECT_TRUE(g.state.map_file.empty());
  ClickAt(620, 345);  // Survival, moved up to 338..371
  EXPECT_TRUE(g.state.transition_active);
}

TEST_F(MainMenuTest, ButtonBordersDoNotCount) {
  const Rect r = g.main_menu.options;
  // One point on each of the four edges. Here an edge is outside, while in the pause menu it is
  // part of the item.
  for (auto [x, y] :
       {std::pair{r.left, r.top + 5}, {r.right, r.top + 5}, {r.left + 5, r.top}, {r.left + 5, r.bottom}}) {
    ClickAt(x, y);
    EXPECT_FALSE(g.state.transition_active) << x << "," << y;
  }
  // One pixel in from the corner is already inside.
  ClickAt(r.left + 1, r.top + 1);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToOptions);
}

TEST_F(MainMenuTest, CreditsLinesStayInsideThePanelApartAndUnderTheirNames) {
  // Without loaded fonts the texts would have no real width, and the checks on the rectangles
  // would mean nothing.
  LoadGameFonts();
  const std::vector<CreditsItem> items = LayOutCredits(g.device);
  ASSERT_GE(items.size(), 20u);
  // Lines must keep 8 pixels away from each side of the panel.
  const Rect inner{kCreditsPanel.left + 8, kCreditsPanel.top + 8, kCreditsPanel.right - 8, kCreditsPanel.bottom - 8};
  int links = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const CreditsItem& it = items[i];
    EXPECT_GT(it.rect.right, it.rect.left) << it.text << ": nothing measured";
    EXPECT_TRUE(it.rect.left >= inner.left && it.rect.right <= inner.right && it.rect.top >= inner.top &&
                it.rect.bottom <= inner.bottom)
        << it.text << " leaves the panel";
    // Starting at i + 1 compares each pair once and never an item with itself.
    for (size_t j = i + 1; j < items.size(); ++j)
      EXPECT_FALSE(Overlap(it.rect, items[j].rect)) << it.text << " overlaps " << items[j].text;
    if (!it.url.empty()) {
      ++links;
      // Its name is the line right above it, and the link reads as the address it opens.
      ASSERT_GT(i, 0u);
      // Equal edges mean that the link follows its name without a gap.
      EXPECT_EQ(items[i - 1].rect.bottom, it.rect.top) << it.url;
      EXPECT_TRUE(items[i - 1].url.empty()) << it.url;
      EXPECT_EQ(it.text, it.url);
    }
  }
  EXPECT_EQ(links, 3);
}

TEST_F(MainMenuTest, QuitCreditsLinksAndBack) {
  LoadGameFonts();
  ClickInside(g.main_menu.credits);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToCredits);
  g.state.transition_active = false;
  // Set by hand, since the click above just starts the transition and no ticks are run to finish
  // it.
  g.state.screen = GameScreen::Credits;
  std::vector<CreditsItem> links;
  // Laid out again from the same device, so the click positions come from the real link rectangles
  // and not from fixed numbers.
  for (const CreditsItem& it : LayOutCredits(g.device))
    if (!it.url.empty()) links.push_back(it);
  ASSERT_EQ(links.size(), 3u);
  for (const CreditsItem& link : links) ClickAt(link.rect.left + 3, (link.rect.top + link.rect.bottom) / 2);
  // Comparing the whole list checks the order as well, and that each link opened once.
  EXPECT_EQ(t.platform.opened_urls, (std::vector<std::string>{links[0].url, links[1].url, links[2].url}));
  // Eight pixels above the link's top edge falls on the line with the name.
  ClickAt(links[0].rect.left + 3, links[0].rect.top - 8);  // its name, not the link
  ClickAt(290, 70);                                        // the box, no link
  EXPECT_EQ(t.platform.opened_urls.size(), 3u);
  ClickAt(90, 555);  // Back
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMainMenu);

  g.state.transition_active = false;
  g.state.screen = GameScreen::MainMenu;
  ClickInside(g.main_menu.quit);
  // Quit asks the platform directly instead of starting a transition.
  EXPECT_TRUE(t.platform.QuitRequested());
  EXPECT_FALSE(g.state.left_down);
}

TEST_F(MainMenuTest, ClicksWhilePausedOrOutsideTheWindowDoNothing) {
  g.state.paused = true;
  ClickInside(g.main_menu.options);
  EXPECT_FALSE(g.state.transition_active);
  EXPECT_TRUE(g.state.left_clicked);  // the flags are still set
  g.state.paused = false;
  ClickAt(-50, -50);
  ClickAt(5000, 5000);
  EXPECT_FALSE(g.state.transition_active);
  // Positions outside the window are clamped: 5000, 5000 becomes 800, 600.
  EXPECT_EQ(g.state.mouse_x, 800);
  EXPECT_EQ(g.state.mouse_y, 600);
}

TEST_F(MainMenuTest, ButtonsAnswerAfterLeavingAMissionPlayerOneDiedIn) {
  g.state.screen = GameScreen::Mission;
  Player& p = g.mission.players.p[1];
  p.present = true;
  // No health and no lives left, so the hit below leaves the pilot fallen for good instead of
  // starting another life.
  p.health = 0;
  p.lives = 0;
  PlayerHit(g, 1);
  ASSERT_TRUE(PilotFallen(g));
  ConsoleRun(g, "disconnect", false);  // the pause menu's Exit
  // Runs ticks until the transition has finished. The limit of 100 turns one that never ends into
  // a failed check instead of a hang.
  for (int i = 0; i < 100 && g.state.transition_active; ++i) AsphyreTimer1Process(g);
  ASSERT_EQ(g.state.screen, GameScreen::MainMenu);
  EXPECT_FALSE(g.results.open);
  ClickInside(g.main_menu.options);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToOptions);
}

TEST_F(MainMenuTest, ArrowKeysWalkTheButtonsAndEnterPressesTheLitOne) {
  g.state.mouse_x = g.state.mouse_y = 10;  // on no button
  // One tick with the key down and one with it up, so that pressing the same key again is seen as
  // a new press.
  auto press = [&](int scan) {
    g.input.SetKey(scan, true);
    AsphyreTimer1Process(g);
    g.input.SetKey(scan, false);
    AsphyreTimer1Process(g);
  };
  press(scan::kDown);
  EXPECT_EQ(g.main_menu.selected, MenuButton::Training);  // from nothing lit, the top one
  press(scan::kUp);
  EXPECT_EQ(g.main_menu.selected, MenuButton::Editor);  // round the walk, after Quit
  press(scan::kUp);
  EXPECT_EQ(g.main_menu.selected, MenuButton::Quit);  // and round
  // Two more steps back from Quit reach Options. Walking the buttons starts nothing until Enter.
  press(scan::kUp);
  press(scan::kUp);
  EXPECT_EQ(g.main_menu.selected, MenuButton::Options);
  EXPECT_FALSE(g.state.transition_active);
  press(scan::kEnter);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToOptions);

  // A moving pointer lights what it is on, and the keys go on from there.
  g.state = GameState{};
  FormMouseMove(g, g.main_menu.story.left + 10, g.main_menu.story.top + 10);
  AsphyreTimer1Process(g);
  // keyed is false while the light comes from the pointer and not from the arrow keys.
  EXPECT_FALSE(g.main_menu.keyed);
  press(scan::kDown);
  EXPECT_EQ(g.main_menu.selected, MenuButton::Survival);
  press(scan::kEnter);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
  EXPECT_NE(g.state.map_file.find("survival"), std::string::npos);
}

TEST_F(MainMenuTest, ArrowKeysSkipAHiddenTraining) {
  t.dir.Write("data/maps/training/training_lvl_02.best.0", "x");
  // The frame has to be drawn before the key press, because that is when Training gets hidden.
  Frame();
  ASSERT_TRUE(g.main_menu.training_hidden);
  g.state.mouse_x = g.state.mouse_y = 10;
  g.input.SetKey(scan::kDown, true);
  AsphyreTimer1Process(g);
  // With nothing lit, Down takes the topmost visible button, which is now Story.
  EXPECT_EQ(g.main_menu.selected, MenuButton::Story);
}

TEST_F(MainMenuTest, KeysReachOnlyTheWindowThatHasThem) {
  for (const char* folder : {"single", "survival", "training"})
    std::filesystem::create_directories(t.dir.path() + "/data/maps/" + folder);
  // The game owns the map window. The folders are created before RefreshLists so that the list can
  // show them.
  g.select_map = std::make_unique<TFormSelectMap>();
  g.select_map->RefreshLists(g);
  g.state.mouse_x = g.state.mouse_y = 10;
  auto press = [&](int scan) {
    g.input.SetKey(scan, true);
    AsphyreTimer1Process(g);
    g.input.SetKey(scan, false);
    for (int i = 0; i < 20; ++i) AsphyreTimer1Process(g);
  };
  // The buttons have the keys: Down, Down, Enter starts Story and leaves the map list alone.
  press(scan::kDown);
  press(scan::kDown);
  // The list still has its first selection, so neither Down reached it.
  EXPECT_EQ(g.select_map->selection(), 1);
  press(scan::kEnter);
  EXPECT_EQ(g.select_map->current_folder(), "data\\maps\\");
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMinigame1);

  // Tab hands them to the map window: Down, Enter opens "survival" and presses no button.
  g.state = GameState{};
  g.state.mouse_x = g.state.mouse_y = 10;
  press(scan::kTab);
  EXPECT_EQ(g.main_menu.focus, MenuFocus::MapWindow);
  press(scan::kDown);
  press(scan::kEnter);
  EXPECT_EQ(g.select_map->current_folder(), "data\\maps\\survival\\");
  EXPECT_FALSE(g.state.transition_active);
  // Up and Enter stay in the window too: no Quit.
  press(scan::kUp);
  press(scan::kEnter);
  EXPECT_FALSE(g.platform.QuitRequested());

  // A click on a button gives the keys back to the buttons; one into the window, to the window.
  ClickInside(g.main_menu.options);
  EXPECT_EQ(g.main_menu.focus, MenuFocus::Buttons);
  // The click on Options also started a transition, which is cleared before the next click.
  g.state = GameState{};
  ClickAt(g.select_map->FrameRect().left + 40, g.select_map->FrameRect().top + 20);
  EXPECT_EQ(g.main_menu.focus, MenuFocus::MapWindow);
}
