/*
 * Pins down the versus setup, the match record and the layout of the pilot plates. Setups travel
 * as INI text: one is written or spelled out, parsed again and compared by its seat words, such as
 * "keys1" or "bot:easy", so the format and the fallback for bad values are both covered. The
 * seat-cycling test needs a live game because pads attach to its input, and its steps build on one
 * another. The record and plate tests work on plain values.
 */
#include <gtest/gtest.h>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "engine/scancodes.h"
#include "test_support.h"
#include "versus/versus_rules.h"
#include "versus_screens/versus_screens.h"

namespace {

VersusSetup FromText(const std::string& text) {
  IniFile ini;
  ini.Parse(text);
  return ReadVersusSetup(ini);
}

// Puts the seats in one comparable string in seat order, closed ones included, so a seat that
// moved or was shut shows up in the result.
std::string Seats(const VersusSetup& s) {
  std::string out;
  for (const VersusSeat& seat : s.seats) out += (out.empty() ? "" : ",") + SeatWord(seat);
  return out;
}

}  // namespace

TEST(VersusSetupFile, TheLastSetupComesBackAsWritten) {
  VersusSetup s = DefaultVersusSetup();
  s.seats[0].kind = SeatKind::Keyboard2;
  s.seats[1].kind = SeatKind::Pad;
  s.seats[1].pad = 3;
  s.seats[2].kind = SeatKind::Bot;
  s.seats[2].skill = BotSkill::Hard;
  s.seats[3].name = "Zed";
  // A swap keeps the four colours distinct. Two seats with the same colour would be read back with
  // the default colours, and the comparison below would fail.
  std::swap(s.seats[0].colour, s.seats[3].colour);
  s.arena = "frost_rings";
  s.rounds_to_win = 7;
  s.round_seconds = 45;
  s.items[2] = false;
  s.items[14] = false;
  IniFile ini;
  WriteVersusSetup(ini, s);
  const VersusSetup back = FromText(ini.Text());
  EXPECT_EQ(Seats(back), "keys2,pad3,bot:hard,closed");
  for (size_t i = 0; i < s.seats.size(); ++i) {
    EXPECT_EQ(back.seats[i].name, s.seats[i].name) << i;
    EXPECT_EQ(back.seats[i].colour, s.seats[i].colour) << i;
  }
  EXPECT_EQ(back.arena, "frost_rings");
  EXPECT_EQ(back.rounds_to_win, 7);
  EXPECT_EQ(back.round_seconds, 45);
  EXPECT_EQ(back.items, s.items);
}

TEST(VersusSetupFile, ASpoiledValueReadsAsItsDefault) {
  const VersusSetup d = DefaultVersusSetup();
  struct Case {
    const char* file;
    std::string seats;  // as read
    const char* arena;
    int rounds, seconds;
    bool colours_default;
  };
  // One unknown word spoils the whole seat list, so "keys1,fly,bot" gives these default seats,
  // while a repeated device closes only the later seat. Numbers go to the nearest limit: 0 rounds
  // become 1 and 12 become 9.
  const std::string kDefaultSeats = Seats(d);
  const Case cases[] = {
      {"[versus]\nseats=keys1,fly,bot\n", kDefaultSeats, "crossroads", 3, 90, true},
      // Two seats on one keyboard: the later one is closed.
      {"[versus]\nseats=keys1,keys1,bot:easy\n", "keys1,closed,bot:easy,closed", "crossroads", 3, 90, true},
      {"[versus]\nseats=pad2,pad2\n", "pad2,closed,closed,closed", "crossroads", 3, 90, true},
      {"[versus]\narena=../../etc/passwd\nrounds_to_win=0\nround_seconds=99999\n", kDefaultSeats, "crossroads", 1,
       kMaxRoundSeconds, true},
      {"[versus]\narena=ice_field\nrounds_to_win=12\n", kDefaultSeats, "ice_field", 9, 90, true},
      // One colour on two seats: the four colourings come back in seat order.
      {"[versus]\nseat1_colour=2\nseat2_colour=2\nseat3_colour=3\nseat4_colour=4\n", kDefaultSeats, "crossroads", 3, 90,
       true},
      {"[versus]\nseat1_colour=9\n", kDefaultSeats, "crossroads", 3, 90, true},
  };
  for (const Case& c : cases) {
    const VersusSetup s = FromText(c.file);
    EXPECT_EQ(Seats(s), c.seats) << c.file;
    EXPECT_EQ(s.arena, c.arena) << c.file;
    EXPECT_EQ(s.rounds_to_win, c.rounds) << c.file;
    EXPECT_EQ(s.round_seconds, c.seconds) << c.file;
    if (c.colours_default) {
      for (size_t i = 0; i < s.seats.size(); ++i) EXPECT_EQ(s.seats[i].colour, d.seats[i].colour) << c.file;
    }
  }
  // Items: only a full row of 0 and 1 is taken.
  EXPECT_EQ(FromText("[versus]\nitems=0101\n").items, d.items);
  EXPECT_EQ(FromText("[versus]\nitems=" + std::string(kBonusChoices, 'x') + "\n").items, d.items);
}

TEST(VersusSetupFile, NamesKeepPrintableLettersWithinTheLength) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"Ann", "Ann"},       {"  Bo  ", "Bo"},
      {"Zo\xc3\xab", "Zo"},  // letters beyond ASCII are left out
      {"a\nb\tc", "abc"},   {std::string(40, 'x'), std::string(kSeatNameLength, 'x')},
      {"   ", ""},
  };
  // Tabs and line breaks inside a name vanish without leaving a space; blanks at its ends are
  // trimmed.
  for (const Case& c : cases) EXPECT_EQ(CleanSeatName(c.in), c.out) << c.in;
  // An empty name in the file reads as the seat's own.
  EXPECT_EQ(FromText("[versus]\nseat3_name=   \n").seats[2].name, DefaultVersusSetup().seats[2].name);
}

TEST(VersusSetupScreen, ASeatOffersOnlyDevicesNoOtherSeatHolds) {
  TestGame t;
  Game& g = t.g;
  VersusSetup s = DefaultVersusSetup();  // keyboard 1, bot (normal), closed, closed
  // Writes each result back into the setup, so a step starts from the one before and a later walk
  // finds this seat holding the device it stopped on.
  auto walk = [&](int seat, int step, int n) {
    std::vector<std::string> seen;
    for (int k = 0; k < n; ++k) {
      s.seats[static_cast<size_t>(seat)] = NextSeatKind(g, s, seat, step);
      seen.push_back(SeatWord(s.seats[static_cast<size_t>(seat)]));
    }
    return seen;
  };
  // Seat 3 from closed: keyboard 1 is seat 1's; no pad is plugged in.
  EXPECT_EQ(walk(2, 1, 5), (std::vector<std::string>{"keys2", "bot:easy", "bot:normal", "bot:hard", "closed"}));
  // The ids 50 and 51 receive pad numbers 1 and 2; seats and their words use the numbers.
  ASSERT_EQ(g.input.AttachPad(50), 1);
  ASSERT_EQ(g.input.AttachPad(51), 2);
  EXPECT_EQ(walk(2, 1, 3), (std::vector<std::string>{"keys2", "pad1", "pad2"}));
  // Seat 4 backwards from closed: seat 3 holds pad 2 now.
  EXPECT_EQ(walk(3, -1, 4), (std::vector<std::string>{"bot:hard", "bot:normal", "bot:easy", "pad1"}));
  // A pad pulled out stays on its seat until the seat moves on.
  g.input.DetachPad(50);
  EXPECT_EQ(SeatWord(NextSeatKind(g, s, 3, 0)), "pad1");
  EXPECT_EQ(walk(3, 1, 1), (std::vector<std::string>{"bot:easy"}));
  // Backwards from the easy bot, pad 2 is held by seat 3 and pad 1 is unplugged, so keyboard 2
  // comes next.
  EXPECT_EQ(walk(3, -1, 1), (std::vector<std::string>{"keys2"}));
}

TEST(VersusRecordTest, OnlyTheSeatsAtTheKeysAndPadsCount) {
  VersusMatch m;
  m.setup = DefaultVersusSetup();
  m.setup.seats[0].kind = SeatKind::Keyboard1;
  m.setup.seats[1].kind = SeatKind::Bot;
  m.setup.seats[2].kind = SeatKind::Pad;
  m.setup.seats[2].pad = 1;
  // Tallies and the winner count seats from 1, so entry 2 is the bot's and stays out. In the
  // fourth column 1 + 3 = 4 for one match, 8 after the two added below.
  m.tally[1] = {3, 2, 1, 1, 4};
  m.tally[2] = {1, 5, 0, 3, 2};
  m.tally[3] = {0, 1, 2, 3, 1};
  m.match_winner = 1;
  VersusRecord r;
  AddMatchToRecord(m, r);
  m.match_winner = 2;
  AddMatchToRecord(m, r);
  const VersusRecord want{2, 1, 1, 2 * 3, 2 * 3, 2 * 4, 2 * 5};
  EXPECT_EQ(r, want);
  IniFile ini;
  WriteVersusRecord(ini, r);
  IniFile back;
  back.Parse(ini.Text());
  EXPECT_EQ(ReadVersusRecord(back), want);
  // Negative and unreadable counts read as zero, and nothing of the record parsed before is left
  // over.
  back.Parse("[versus_record]\nmatches=-4\nkills=x\n");
  EXPECT_EQ(ReadVersusRecord(back), VersusRecord{});
}

TEST(VersusHud, PlatesAndTheClockStayOnTheOuterWall) {
  // Every cell a pilot can walk: columns 1..15, rows 1..11 of the 17 x 13 arena.
  const Rect play{48 * 1 - 8, 48 * 1 - 12, 48 * 16 - 8, 48 * 12 - 12};
  for (int corner = 0; corner < 4; ++corner) {
    const Rect r = PilotPlateRect(corner);
    // The walkable area spans 40..760 by 36..564, so a plate has to fit a side strip 40 wide or a
    // top or bottom strip 36 high. Strict comparisons let a plate touch the edge.
    const bool overlaps = r.left < play.right && play.left < r.right && r.top < play.bottom && play.top < r.bottom;
    EXPECT_FALSE(overlaps) << corner;
    EXPECT_TRUE(r.left >= 0 && r.right <= 800 && r.top >= 0 && r.bottom <= 600) << corner;
    for (int other = 0; other < corner; ++other) {
      const Rect o = PilotPlateRect(other);
      EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom) << corner << other;
    }
  }
}
