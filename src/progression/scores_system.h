#pragma once
#include <string>

struct Game;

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
