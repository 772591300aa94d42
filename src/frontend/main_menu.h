#pragma once
#include "engine/rect.h"
#include "shell/geometry.h"

struct Game;

enum class MenuButton { Training, Story, Survival, Options, Credits, Quit };

struct MainMenuState {
  Rect training{}, story{}, survival{}, options{}, credits{}, quit{};
  bool training_hidden = false;
  // The arrow keys' choice, lit instead of the button under the pointer until the pointer moves.
  MenuButton selected = MenuButton::Story;
  bool keyed = false;
  Point pointer{-1, -1};  // where the pointer was last tick
};

void ComputeMenuButtons(Game& g);
void DrawMainMenu(Game& g);
void DrawCredits(Game& g);
void DrawBackButton(Game& g);
void MainMenuClick(Game& g);
// Up and Down walk the buttons, Enter presses the lit one (the main-menu tick).
void MainMenuKeys(Game& g);
void BackButtonClick(Game& g);
void CreditsLinkClick(Game& g);
void DrawCursor(Game& g);
