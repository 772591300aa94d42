#pragma once
// Blast lines and the burning blast cells they leave.
#include <array>
#include <cstdint>

#include "engine/colour.h"
#include "engine/rect.h"
#include "shell/direction.h"

struct Game;

inline constexpr int kBlastSlots = 251;
inline constexpr int kBlastLife = 25;

struct Blast {
  bool active = false;
  uint8_t column = 0, row = 0;
  uint8_t pattern = 0;
  Rect hit_rect{};  // the cell inset by 8, screen coordinates
  int8_t life = 0;
  int32_t angle = 0;
  Colour colour = 0xFFB0B0FF;
  int32_t owner = 1;
  bool from_wall = false;  // sits where a destructible wall was just broken
};

struct BlastPool {
  std::array<Blast, kBlastSlots> slots{};
  int evict = 0;
};

void BlastLine(Game& g, int c, int r, Direction direction, int owner, int length);
void AddBlast(Game& g, int c, int r, bool from_wall, int owner);
void UpdateBlasts(Game& g);
void DrawBlasts(Game& g);
void ClearBlasts(Game& g);
int CountBlasts(const Game& g);
