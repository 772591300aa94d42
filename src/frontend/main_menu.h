#pragma once
#include "engine/rect.h"

struct Game;

struct MainMenuState {
  Rect training{}, story{}, survival{}, options{}, credits{}, quit{};
  bool training_hidden = false;
};

void ComputeMenuButtons(Game& g);
void DrawMainMenu(Game& g);
void DrawCredits(Game& g);
void DrawBackButton(Game& g);
void MainMenuClick(Game& g);
void BackButtonClick(Game& g);
void CreditsLinkClick(Game& g);
void DrawCursor(Game& g);
