#pragma once
// The in-game options screen: key bindings of both players, volumes, brightness and contrast.
#include <array>
#include <string>

#include "engine/colour.h"
#include "shell/game_state.h"

struct Game;

// One slider; the track is at (x, y + 25), the handle at (x + value, y + 15).
struct TBar {
  int x = 0, y = 0;
  int previous = 0;
  int value = 0;  // 0..200
  std::string caption;
  Colour caption_colour = 0xffffffff;
  bool dragging = false;
};

struct OptionsScreenState {
  bool from_pause_menu = false;  // opened from the pause menu: leaving returns to the game
  GameScreen return_screen = GameScreen::Mission;
  bool visited = false;  // the bars were set up (first visit only)
  TBar sound{435, 85, 0, 0, "Sound volume"};
  TBar music{435, 145, 0, 0, "Music volume"};
  TBar brightness{435, 285, 0, 0, "Brightness"};
  TBar contrast{435, 335, 0, 0, "Contrast"};
};

void OptionsStep(Game& g);
void OptionsDraw(Game& g);
// Moves the bar with the held left button; true when its value changed.
bool BarStep(Game& g, TBar& bar);
void BarDraw(Game& g, const TBar& bar);
// The keyboard-panel row under the pointer (1..15), or -1.
int OptionsHoveredRow(const Game& g);

// The frame loop's names for the two entry points.
inline void OptionsTick(Game& g) { OptionsStep(g); }
inline void DrawOptionsScreen(Game& g) { OptionsDraw(g); }
