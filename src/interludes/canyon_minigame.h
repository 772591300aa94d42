#pragma once
// The run down the canyon between two missions: stones tumble from above and
// burst on the pilot; the run cannot be lost and ends by itself.
#include <cstdint>

#include "interludes/spaceship_minigame.h"

struct Game;

struct Runner {
  int32_t x = 0, y = 0;
  int32_t width = 64, height = 96;
  uint8_t radius = 22;
  int32_t health = 0;  // only counts the intro out
};

struct CanyonMinigame {
  Runner runner;
  Steering steer;
  int32_t ticks = 0;
  int32_t hud_slide = 0;
  bool intro = true;
  int32_t stone_cooldown = 0;
  double ground_target = 0, ground_shown = 0;
  double walls_target = 0, walls_shown = 0;
};

inline constexpr int kCanyonRunTicks = 5000;

// Entered by the screen switch to the second minigame.
void StartMinigame2(Game& g);
void Minigame2Step(Game& g);
void DrawMinigame2(Game& g);
