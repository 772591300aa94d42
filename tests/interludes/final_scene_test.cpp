/*
 * Checks the closing scene in two ways: through the whole frame loop, where fades and Escape are
 * handled, and by calling FinalSceneStep alone to follow the ship, the closing lines and the stars
 * over a known number of ticks.
 */
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "interlude_fixture.h"

namespace {

TEST(FinalScene, EscapeIsIgnoredDuringTheFadeInThenReturnsToTheMenu) {
  TestGame t;
  Game& g = t.g;
  g.state.screen = GameScreen::Credits;
  RequestTransition(g, TransitionTarget::ToFinalScene);
  // The screen changes while the transition is still active, which leaves the fade-in running for
  // the Escape test.
  for (int i = 0; i < 21; ++i) AsphyreTimer1Process(g);
  ASSERT_EQ(g.state.screen, GameScreen::FinalScene);
  g.state.game_ending = true;  // the story's end slows the fade-in
  for (int i = 0; i < 100; ++i) AsphyreTimer1Process(g);
  g.input.SetKey(kEscape, true);
  AsphyreTimer1Process(g);
  g.input.SetKey(kEscape, false);
  EXPECT_TRUE(g.state.fading_in);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToFinalScene);
  while (g.state.transition_active) AsphyreTimer1Process(g);
  g.input.SetKey(kEscape, true);
  AsphyreTimer1Process(g);
  ASSERT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMainMenu);
}

TEST(FinalScene, TheShipDriftsAwayAndTheLinesFadeOut) {
  Interlude t(GameScreen::FinalScene);
  Game& g = t.g;
  StartFinalScene(g);
  // A copy, not a reference, since the ship itself moves on.
  const FinalShip start = g.final_scene.ship;
  for (int i = 0; i < 36; ++i) FinalSceneStep(g);
  EXPECT_EQ(g.final_scene.ship.x, start.x + 1);
  EXPECT_EQ(g.final_scene.ship.y, start.y - 1);
  EXPECT_EQ(g.final_scene.closing_fade, 0);
  // Brings the total to 855 steps, 600 plus 255, by which the lines have faded fully.
  for (int i = 36; i < 600 + 255; ++i) FinalSceneStep(g);
  EXPECT_EQ(g.final_scene.closing_fade, 255);
  for (int i = 0; i < 251 * 36; ++i) FinalSceneStep(g);
  EXPECT_LE(g.final_scene.ship.scale, 0.0);
  for (const ShootingStar& s : g.final_scene.stars) EXPECT_LE(s.y, 700 + 3);
}

}  // namespace
