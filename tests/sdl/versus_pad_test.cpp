// A virtual pad through SDL's controller layer on the versus setup screen and in a
// versus seat: plugged in, it sits down by itself; its d-pad and A start the
// match; in the arena its stick walks its own pilot and A lays that pilot's bomb.
#include "versus/versus_rules.h"
#include "virtual_pad_fixture.h"

namespace {

class VersusPadTest : public VirtualPadTest {
 protected:
  // Down for one tick, then up for one.
  void Tap(SDL_GameControllerButton b) {
    SDL_JoystickSetVirtualButton(joystick_, b, 1);
    Pump();
    Tick();
    SDL_JoystickSetVirtualButton(joystick_, b, 0);
    Pump();
    Tick();
  }
};

}  // namespace

TEST_F(VersusPadTest, APluggedInPadTakesASeatAndStartsTheMatch) {
  ASSERT_TRUE(g.input.PadConnected(1));
  g.state.screen = GameScreen::VersusSetup;
  g.state.mode = GameMode::NoMap;
  g.state.mouse_x = 790;  // off every field: the pad's keys decide
  g.state.mouse_y = 590;
  EnterVersusSetup(g);
  // Keyboard 1 and a bot sit by default; the pad takes the first closed seat.
  const VersusSetup& s = g.versus_screens.setup.setup;
  EXPECT_EQ(SeatWord(s.seats[2]), "pad1");
  EXPECT_EQ(SeatLabel(s.seats[2]), "pad 1");
  // Its d-pad walks the fields: down from Start to seat 1, Right turns keyboard 1 into keyboard 2.
  Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(g.versus_screens.setup.focus.field, SetupField::SeatKind);
  Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(SeatWord(s.seats[0]), "keys2");
  // Back up to Start, and A starts the match with the pad in seat 3.
  Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(g.versus_screens.setup.focus.field, SetupField::Start);
  Tap(SDL_CONTROLLER_BUTTON_A);
  ASSERT_TRUE(g.versus.active());
  EXPECT_EQ(SeatWord(g.versus.setup.seats[2]), "pad1");
  EXPECT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
}

TEST_F(VersusPadTest, ThePadWalksItsSeatsPilotAndLaysItsBomb) {
  VersusSetup setup = DefaultVersusSetup();
  setup.seats[0].kind = SeatKind::Keyboard1;
  setup.seats[1].kind = SeatKind::Closed;
  setup.seats[2].kind = SeatKind::Pad;
  setup.seats[2].pad = 1;
  g.versus = VersusMatch{};
  g.versus.setup = setup;
  g.versus.phase = VersusPhase::Playing;
  g.versus.round = 1;
  g.state.mode = GameMode::Versus;
  g.mission.map.starts = {{1, 1}, {15, 1}, {1, 11}, {15, 11}};
  StartVersusRound(g);
  RefreshPlayerKeys(g);
  ASSERT_TRUE(P(3).present);
  const double x1 = P(1).x, x3 = P(3).x;
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  Pump();
  Tick(5);
  EXPECT_GT(P(3).x, x3);
  EXPECT_EQ(P(1).x, x1);  // pilot 1 plays from keyboard 1
  SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualButton(joystick_, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  Tick();
  EXPECT_EQ(LiveBombs(), 1);
  EXPECT_EQ(P(1).bomb_limit, kVersusStartBombs);
}
