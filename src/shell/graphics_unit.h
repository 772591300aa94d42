#pragma once
// Image slots of every group and their load/free operations.
#include "engine/engine.h"

struct Game;

struct Images {
  // Start-up group.
  SpriteImage arrow_hint, space_hint, medal_sheet;
  // System and menu group.
  SpriteImage menu_background, cursors, console_bg, console_tab;
  SpriteImage gui_header, gui_border, gui_scroll, gui_scrollbar, gui_folder;
  SpriteImage medal_gold, medal_silver, medal_bronze, connect;
  SpriteImage menu_scroll_down, menu_scroll_up, menu_scroll_center, menu_main_part, menu_button;
  // Mission group (filled in with the resource tables).
  SpriteImage ico_keys, ico_mouse, rare;
  SpriteImage explosion, player_gui;
  // Player set (player placement) and bomb set (first bomb).
  SpriteImage player_go_up, player_go_down, player_go_left, player_go_right;
  SpriteImage bomb, bomb2;
  // Bonus set pictures that the status display also shows.
  SpriteImage live_plus, lemon, freeze, bonus_ticks, stop_bomb, push_bomb;
  // data\system\font.jpg: the picture of the hidden console command "tavik" (mission group).
  SpriteImage font;
};

void CreateImageSlots(Game& g);
void LoadStartupImages(Game& g);
// Fatal on failure: shows "Loading font error: " and asks the program to end. False then.
bool LoadFonts(Game& g);
void LoadSystemImages(Game& g);
void LoadMissionImages(Game& g);
void LoadMinigame1Images(Game& g);
void LoadMinigame2Images(Game& g);
void LoadPlayerImages(Game& g);
void LoadBombImages(Game& g);
void FreeMissionImages(Game& g);
void FreeMinigame1Images(Game& g);
void FreeMinigame2Images(Game& g);
void FreeSystemImages(Game& g);
void FreeFonts(Game& g);
