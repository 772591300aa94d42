#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/colour.h"
#include "engine/device.h"
#include "engine/rect.h"
#include "shell/geometry.h"

struct Game;

enum class MenuButton { Training, Story, Survival, Options, Credits, Quit, Editor, Versus };

// Which of the main menu's two windows the keys and the pad's d-pad reach: one
// at a time, so a key press never acts in both.
enum class MenuFocus : uint8_t { Buttons, MapWindow };

struct MainMenuState {
  Rect training{}, story{}, survival{}, options{}, credits{}, quit{}, editor{};
  Rect versus{};  // beside Survival: the column has no room left
  bool training_hidden = false;
  // The arrow keys' choice, lit instead of the button under the pointer until the pointer moves.
  MenuButton selected = MenuButton::Story;
  bool keyed = false;
  Point pointer{-1, -1};  // where the pointer was last tick
  MenuFocus focus = MenuFocus::Buttons;
};

// One line of the credits screen as laid out: where it is drawn and, for a
// link, the address a click inside `rect` opens.
struct CreditsItem {
  int font;
  std::string text;
  Rect rect;
  Colour colour;
  std::string url;  // empty: not a link
};
inline constexpr Rect kCreditsPanel{30, 16, 770, 532};
std::vector<CreditsItem> LayOutCredits(const EngineDevice& d);

void ComputeMenuButtons(Game& g);
void DrawMainMenu(Game& g);
void DrawCredits(Game& g);
void DrawBackButton(Game& g);
void MainMenuClick(Game& g);
// Tab, Left or Right hands the keys to the other window; while the buttons
// have them, Up and Down walk the buttons and Enter presses the lit one (the
// main-menu tick).
void MainMenuKeys(Game& g);
void BackButtonClick(Game& g);
void CreditsLinkClick(Game& g);
void DrawCursor(Game& g);
