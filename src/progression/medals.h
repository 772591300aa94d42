#pragma once
// Ranks a profile earns by completing story maps, and the main menu's medal panel.
#include <string>

#include "engine/rect.h"

struct Game;

inline constexpr int kMaxRank = 8;

// The menu's medal panel: its fades and the medal whose caption shows.
struct MedalPanel {
  int panel_alpha = 0;    // 0..160
  int content_alpha = 0;  // 0..255
  int selected = 0;       // 0..8
  int caption = 0;        // the rank whose texts show: the hovered medal or the profile's
};

// Texts of a rank level; empty outside 0..8.
const char* RankName(int level);
const char* LevelCaption(int level);
const char* AwardLine(int level);
// The rank a completed story map earns (exact file name, case kept), or -1.
int RankOfMap(const std::string& name);

// Where medal slot i (0..7) is drawn and hovered: side by side, inside the panel.
Rect MedalSlotRect(int i);
inline constexpr Rect kMedalRowRect{40, 270, 620, 465};

void MedalPanelStep(Game& g);
void DrawMedalPanel(Game& g);
// `name` is the file name of the story map just finished; true when the rank rose.
// Saves the progress and opens the results panel with g.state.map_file as the next mission.
bool RaiseRank(Game& g, const std::string& name);
