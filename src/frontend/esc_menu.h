#pragma once
// The pause menu over a running mission or minigame.
#include <array>

#include "shell/geometry.h"

struct Game;

// TEscMenuList: the selection and the four items.
struct EscMenuState {
  bool open = false;
  int selected = 0;       // 0..3
  Point pointer{-1, -1};  // where the pointer was last tick
};

inline constexpr std::array<const char*, 4> kEscMenuItems = {"Continue", "Restart", "Options", "Exit"};

// Once per tick after the console; true while the menu is open (the tick ends there).
bool PauseMenuStep(Game& g);
void PauseMenuDraw(Game& g);
void PauseMenuNext(Game& g);
void PauseMenuPrevious(Game& g);
// Carries out the selected item.
void PauseMenuActivate(Game& g);
// Item i's band: the pointer on it selects the item.
Rect PauseMenuItemRect(int i);
// The Pause key's caption, centred over the frame while the game stands still.
void DrawPausedCaption(Game& g);

// The frame loop's names for the two entry points.
inline bool EscMenuTick(Game& g) { return PauseMenuStep(g); }
inline void DrawEscMenu(Game& g) { PauseMenuDraw(g); }
