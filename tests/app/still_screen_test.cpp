#include "app/still_screen.h"

#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "resources/font_fixture.h"
#include "test_support.h"

namespace {

// The started game's main menu, with the rising slide done (it moves for 120 ticks after start).
struct MenuGame : TestGame {
  MenuGame() {
    dir.Write("data/current_profile", "[player]\r\nname=player\r\n");
    WriteTestFonts(g);
    started = FormCreate(g);
    for (int i = 0; i < 200; ++i) AsphyreTimer1Process(g);
  }
  uint64_t KeyAfterTick() {
    AsphyreTimer1Process(g);
    return StillScreenKey(g);
  }
  bool started = false;
};

}  // namespace

TEST(StillScreen, IdleMenuStaysStillUntilSomethingChangesWhatItShows) {
  MenuGame t;
  ASSERT_TRUE(t.started);
  Game& g = t.g;
  const uint64_t idle = t.KeyAfterTick();
  ASSERT_NE(idle, 0u);
  // Ticks move counters that draw nothing here: the menu stays still.
  EXPECT_EQ(t.KeyAfterTick(), idle);
  EXPECT_EQ(t.KeyAfterTick(), idle);

  FormMouseMove(g, 123, 45);  // the pointer moves: a new picture
  const uint64_t moved = t.KeyAfterTick();
  EXPECT_NE(moved, idle);
  EXPECT_EQ(t.KeyAfterTick(), moved);

  FormKeyDown(g, 41, false, false);  // the console drops down: it moves every tick
  EXPECT_EQ(t.KeyAfterTick(), 0u);
}

TEST(StillScreen, MissionsAndFadesAreNeverStill) {
  MenuGame t;
  ASSERT_TRUE(t.started);
  RequestTransition(t.g, TransitionTarget::ToCredits);
  EXPECT_EQ(t.KeyAfterTick(), 0u);
  t.g.state.transition_active = false;
  t.g.state.screen = GameScreen::Mission;
  EXPECT_EQ(t.KeyAfterTick(), 0u);
}
