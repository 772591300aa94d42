#pragma once
struct Game;

struct OptionsScreenState {
  bool from_pause_menu = false;
  bool visited = false;
};

void OptionsTick(Game& g);
void DrawOptionsScreen(Game& g);
