/*
 * Feeds device ids, stick positions and button changes into InputReader and reads them back by
 * player number. The setters take the id that was given to AttachPad, while PadDown and PadPressed
 * take the player from 1 to 4 that it returned. PollInput stands between the two: a change is
 * looked for after the next poll, and a press is one that was new at that poll. The last test
 * covers the button name tables, which need no reader.
 */
#include <gtest/gtest.h>

#include "engine/gamepad.h"
#include "engine/input.h"

TEST(Gamepad, LeftStickWalksPastTheDeadZoneOnly) {
  struct Case {
    int x, y;
    bool left, right, up, down;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0,                          false, false, false, false},
      {-kPadDeadZone, 0,              false, false, false, false},  // on the edge: still resting
      {-kPadDeadZone - 1, 0,          true,  false, false, false},
      {kPadDeadZone + 1, 0,           false, true,  false, false},
      {0, -32768,                     false, false, true,  false},
      {0, 32767,                      false, false, false, true},
      {-20000, 20000,                 true,  false, false, true},   // a diagonal holds both
      {kPadDeadZone, -kPadDeadZone,   false, false, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A new reader for each row, so no stick position or held direction carries over from the row
    // before.
    InputReader in;
    ASSERT_EQ(in.AttachPad(7), 1);
    in.SetPadAxis(7, PadAxis::LeftX, c.x);
    in.SetPadAxis(7, PadAxis::LeftY, c.y);
    in.PollInput();
    EXPECT_EQ(in.PadDown(1, PadButton::DpadLeft), c.left) << c.x << "," << c.y;
    EXPECT_EQ(in.PadDown(1, PadButton::DpadRight), c.right) << c.x << "," << c.y;
    EXPECT_EQ(in.PadDown(1, PadButton::DpadUp), c.up) << c.x << "," << c.y;
    EXPECT_EQ(in.PadDown(1, PadButton::DpadDown), c.down) << c.x << "," << c.y;
  }
}

TEST(Gamepad, OnePadPerPlayerAndAFreedSlotIsTakenAgain) {
  InputReader in;
  EXPECT_EQ(in.AttachPad(10), 1);
  EXPECT_EQ(in.AttachPad(11), 2);
  EXPECT_EQ(in.AttachPad(10), 1);  // the same pad twice keeps its player
  EXPECT_EQ(in.PadPlayer(11), 2);
  EXPECT_EQ(in.AttachPad(13), 3);  // a versus match seats four pads
  EXPECT_EQ(in.AttachPad(14), 4);
  EXPECT_EQ(in.AttachPad(12), 0);  // every player has one
  in.SetPadButton(11, PadButton::A, true);
  // Detaching returns the player who lost the pad, here 2, and 0 for an id that was not attached,
  // as with 99 below.
  EXPECT_EQ(in.DetachPad(11), 2);
  in.PollInput();
  EXPECT_FALSE(in.PadDown(2, PadButton::A));  // pulled while held: nothing stays held
  EXPECT_FALSE(in.PadConnected(2));
  // Players 1, 3 and 4 still have their pads, so 2 is the one free place for device 12.
  EXPECT_EQ(in.AttachPad(12), 2);
  in.SetPadButton(14, PadButton::B, true);
  in.PollInput();
  EXPECT_TRUE(in.PadDown(4, PadButton::B));  // the fourth pad is heard as its own
  EXPECT_FALSE(in.PadDown(3, PadButton::B));
  EXPECT_EQ(in.DetachPad(99), 0);
  in.SetPadButton(99, PadButton::A, true);  // an unknown pad is ignored
  in.PollInput();
  // B is still held on player 4 but was already down at the poll before, so it is not a new press.
  // The result for none is -1 because 0 is itself a button number.
  EXPECT_EQ(in.AnyPadButtonPressed(), -1);
}

TEST(Gamepad, ATapBetweenTwoPollsCountsOnceAndMenusHearAnyPad) {
  InputReader in;
  in.AttachPad(1);
  in.AttachPad(2);
  in.SetPadButton(2, PadButton::Start, true);
  in.SetPadButton(2, PadButton::Start, false);
  in.PollInput();
  EXPECT_TRUE(in.PadDown(2, PadButton::Start));
  EXPECT_TRUE(in.PadPressed(2, PadButton::Start));
  EXPECT_FALSE(in.PadDown(1, PadButton::Start));
  EXPECT_TRUE(in.MenuPressed(MenuAction::Pause));
  EXPECT_FALSE(in.MenuPressed(MenuAction::Accept));
  EXPECT_FALSE(in.MenuPressed(MenuAction::Back));
  EXPECT_EQ(in.AnyPadButtonPressed(), static_cast<int>(PadButton::Start));
  in.PollInput();
  EXPECT_FALSE(in.PadDown(2, PadButton::Start));
  EXPECT_FALSE(in.MenuPressed(MenuAction::Pause));

  // The stick pushed down moves a menu once, not every tick it stays there.
  in.SetPadAxis(1, PadAxis::LeftY, 30000);
  in.PollInput();
  EXPECT_TRUE(in.MenuPressed(MenuAction::Down));
  in.SetPadAxis(1, PadAxis::LeftY, 31000);
  // 30000 and 31000 both lie past the dead zone, so the direction stays held between the polls and
  // gives no second press.
  in.PollInput();
  EXPECT_FALSE(in.MenuPressed(MenuAction::Down));
  EXPECT_TRUE(in.PadDown(1, PadButton::DpadDown));
}

TEST(Gamepad, ButtonNamesRoundTripAndStrangeNamesAreRefused) {
  for (int b = 0; b < kPadButtonCount; ++b) EXPECT_EQ(PadButtonFromName(PadButtonName(b)), b);
  bool known = false;
  EXPECT_EQ(PadButtonFromName("LeftShoulder", &known), static_cast<int>(PadButton::LeftShoulder));
  // Both "none" and an unknown name give -1, and the flag tells them apart. Matching is exact, so
  // the trailing space in "a " makes it unknown.
  EXPECT_EQ(PadButtonFromName("none", &known), -1);
  EXPECT_TRUE(known);
  EXPECT_EQ(PadButtonFromName("a ", &known), -1);
  EXPECT_FALSE(known);
  EXPECT_EQ(PadButtonName(kPadButtonCount), "");
  EXPECT_EQ(PadButtonLabel(-1), "-");
}
