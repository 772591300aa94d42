#include "progression/scores_system.h"

#include "game/game.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void ResetMissionCounters(Game&) {}
void ResetScore(Game&) {}
void OpenResultsPanel(Game& g, bool show, bool, const std::string&) {
  // Without `show` this is the reset a switch asks for: a panel a death left
  // open must not outlive its mission, or the menu behind it takes no clicks.
  g.results = ResultsPanel{};
  g.results.open = show;
}
void ResultsPanelStep(Game&) {}
void DrawResultsPanel(Game&) {}
void ResultsPanelClick(Game&) {}
void MissionClockStep(Game&) {}
int ElapsedSeconds(const Game&) { return 0; }
void CountUpStep(Game&) {}
void DrawScoreDisplay(Game&) {}
void AwardPoints(Game&, int, int, int) {}
void AwardPoints(Game&, int, bool, bool, double, double) {}
