#pragma once
// The shell's global record and the enums every screen shares.
#include <cstdint>
#include <string>

#include "engine/colour.h"

enum class GameScreen : uint8_t {
  MainMenu = 0,
  Mission = 1,
  Minigame1 = 2,
  Minigame2 = 3,
  Options = 4,
  Credits = 5,
  FinalScene = 6,
  Editor = 7,
  VersusSetup = 8
};

// Codes differ from the screen numbers for Options and Minigame2.
enum class TransitionTarget : uint8_t {
  ToMainMenu = 0,
  ToMission = 1,
  ToMinigame1 = 2,
  ToOptions = 3,
  ToMinigame2 = 4,
  ToCredits = 5,
  ToFinalScene = 6,
  ToEditor = 7,
  ToVersusSetup = 8
};

enum class GameMode : uint8_t { NoMap = 0, Story = 1, Training = 2, Survival = 3, Versus = 4 };

enum class Difficulty : int32_t { Normal = 0, Hard = 1, Nightmare = 2 };

const char* GameScreenName(GameScreen s);

struct GameState {
  GameScreen screen = GameScreen::MainMenu;
  bool transition_active = false;
  bool fading_in = false;
  Colour overlay_colour = 0;  // black; only the alpha changes
  TransitionTarget transition_target = TransitionTarget::ToMainMenu;
  bool loading_frame = false;
  bool paused = false;
  bool game_ending = false;
  GameMode mode = GameMode::NoMap;
  GameMode previous_mode = GameMode::NoMap;
  Difficulty difficulty = Difficulty::Normal;
  Difficulty chosen_difficulty = Difficulty::Normal;
  std::string map_file;
  // Set by the console's "restart"/"map2": the next ToMission reloads the same map, keeping its images.
  bool restart_same_map = false;
  // Set by "map2" naming another map than the one played: the next ToMission
  // first unloads the mission, so the new map starts as it would from the menu.
  bool start_as_from_menu = false;
  std::string profile_name;
  int32_t mouse_x = 400, mouse_y = 300;
  // Where the window last saw the pointer while `paused` held it still (-1: it did
  // not move); taken over when the pause ends, so the next click lands there.
  // Input waiting to act, like a key not yet polled: outside the state checksum.
  int32_t paused_mouse_x = -1, paused_mouse_y = -1;
  bool left_down = false, right_down = false, middle_down = false;
  bool left_clicked = false;
  bool wheel_up = false, wheel_down = false, double_click = false;
  bool tick_parity = false;
  int32_t cycle60 = 0;
  double smoothed_fps = 1.0;
  int64_t now_ms = 0;
  int32_t freeze_timer = 0;
  Colour pulse_colour = 0xffffffff;
  bool pulse_rising = false;
  int32_t arrow_hint = 0, space_hint = 0;
  int32_t title_timer = 0;
  int32_t rare_slide = 600;
  bool rare_rising = false;
  // The screen being left by the running transition's switch (for the loading-frame text).
  GameScreen leaving_screen = GameScreen::MainMenu;
};

// Keyboard/mouse control mode of the mission.
struct InputModeState {
  bool mouse_mode = true;
  int icon_alpha = 255;
  int move_counter = 0;
};
