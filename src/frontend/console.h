#pragma once
#include <string>
#include <vector>

struct Game;

// The drop-down console's state. Lines are newest first.
struct ConsoleState {
  std::vector<std::string> output;
  std::vector<std::string> history{std::string()};
  std::string input;
  bool open = false;
  bool visible = false;
  int height = 0;
  int scroll = 0;
  int history_index = 0;
  // Switches.
  int gfx_rain = 1, gfx_fog = 1, gfx_worms = 1, gfx_chunks = 1, gfx_shadows = 1, gfx_fx_effects = 1,
      gfx_smooth_animation = 0;
  int sound_volume = 170;  // twice the percent
  int music_volume = 120;
};

void InitConsole(Game& g);
void ConsolePrint(Game& g, const std::string& text);
// Red "Error: " line, a log line, and the error sound when the player caused it.
void ConsoleError(Game& g, const std::string& text, bool with_sound = false);
// Runs one command line; `shown` echoes it and keeps it in the history.
void ConsoleRun(Game& g, const std::string& line, bool shown = false);
// Runs "data\<name>.cfg".
void ConsoleExec(Game& g, const std::string& name);
void OpenConsole(Game& g);
void CloseConsole(Game& g);
void ConsoleStep(Game& g);
void ConsoleDraw(Game& g);
// The picture of the hidden command "tavik", when loaded.
void DrawTavikPicture(Game& g);
void ConsoleKeyDown(Game& g, int scan);
void ConsoleKeyUp(Game& g, int scan);
void ConsoleKeyPress(Game& g, char c);
void ConsolePaste(Game& g, const std::string& utf8);
