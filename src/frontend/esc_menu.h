#pragma once
struct Game;

struct EscMenuState {
  bool open = false;
  int selected = 0;
};

// True when the pause menu is open and took the tick.
bool EscMenuTick(Game& g);
void DrawEscMenu(Game& g);
