/*
 * Drives the game's logic tick by hand and checks what it does to screens, input and counters.
 * Every test starts from a new TestGame, sets the state it needs, then calls the tick function a
 * known number of times, so durations are measured in ticks and not in real time. The transition
 * tests follow a fade through the screen switch; the others cover ticks that stop early, pausing
 * and the running counters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "engine/scancodes.h"
#include "test_support.h"

namespace {

// Runs ticks until the transition has switched screens; returns how many it took.
int TicksUntilSwitch(Game& g, GameScreen from) {
  // Counting from 1 includes the tick that makes the switch. The limit turns a transition that
  // never switches into -1, a failed comparison rather than a hang.
  for (int i = 1; i <= 100; ++i) {
    AsphyreTimer1Process(g);
    if (g.state.screen != from) return i;
  }
  return -1;
}

}  // namespace

// The overlay goes from 0 to 252 in 21 ticks, 12 a tick on average, and takes as long to clear
// again. The second request must leave the first target in place.
TEST(Transition, FadesOutOver21TicksSwitchesAndFadesIn) {
  TestGame t;
  Game& g = t.g;
  RequestTransition(g, TransitionTarget::ToCredits);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.overlay_colour, 0u);
  EXPECT_TRUE(g.results.closing);
  // A second request during the fade is ignored.
  RequestTransition(g, TransitionTarget::ToOptions);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToCredits);

  EXPECT_EQ(TicksUntilSwitch(g, GameScreen::MainMenu), 21);
  EXPECT_EQ(g.state.screen, GameScreen::Credits);
  EXPECT_TRUE(g.state.fading_in);
  EXPECT_EQ(ColourAlpha(g.state.overlay_colour), 252);
  int ticks = 0;
  // The limit of 1000 ends the loop if the fade never finishes, and the count below then fails.
  while (g.state.transition_active && ticks < 1000) {
    AsphyreTimer1Process(g);
    ++ticks;
  }
  EXPECT_EQ(ticks, 21);
}

TEST(Transition, FadeInTakes252TicksWhileGameEnding) {
  TestGame t;
  Game& g = t.g;
  g.state.screen = GameScreen::Credits;  // no main-menu tick to clear game_ending
  RequestTransition(g, TransitionTarget::ToFinalScene);
  ASSERT_EQ(TicksUntilSwitch(g, GameScreen::Credits), 21);
  // Set after the switch, so the fade-out above still takes its usual 21 ticks. The fade-in then
  // clears 252 in 252 ticks, one a tick on average.
  g.state.game_ending = true;
  int ticks = 0;
  while (g.state.transition_active && ticks < 1000) {
    AsphyreTimer1Process(g);
    ++ticks;
  }
  EXPECT_EQ(ticks, 252);
}

TEST(Transition, MissingMapReturnsToMenuWithoutFadeIn) {
  TestGame t;
  Game& g = t.g;
  g.state.map_file = "data\\maps\\nowhere.map";
  RequestTransition(g, TransitionTarget::ToMission);
  // Exactly the length of the fade-out, so the last of these ticks is the one that tries to load
  // the map.
  for (int i = 0; i < 21; ++i) AsphyreTimer1Process(g);
  EXPECT_EQ(g.state.screen, GameScreen::MainMenu);
  // The menu is also where the test began, so the ended transition and the console message are
  // what show that the load was tried and failed.
  EXPECT_FALSE(g.state.transition_active);
  EXPECT_TRUE(g.console.open);
  ASSERT_FALSE(g.console.output.empty());
  // Newest first; the menu images reloaded after it may add their own lines.
  EXPECT_TRUE(std::any_of(g.console.output.begin(), g.console.output.end(), [](const std::string& line) {
    // Must match the game's message letter for letter, spelling included.
    return line.find("Could't load map data\\maps\\nowhere.map") != std::string::npos;
  }));
}

// A tick that runs the screen's logic clears left_clicked; one that leaves early keeps it for
// later. The mission cases pin the limit of the results panel: at alpha 96 the mission still runs,
// at 97 it does not, while in the main menu 10 is already enough to stop.
TEST(LogicTick, EarlyExitsKeepPendingClick) {
  struct Case {
    const char* name;
    void (*setup)(Game&);
    bool click_kept;
  };
  const Case cases[] = {
      {"console visible",
       [](Game& g) {
         g.console.open = true;
         g.console.height = 200;
       },
       true},
      {"paused", [](Game& g) { g.state.paused = true; }, true},
      {"results panel in the main menu", [](Game& g) { g.results.alpha = 10; }, true},
      {"mission behind the results panel",
       [](Game& g) {
         g.state.screen = GameScreen::Mission;
         g.results.alpha = 97;
       },
       true},
      {"mission panel at 96 still runs",
       [](Game& g) {
         g.state.screen = GameScreen::Mission;
         g.results.alpha = 96;
       },
       false},
      {"plain main menu", [](Game&) {}, false},
  };
  for (const Case& c : cases) {
    // A new game for each case keeps one setup from leaking into the next.
    TestGame t;
    c.setup(t.g);
    t.g.state.left_clicked = true;
    AsphyreTimer1Process(t.g);
    EXPECT_EQ(t.g.state.left_clicked, c.click_kept) << c.name;
  }
}

TEST(LogicTick, PauseKeyFreezesScreenLogic) {
  TestGame t;
  Game& g = t.g;
  g.state.screen = GameScreen::Mission;
  g.state.title_timer = 100;
  g.input.SetKey(scan::kPause, true);
  AsphyreTimer1Process(g);
  // Letting go does not end the pause, and it makes the later SetKey a fresh press.
  g.input.SetKey(scan::kPause, false);
  EXPECT_TRUE(g.state.paused);
  // Read after the pausing tick instead of assuming 100, so the test does not depend on whether
  // that tick still counted down.
  const int title = g.state.title_timer;
  for (int i = 0; i < 10; ++i) AsphyreTimer1Process(g);
  EXPECT_EQ(g.state.title_timer, title);  // the mission does not advance
  const int64_t frames = g.frames_drawn;
  AsphyreTimer1Render(g);  // frames are still drawn
  EXPECT_EQ(g.frames_drawn, frames + 1);
  g.input.SetKey(scan::kPause, true);
  AsphyreTimer1Process(g);
  EXPECT_FALSE(g.state.paused);
}

TEST(LogicTick, ThePointerCatchesUpWhenThePauseEnds) {
  TestGame t;
  Game& g = t.g;
  g.state.screen = GameScreen::MainMenu;
  // Lays out the buttons, so it must come before main_menu.options is read below.
  ComputeMenuButtons(g);
  FormMouseMove(g, 100, 100);
  // One full press and release, each seen by its own tick, so a call toggles the pause once and
  // the next call is again a new press.
  auto pause_key = [&] {
    g.input.SetKey(scan::kPause, true);
    AsphyreTimer1Process(g);
    g.input.SetKey(scan::kPause, false);
    AsphyreTimer1Process(g);
  };
  pause_key();
  ASSERT_TRUE(g.state.paused);
  // While paused the pointer stands still.
  const Rect options = g.main_menu.options;
  // Ten pixels in from the corner, to land inside the button.
  FormMouseMove(g, options.left + 10, options.top + 10);
  EXPECT_EQ(g.state.mouse_x, 100);
  pause_key();
  ASSERT_FALSE(g.state.paused);
  // Unpaused, it is where the player left it, and the first click lands there.
  EXPECT_EQ(g.state.mouse_x, options.left + 10);
  EXPECT_EQ(g.state.mouse_y, options.top + 10);
  // The click carries no position and uses the stored pointer, so a stale 100, 100 would miss the
  // button. No tick follows, so the mouse handlers themselves must request the transition.
  FormMouseDown(g, 0);
  FormMouseUp(g, 0);
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToOptions);
}

// After 60 ticks cycle60 is back at 0 and the pulse has dropped by one a tick to 195. After 100
// ticks it has spent 95 falling from 255 to 160 and 5 rising to 165.
TEST(LogicTick, CountersAndPulse) {
  TestGame t;
  Game& g = t.g;
  g.state.screen = GameScreen::Mission;
  for (int i = 0; i < 60; ++i) AsphyreTimer1Process(g);
  EXPECT_EQ(g.state.cycle60, 0);
  EXPECT_EQ(ColourAlpha(g.state.pulse_colour), 255 - 60);
  for (int i = 0; i < 40; ++i) AsphyreTimer1Process(g);
  // Falls to 160, then rises.
  EXPECT_EQ(ColourAlpha(g.state.pulse_colour), 165);
  EXPECT_TRUE(g.state.pulse_rising);
}
