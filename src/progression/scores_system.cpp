#include "progression/scores_system.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void ResetMissionCounters(Game&) {}
void ResetScore(Game&) {}
void OpenResultsPanel(Game&, bool, bool, const std::string&) {}
void ResultsPanelStep(Game&) {}
void DrawResultsPanel(Game&) {}
void ResultsPanelClick(Game&) {}
void MissionClockStep(Game&) {}
int ElapsedSeconds(const Game&) { return 0; }
void CountUpStep(Game&) {}
void DrawScoreDisplay(Game&) {}
void AwardPoints(Game&, int, int, int) {}
