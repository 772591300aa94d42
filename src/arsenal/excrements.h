#pragma once
// Droppings: a small decorative pool on the arena floor, produced while the
// console's dropping mode is on. Each one brings three worms with it.
#include <array>
#include <cstdint>

#include "engine/colour.h"

struct Game;

inline constexpr int kDroppingSlots = 21;

struct Dropping {
  bool active = false;
  double x = 0, y = 0;  // world position of the top-left of the 48 x 48 box
  int8_t dx = 0, dy = 0;
  uint16_t variant = 0;  // pattern 0 or 1
  int8_t tilt = 0;       // -14..14
  Colour colour = 0x00ffffff;
  uint16_t stay = 0;  // ticks it stays opaque; 1 while it fades out
};

struct DroppingPool {
  std::array<Dropping, kDroppingSlots> slots{};
  int evict = 0;  // slot freed next when the pool is full
};

void AddDropping(Game& g, double x, double y, int variant);
void UpdateDroppings(Game& g);
void DrawDroppings(Game& g);
// Empties the pool (map clear).
void ClearDroppings(Game& g);
