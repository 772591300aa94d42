#pragma once
// The flight to Mars that opens the story: dodge the asteroids, reach the
// planet, land, and the first mission starts.
#include <cstdint>
#include <vector>

#include "engine/colour.h"

struct Game;

// Steering keys and momentum, shared by both minigames.
struct Steering {
  // left, right, up, down: momentum per direction, 0..24
  uint8_t thrust[4] = {0, 0, 0, 0};
  // The steering keys, most recently pressed first.
  std::vector<int> key_order;
};

struct Spaceship {
  int32_t x = 0, y = 0;
  int32_t width = 128, height = 128;
  int32_t health = 0, shown_health = 0;
  uint8_t radius = 44;
  bool destroyed = false;
};

struct SpaceshipMinigame {
  Spaceship ship;
  Steering steer;
  int32_t hud_slide = 0;
  int32_t flight_ticks = 0;
  bool intro = true;
  float go_scale = 1.0f;
  int32_t go_alpha = 0;
  bool go_on = false;
  bool arriving = false;
  int32_t mars_y = -600;
  double shrink = 0;
  int32_t wreck_counter = 0;
  Colour help_colour = 0x0000ff00;
  bool help_fading_in = true;
  bool help_hidden = false;
  int32_t scroll = 0;
  bool skip_hint = false;
};

void StartMinigame1(Game& g);
void Minigame1Step(Game& g);
void DrawMinigame1(Game& g);
void DamageShip(Game& g, int n);

// Moves the steering keys that went down (or are held and unknown) to the
// front and returns the horizontal (-1, 0, 1) and vertical direction the
// first held keys of each axis ask for. Keys are left, right, up, down.
struct SteerAsk {
  int dx = 0, dy = 0;
};
SteerAsk ReadSteeringKeys(Game& g, Steering& s);
