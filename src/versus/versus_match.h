#pragma once
// A versus match: who sits in which seat, the rules the players chose, and how
// the match stands. Plain data in the game context; versus_rules.h plays it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "engine/colour.h"
#include "world/map_records.h"

// Remote: a pilot played from another machine, answering only to the commands
// a networked match brings for it each tick.
enum class SeatKind : uint8_t { Closed = 0, Keyboard1 = 1, Keyboard2 = 2, Pad = 3, Bot = 4, Remote = 5 };
enum class BotSkill : uint8_t { Easy = 0, Normal = 1, Hard = 2 };

struct VersusSeat {
  SeatKind kind = SeatKind::Closed;
  uint8_t pad = 0;  // Pad seats: which pad (1..4)
  BotSkill skill = BotSkill::Normal;
  std::string name;
  Colour colour = 0xffffffff;
};

inline constexpr int kVersusTicksPerSecond = 80;
// Every pilot starts a round able to lay one bomb that reaches two cells.
inline constexpr int kVersusStartBombs = 1;
inline constexpr int kVersusStartPower = 2;
// A fresh bomb's fuse lets a pilot at start speed walk this many cells away.
inline constexpr int kFuseWalkCells = 7;
// Sudden death shuts one ring of cells every this many ticks once the round time
// is up. The outer wall is ring 0; ring 6 is the last free row of a 17 x 13 arena.
inline constexpr int kRingTicks = 120;
inline constexpr int kLastRing = 6;
inline int ArenaRing(int c, int r) { return std::min({c, r, kMapColumns - 1 - c, kMapRows - 1 - r}); }
inline constexpr int kMinRoundsToWin = 1, kMaxRoundsToWin = 9;
inline constexpr int kMinRoundSeconds = 10, kMaxRoundSeconds = 600;

struct VersusSetup {
  std::array<VersusSeat, kMaxPilots> seats{};
  std::string arena;        // a map of data\maps\versus\ without ".map", or "random"
  uint32_t arena_seed = 1;  // the "random" arena's layout
  int rounds_to_win = 3;
  int round_seconds = 90;                   // then sudden death
  std::array<bool, kBonusChoices> items{};  // bonus choices on offer
  VersusSetup() { items.fill(true); }
};

enum class VersusPhase : uint8_t {
  Off = 0,        // no match: missions play as ever
  Playing = 1,    // a round runs
  RoundOver = 2,  // the beat after a round: the arena stands still
  MatchOver = 3,  // someone reached the rounds to win
};

struct PilotTally {
  int wins = 0;
  int kills = 0;
  int self_kills = 0;
  int deaths = 0;
  int items = 0;  // bonuses taken
};

inline constexpr int kNoWinner = 0;  // a draw, or no result yet

struct VersusMatch {
  VersusSetup setup;
  VersusPhase phase = VersusPhase::Off;
  int round = 0;         // 1 for the first round
  int round_ticks = 0;   // ticks played in this round
  int rings_closed = 0;  // sudden death: rings of cells turned to wall
  int beat_ticks = 0;    // ticks left of the round-end beat
  int round_winner = kNoWinner;
  int match_winner = kNoWinner;
  int draws = 0;
  std::array<bool, kMaxPilots + 1> alive{};  // by pilot 1..4, as the last tick left them
  std::array<PilotTally, kMaxPilots + 1> tally{};
  // What the network brings for each Remote seat this tick (a pilot command's bits).
  std::array<uint8_t, kMaxPilots + 1> remote_held{}, remote_pressed{};

  bool active() const { return phase != VersusPhase::Off; }
};
