#pragma once
#include <cstdint>
#include <string>

struct Game;

// Points of the running game; the first three travel between story missions.
struct ScoreState {
  int32_t Score = 0;
  int32_t PendingPoints = 0;
  int32_t PopupSum = 0;
  int32_t CountDelay = 0;
};

struct ResultsPanel {
  bool open = false;
  bool closing = false;
  int alpha = 0;
  bool award_phase = false;
  int open_ticks = 0;
};

void ResetMissionCounters(Game& g);
void ResetScore(Game& g);
void OpenResultsPanel(Game& g, bool show, bool won, const std::string& text);
void ResultsPanelStep(Game& g);
void DrawResultsPanel(Game& g);
void ResultsPanelClick(Game& g);
void MissionClockStep(Game& g);
int ElapsedSeconds(const Game& g);
void CountUpStep(Game& g);
void DrawScoreDisplay(Game& g);
void AwardPoints(Game& g, int points, int x, int y);
// A kill (`monster`) or a broken wall (`wall`) at world position (x, y).
void AwardPoints(Game& g, int points, bool monster, bool wall, double x, double y);
