/*
 * Checks the pause menu one tick at a time: how keys, a resting or moving pointer and mouse clicks
 * choose and activate its four items, and when Escape may open it. The tests write the shared game
 * state directly, send input through Step or the mouse handlers, and then read the menu, screen
 * and transition fields. PauseMenuStep returns true while the menu holds the tick and false when
 * the game may go on, which includes the tick that activates an item.
 */
#include <gtest/gtest.h>

#include "app/game_window.h"
#include "engine/scancodes.h"
#include "test_support.h"

namespace {

class EscMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g.state.screen = GameScreen::Mission;
    g.state.mouse_x = 50;  // away from the items
    g.state.mouse_y = 50;
  }
  // One tick of the menu with `scan` pressed (0 for none).
  bool Step(int scan = 0) {
    if (scan != 0) g.input.SetKey(scan, true);
    g.input.PollInput();
    const bool open = PauseMenuStep(g);
    // The release is polled too, so the same key in the next Step counts as a new press. Two
    // Step(scan::kDown) calls in a row therefore move two items.
    if (scan != 0) g.input.SetKey(scan, false);
    g.input.PollInput();
    return open;
  }

  // Must stay declared before g, which refers into it: members are initialised in declaration
  // order.
  TestGame t;
  Game& g = t.g;
};

TEST_F(EscMenuTest, SelectionWrapsBothWays) {
  g.esc_menu.selected = 3;
  PauseMenuNext(g);
  EXPECT_EQ(g.esc_menu.selected, 0);
  PauseMenuPrevious(g);
  EXPECT_EQ(g.esc_menu.selected, 3);
  // Opening with Escape puts the selection back on the first item, although it was left at 3.
  EXPECT_TRUE(Step(scan::kEscape));
  EXPECT_EQ(g.esc_menu.selected, 0);
  Step(scan::kUp);
  EXPECT_EQ(g.esc_menu.selected, 3);  // Up from "Continue" selects "Exit"
  // Two presses cross the wrap: 3 to 0, then 0 to 1.
  Step(scan::kDown);
  Step(scan::kDown);
  EXPECT_EQ(g.esc_menu.selected, 1);
}

TEST_F(EscMenuTest, EscapeOpensOnlyOverGameScreensAndNotDuringAFade) {
  struct Case {
    GameScreen screen;
    bool fading;
    bool opens;
  } cases[] = {
      {GameScreen::Mission, false, true},  {GameScreen::Minigame1, false, true},   {GameScreen::Minigame2, false, true},
      {GameScreen::Mission, true, false},  {GameScreen::MainMenu, false, false},   {GameScreen::Options, false, false},
      {GameScreen::Credits, false, false}, {GameScreen::FinalScene, false, false},
  };
  for (const Case& c : cases) {
    // An earlier row may have left the menu open, and Escape would then close it instead of
    // opening it.
    g.esc_menu = EscMenuState{};
    g.state.screen = c.screen;
    g.state.transition_active = c.fading;
    EXPECT_EQ(Step(scan::kEscape), c.opens) << GameScreenName(c.screen) << " fading " << c.fading;
    EXPECT_EQ(g.esc_menu.open, c.opens) << GameScreenName(c.screen);
  }
  // Escape again closes it and lets the tick go on.
  g.state = GameState{};
  g.state.screen = GameScreen::Mission;
  EXPECT_TRUE(Step(scan::kEscape));
  EXPECT_FALSE(Step(scan::kEscape));
}

TEST_F(EscMenuTest, ItemsActivateWithEnterOrTheHeldButton) {
  t.dir.Write("data/maps/m.map", "map");
  struct Case {
    int item;
    bool transition;
    TransitionTarget target;
    // Options switches the screen within the tick. Restart and Exit just start a transition, so
    // the screen is still Mission afterwards.
    GameScreen screen_after;
  } cases[] = {
      {0, false, {}, GameScreen::Mission},
      {1, true, TransitionTarget::ToMission, GameScreen::Mission},
      {2, false, {}, GameScreen::Options},
      {3, true, TransitionTarget::ToMainMenu, GameScreen::Mission},
  };
  for (const bool by_mouse : {false, true}) {
    for (const Case& c : cases) {
      g.state = GameState{};
      g.state.screen = GameScreen::Mission;
      g.mission_load.current_map = "data\\maps\\m.map";
      // Without this reset, from_pause_menu set by the Options row would still be true in the Exit
      // row.
      g.options = OptionsScreenState{};
      g.esc_menu.open = true;
      g.esc_menu.selected = c.item;
      if (by_mouse) {
        // Inside the item's rectangle, edges included.
        g.state.mouse_x = PauseMenuItemRect(c.item).left;
        g.state.mouse_y = PauseMenuItemRect(c.item).bottom;
        g.state.left_down = true;
        EXPECT_FALSE(Step()) << c.item;
        // Activating an item also drops the held flag, so what comes next does not see the button
        // as still down.
        EXPECT_FALSE(g.state.left_down);
      } else {
        // Off the items, so Enter has to go by the selection set above.
        g.state.mouse_x = g.state.mouse_y = 0;
        EXPECT_FALSE(Step(scan::kEnter)) << c.item;
      }
      EXPECT_FALSE(g.esc_menu.open);
      EXPECT_EQ(g.state.transition_active, c.transition) << c.item;
      if (c.transition) {
        EXPECT_EQ(g.state.transition_target, c.target) << c.item;
      }
      EXPECT_EQ(g.state.screen, c.screen_after) << c.item;
      EXPECT_EQ(g.options.from_pause_menu, c.item == 2) << c.item;
    }
  }
}

TEST_F(EscMenuTest, HeldButtonOverExitActsOnTheFirstOpenTick) {
  g.state.mouse_x = 400;
  // 257 + 69 + 5 = 331, which lies on the fourth item.
  g.state.mouse_y = 257 + 23 * 3 + 5;
  g.state.left_down = true;
  // Opening and activating happen in one tick, hence false. The held button makes the resting
  // pointer count, so Exit replaces the usual first item.
  EXPECT_FALSE(Step(scan::kEscape));
  EXPECT_EQ(g.esc_menu.selected, 3);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMainMenu);
}

TEST_F(EscMenuTest, ClicksGoToTheItemsAndNeverToTheGameBehind) {
  struct Case {
    const char* name;
    int x, y;
    int button;
    bool activates;
  } cases[] = {
      {"left on Exit", 400, 257 + 23 * 3 + 5, 0, true},
      {"left beside the items", 200, 300, 0, false},
      {"right on Exit", 400, 257 + 23 * 3 + 5, 1, false},
  };
  for (const Case& c : cases) {
    g.state = GameState{};
    g.state.screen = GameScreen::Mission;
    g.mission.players = PlayersState{};
    // With player 1 present, a click that got past the menu would have a player to steer.
    g.mission.players.p[1].present = true;
    g.esc_menu = EscMenuState{};
    g.esc_menu.open = true;
    // A quick click: down and up again before the next tick.
    FormMouseMove(g, c.x, c.y);
    FormMouseDown(g, c.button);
    FormMouseUp(g, c.button);
    EXPECT_FALSE(g.mission.players.mouse_walk) << c.name;
    EXPECT_FALSE(g.mission.players.mouse_bomb) << c.name;
    EXPECT_FALSE(g.mission.players.mouse_detonate) << c.name;
    // The button is already up by this tick, so left_down no longer shows the click; the menu has
    // to work from left_clicked.
    Step();
    EXPECT_EQ(g.state.transition_active, c.activates) << c.name;
    EXPECT_NE(g.esc_menu.open, c.activates) << c.name;
    EXPECT_FALSE(g.state.left_clicked) << c.name;  // the menu took it
  }
}

TEST_F(EscMenuTest, ThePointerSelectsTheItemWhoseBandItIsIn) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) {
      // Strictly less, because both edges belong to an item: a shared row of pixels would select
      // two.
      EXPECT_LT(PauseMenuItemRect(i - 1).bottom, PauseMenuItemRect(i).top);
    }
    for (const int y : {PauseMenuItemRect(i).top, PauseMenuItemRect(i).bottom}) {
      g.esc_menu = EscMenuState{};
      g.esc_menu.open = true;
      // Starts on a different item, so the check passes only if the pointer really moved the
      // selection.
      g.esc_menu.selected = i == 0 ? 3 : 0;
      g.state.mouse_x = 400;
      g.state.mouse_y = y;
      Step();
      EXPECT_EQ(g.esc_menu.selected, i) << "y " << y;
    }
  }
}

TEST_F(EscMenuTest, TheLastDeviceUsedDecides) {
  t.dir.Write("data/maps/m.map", "map");
  g.mission_load.current_map = "data\\maps\\m.map";
  g.state.mouse_x = 400;
  g.state.mouse_y = PauseMenuItemRect(1).top + 5;  // resting on "Restart"
  Step(scan::kEscape);
  EXPECT_EQ(g.esc_menu.selected, 0);  // a pointer that has not moved is not used
  Step(scan::kUp);
  EXPECT_EQ(g.esc_menu.selected, 3);
  // A tick without keys: the pointer still rests on "Restart" but does not take the selection
  // back.
  Step();
  EXPECT_EQ(g.esc_menu.selected, 3);
  Step(scan::kEnter);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMainMenu);  // Exit, not Restart

  // Once the pointer moves it selects again, until the next key.
  g.state = GameState{};
  g.state.screen = GameScreen::Mission;
  g.state.mouse_x = 400;
  g.state.mouse_y = PauseMenuItemRect(1).top + 5;
  Step(scan::kEscape);
  // One pixel is enough to count as movement, and top + 6 is still within "Restart".
  g.state.mouse_y += 1;
  Step();
  EXPECT_EQ(g.esc_menu.selected, 1);
  // Goes on from the item the pointer chose, 1 to 2, while the pointer stays where it is.
  Step(scan::kDown);
  EXPECT_EQ(g.esc_menu.selected, 2);
}

TEST_F(EscMenuTest, OptionsShortcutAndBack) {
  // A screen other than Mission, so the return below shows that the menu remembers where it was
  // opened.
  g.state.screen = GameScreen::Minigame2;
  g.state.profile_name = "tester";
  g.esc_menu.open = true;
  g.esc_menu.selected = 2;
  Step(scan::kEnter);
  ASSERT_EQ(g.state.screen, GameScreen::Options);
  EXPECT_FALSE(g.state.transition_active);

  // While on the options screen the menu stays out of the way.
  EXPECT_FALSE(Step(scan::kEscape));
  g.keys.p1.push_bomb = 48;
  // Pressed by hand because Step would run the pause menu, while here OptionsStep must see the
  // key.
  g.input.SetKey(scan::kEscape, true);
  g.input.PollInput();
  OptionsStep(g);
  EXPECT_EQ(g.state.screen, GameScreen::Minigame2);
  EXPECT_TRUE(g.esc_menu.open);
  // Coming back keeps the selection on Options, unlike opening with Escape, which resets it to 0.
  EXPECT_EQ(g.esc_menu.selected, 2);
  EXPECT_FALSE(g.options.from_pause_menu);
  EXPECT_TRUE(FileExists(g.Path(kKeyBindingsPath)));
  EXPECT_EQ(g.mission.players.p[1].key_bomb, 48);  // the paused player uses the new key at once
}

}  // namespace
