#pragma once
// What a player sees of versus: the setup screen the main menu opens, the
// round intro, the four-pilot status plates, the round-end beat and the match
// scoreboard, and the setup and the match record kept in the profile.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/geometry.h"
#include "versus/versus_match.h"

struct Game;
class IniFile;

// The setup screen's fields, walked top to bottom by Up and Down.
enum class SetupField : uint8_t { SeatKind = 0, SeatName = 1, SeatColour = 2, Arena, Rounds, RoundTime, Item, Start };

struct SetupFocus {
  SetupField field = SetupField::Start;
  int index = 0;  // the seat (0..3) or the item's bonus choice
  friend bool operator==(const SetupFocus&, const SetupFocus&) = default;
};

// Totals over every match played on this profile by the seats at the keys or pads.
struct VersusRecord {
  int matches = 0;
  int won_by_players = 0;  // matches a seat at the keys or a pad won
  int won_by_bots = 0;
  int kills = 0, self_kills = 0, deaths = 0, items = 0;
  friend bool operator==(const VersusRecord&, const VersusRecord&) = default;
};

struct VersusSetupScreen {
  VersusSetup setup;  // being edited: the match's on Start, and the profile's
  SetupFocus focus;
  bool keyed = false;     // the keys chose the lit field; a moving pointer takes over
  Point pointer{-1, -1};  // where the pointer was last tick
  bool editing_name = false;
  bool name_untouched = false;               // the first letter typed replaces the whole name
  std::array<bool, kMaxPilots> pads_seen{};  // pads plugged in last tick: a new one takes a closed seat
  std::string problem;                       // why Start refused, shown until the next change
  VersusRecord record;                       // the profile's, as read on the way in
};

enum class ScoreboardChoice : uint8_t { Rematch = 0, Setup = 1, Exit = 2 };

struct MatchScreens {
  int intro_ticks = 0;  // the round intro holds the arena still while it shows
  ScoreboardChoice choice = ScoreboardChoice::Rematch;
  bool keyed = false;
  Point pointer{-1, -1};
  bool recorded = false;  // this match's figures went into the profile's record
};

struct VersusScreens {
  VersusSetupScreen setup;
  MatchScreens match;
};

// ---- the setup screen ----
// The eight arenas made for versus (and "random" once it can be played), in the order offered.
struct ArenaChoice {
  const char* name;   // map file under data\maps\versus\, or "random"
  const char* title;  // as the setup screen shows it
  const char* ground;
};
std::vector<ArenaChoice> OfferedArenas();

// Called by the screen switch on the way in: the profile's last setup, pads plugged in since.
void EnterVersusSetup(Game& g);
void VersusSetupTick(Game& g);
void DrawVersusSetup(Game& g);
// A typed character while the setup screen is up (a name being edited takes it).
void VersusSetupChar(Game& g, char c);
// Where each field sits on the screen (for the pointer, and for tests).
Rect SetupFieldRect(const SetupFocus& f);
inline constexpr Rect kSetupStartButton{600, 540, 780, 573};

// Seat words as the headless runner takes them ("keys1", "pad3", "bot:hard", "closed").
std::string SeatWord(const VersusSeat& seat);
// What the seat's field shows ("keyboard 1", "pad 2", "bot (hard)", "closed").
std::string SeatLabel(const VersusSeat& seat);
// The next (step 1) or previous (-1) kind a seat can take: pads plugged in, a
// keyboard or pad no other seat holds, bots of each skill, closed.
VersusSeat NextSeatKind(const Game& g, const VersusSetup& setup, int seat, int step);
// A name as the screen and the file keep it: printable ASCII, at most kSeatNameLength letters.
inline constexpr size_t kSeatNameLength = 14;
std::string CleanSeatName(const std::string& name);

// The profile's [versus] section: the last setup. A value the file spoils reads as the default.
VersusSetup ReadVersusSetup(const IniFile& ini);
void WriteVersusSetup(IniFile& ini, const VersusSetup& setup);
VersusRecord ReadVersusRecord(const IniFile& ini);
void WriteVersusRecord(IniFile& ini, const VersusRecord& record);
// The match's figures added to the record (seats at the keys or pads only).
void AddMatchToRecord(const VersusMatch& m, VersusRecord& record);

// ---- the match ----
inline constexpr int kRoundIntroTicks = 120;
// The screen switch calls it once a versus arena is loaded and its pilots placed.
void BeginRoundIntro(Game& g);
// True while the intro holds the arena still (it counts down here).
bool RoundIntroStep(Game& g);
// The scoreboard's keys, pad and pointer once the match is over; records the match once.
void ScoreboardTick(Game& g);
Rect ScoreboardButtonRect(ScoreboardChoice c);
// Status plates in the arena's outer wall, the round clock, the intro, the round-end beat and the scoreboard.
void DrawVersusHud(Game& g);
// The plate of the pilot starting in `corner` (0 top left, 1 top right, 2 bottom left,
// 3 bottom right): on the outer wall, clear of every cell a pilot can walk.
Rect PilotPlateRect(int corner);
