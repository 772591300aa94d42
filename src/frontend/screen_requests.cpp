/*
 * Sets the shared state flags that start a screen fade or drop pending mouse input.
 */
#include "frontend/screen_requests.h"

#include "game/game.h"

void ClearMouseButtons(Game& g) {
  GameState& s = g.state;
  s.middle_down = s.double_click = s.left_down = s.left_clicked = s.right_down = s.wheel_down = s.wheel_up = false;
}

void RequestTransition(Game& g, TransitionTarget target) {
  GameState& s = g.state;
  // The first request wins: another during the fade cannot change its target.
  if (s.transition_active) return;
  s.transition_active = true;
  s.fading_in = false;
  s.overlay_colour = 0;
  s.transition_target = target;
  g.results.closing = true;
}
