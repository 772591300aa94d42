// A virtual pad through SDL's own controller layer into the game: what a
// plugged-in pad does, without one on the test machine.
#include "virtual_pad_fixture.h"

TEST_F(VirtualPadTest, StickWalksPlayerOneAndALaysABomb) {
  ASSERT_TRUE(g.input.PadConnected(1));
  EXPECT_FALSE(g.input.PadConnected(2));
  Place(1, 8, 6);
  P(1).bomb_limit = 1;
  const double x = P(1).x;
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Pump();
  Tick(5);
  EXPECT_GT(P(1).x, x);
  EXPECT_EQ(P(1).sprite, kFaceRight);

  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  Tick();
  EXPECT_EQ(LiveBombs(), 1);
}

TEST_F(VirtualPadTest, StartOpensThePauseMenuAndUnpluggingFreesTheSlot) {
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_START, 1);
  Pump();
  Tick();
  EXPECT_TRUE(g.esc_menu.open);
  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  SDL_JoystickDetachVirtual(0);
  Pump();
  EXPECT_FALSE(g.input.PadConnected(1));
}
