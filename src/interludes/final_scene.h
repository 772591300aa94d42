#pragma once
// The end of the story: the ship leaves Mars over the stars until the player
// presses Escape.
#include <array>
#include <cstdint>

struct Game;

struct FinalShip {
  int32_t x = 340, y = 360;
  double scale = 1.0;
  int32_t pattern = 0;
  int32_t step_timer = 35;
};

struct DriftingAsteroid {
  int32_t cx = 0, cy = 0, radius = 0, angle = 0, pattern = 0;
};

struct ShootingStar {
  double x = 0, y = 0, heading = 0;
  int32_t speed = 1;
};

struct FinalSceneState {
  FinalShip ship;
  std::array<DriftingAsteroid, 21> asteroids{};
  std::array<ShootingStar, 4> stars{};
  int32_t ticks = 0;
  int32_t closing_fade = 0;
};

void StartFinalScene(Game& g);
void FinalSceneStep(Game& g);
void DrawFinalScene(Game& g);
