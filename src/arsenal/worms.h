#pragma once
// Worms: little crawlers that wander the floor at random and die when a
// player steps on them. Purely decorative apart from their splash.
#include <array>
#include <cstdint>

#include "engine/colour.h"

struct Game;

inline constexpr int kWormSlots = 41;

struct Worm {
  bool active = false;
  double x = 0, y = 0;  // world position of the worm's centre
  int8_t dx = 0, dy = 0;
  uint16_t frame = 0;  // 0..16
  uint8_t frame_delay = 0;
  bool animated = true;
  uint16_t life = 0;  // ticks
  Colour colour = 0x00ffffff;
  int32_t angle = 0;  // 0..359, used as the draw angle
  bool squashed = false;
};

struct WormPool {
  std::array<Worm, kWormSlots> slots{};
  int evict = 0;
};

// Nothing while the console's gfx_worms is 0.
void AddWorm(Game& g, double x, double y, int life);
void UpdateWorms(Game& g);
void DrawWorms(Game& g);
void ClearWorms(Game& g);
