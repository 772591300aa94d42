#pragma once
// The in-game options screen: key bindings of both players, volumes, brightness and contrast.
#include <array>
#include <string>
#include <vector>

#include "engine/colour.h"
#include "shell/game_state.h"
#include "shell/settings.h"

struct Game;

// One slider; the track is at (x, y + 25), the handle at (x + value, y + 15).
struct TBar {
  int x = 0, y = 0;
  int previous = 0;
  int value = 0;  // 0..200
  std::string caption;
  Colour caption_colour = 0xffffffff;
  bool dragging = false;
  bool centred = false;              // shown as value - 100 (brightness, contrast), else as a percent
  int Settings::*setting = nullptr;  // the setting the track spans, its range over the 200 pixels
};

struct OptionsScreenState {
  bool from_pause_menu = false;  // opened from the pause menu: leaving returns to the game
  GameScreen return_screen = GameScreen::Mission;
  bool visited = false;  // the bars were set up (first visit only)
  TBar sound{435, 85, 0, 0, "Sound volume", 0xffffffff, false, false, &Settings::sound_volume};
  TBar music{435, 145, 0, 0, "Music volume", 0xffffffff, false, false, &Settings::music_volume};
  TBar brightness{435, 285, 0, 0, "Brightness", 0xffffffff, false, true, &Settings::brightness};
  TBar contrast{435, 335, 0, 0, "Contrast", 0xffffffff, false, true, &Settings::contrast};
};

void OptionsStep(Game& g);
void OptionsDraw(Game& g);
// Moves the bar with the held left button (grabbed by its handle, or by a
// click on its track); true on the tick a drag ends, when the value is to be written.
bool BarStep(Game& g, TBar& bar);
void BarDraw(Game& g, const TBar& bar);
// Every action `code` is bound to ("Player 2 Left"), in panel order, then player
// 1's inventory key; more than one is a clash. None for 0 (unbound).
std::vector<std::string> ActionsOnKey(const KeyBindings& keys, int code);
// The keyboard-panel row under the pointer (1..15), or -1.
int OptionsHoveredRow(const Game& g);
// The gamepad-panel row under the pointer (0..3), or -1.
int OptionsHoveredPadRow(const Game& g);

// The frame loop's names for the two entry points.
inline void OptionsTick(Game& g) { OptionsStep(g); }
inline void DrawOptionsScreen(Game& g) { OptionsDraw(g); }
