#pragma once
// Points of Story and Survival missions, the mission clock, and the results
// panel that ends a mission (or shows a map's best table from the main menu).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/rect.h"

struct Game;

// Points of the running game; the first three travel between story missions.
struct ScoreState {
  int32_t Score = 0;          // counted into the shown score
  int32_t PendingPoints = 0;  // awarded, not yet counted up
  int32_t PopupSum = 0;       // the "+N" beside the score
  int32_t CountDelay = 0;     // ticks before the next count-up step
};

// This mission's points by source and its clock.
struct MissionCounters {
  int32_t MonsterPoints = 0;
  int32_t WallPoints = 0;
  int32_t BonusPoints = 0;
  int64_t ElapsedSeconds = 0;  // seconds of 71 ticks
  int32_t clock_ticks = 0;     // ticks into the current second
  int32_t Total() const { return MonsterPoints + WallPoints + BonusPoints; }
};

// One row of a best table; a score of 0 is an empty row.
struct TInternetScoresCell {
  std::string name;
  int32_t score = 0;
  int64_t seconds = 0;
};
inline constexpr int kBestRows = 8;
using BestTable = std::array<TInternetScoresCell, kBestRows>;

struct ResultsPanel {
  bool open = false;
  bool closing = false;
  bool failed = false;
  int alpha = 0;  // 0..240
  std::string next_map;
  bool award_phase = false;
  int award_rank = 0;
  int award_alpha = 0;  // 0..255
  int64_t open_ticks = 0;
  int firework_delay = 0;
  bool online_sent = false;
  bool online_offered = false;  // the map takes online scores: the online button shows
  int pending_award = 0;        // a rank raised just before the panel opens
  // What became of the last online request, one line shown in the panel (the details go to the log).
  std::string online_message;
  // Ticks left of the pause between player 1's death and the failed panel; the result is already recorded.
  int death_beat = 0;
  Rect exit_button{}, quit_button{}, retry_button{}, next_button{}, online_mission_button{}, online_menu_button{};
};

// The points per source fixed by the game.
inline constexpr int32_t kWallPoints = 5;
inline constexpr int32_t kGiantEndPoints = 5000;

// What earned the points: each counts in its own mission counter, and a wall's
// popup combines only with other walls'.
enum class PointsFor : uint8_t { Bonus, Kill, Wall };
// Points at a world position. Quick kills multiply by the live monster popups.
void AwardPoints(Game& g, int32_t points, PointsFor source, double x, double y);
void CountUpStep(Game& g);
void FlushPendingScore(Game& g);
void ResetMissionCounters(Game& g);
void MissionClockStep(Game& g);
int ElapsedSeconds(const Game& g);
// The score this mission shows: counted points since the mission's entry.
int32_t ShownScore(const Game& g);
void DrawScoreDisplay(Game& g);

// Prepares the panel; callers that want it shown set `open` after. A rank
// raised by RaiseRank just before starts the award phase of a recorded result.
void OpenResultsPanel(Game& g, bool failed, bool record, const std::string& next_map);
void ResultsPanelStep(Game& g);
// Player 1 fell: the result is recorded now, the failed panel opens after a short beat.
void BeginDeathBeat(Game& g);
// True from player 1's death until the failed panel opens: nothing may win the mission meanwhile.
bool PilotFallen(const Game& g);
inline constexpr int kDeathBeatTicks = 80;
void DrawResultsPanel(Game& g);
void ResultsPanelClick(Game& g);
// The main menu's best-table view of the map at `map_file`.
void ShowBestTable(Game& g, const std::string& map_file);
const char* DifficultyName(int d);

// Best files: the map's path without ".map" + ".best." + the difficulty.
std::string BestFilePath(const std::string& map_file, int difficulty);
// Parses an unscrambled best file. False when any row had to be taken as empty.
bool ParseBestTable(const std::string& text, BestTable& table);
std::string BestTableText(const BestTable& table);
// Puts the row in its place; false when it ranks below all eight.
bool InsertBestRow(BestTable& table, const TInternetScoresCell& row);
// Reads the best file of the map just played (or the menu's chosen map, in
// g.state.map_file), creating or repairing it, records
// the current result and keeps the table for drawing.
void UpdateBestTable(Game& g);
