#pragma once
// What a monster's attack leaves behind: spit, flame jets, the fire ray's
// beam and mines. Each kind of object has its own list in the game context.
#include <cstdint>
#include <vector>

#include "engine/colour.h"
#include "engine/rect.h"
#include "shell/direction.h"

// Which spit flies: its look, whether it hurts, and how it moves.
enum class SpitVariant : uint8_t {
  Saliva = 1,    // slows; held back a little and sinks when fired sideways
  Ember = 2,     // hurts and slows
  BossSpit = 3,  // hurts and slows; flies at any angle
};

struct SpitProjectile {
  float x = 0, y = 0;  // world pixels
  float speed = 4.0f;
  SpitVariant variant = SpitVariant::Saliva;
  int32_t heading = 0;  // the boss's spit: degrees anticlockwise from right; the others: a Direction's number
  Rect draw_rect{}, hit_rect{};
  int32_t age = 0;
};

struct FlameJet {
  float x = 0, y = 0;
  Direction direction = Direction::Up;  // the caster's facing
  Rect draw_rect{}, hit_rect{};
  bool spent = false;  // hurt someone already
  uint8_t frame = 0, frame_delay = 0;
  int32_t age = 0;
  Colour colour = 0xFFFFFFFF;
};

struct RayEffect {
  int16_t column = 0, row = 0;
  Direction direction = Direction::Up;
  int16_t length = 0;  // free cells the ray passed
  double wave_length = 4.0, amplitude = 3.0, phase = 0;
  uint32_t fade0 = 0x00000000, fade1 = 0x30000000, fade2 = 0x60000000;
};

struct Mine {
  float x = 0, y = 0;  // the layer's position
  uint8_t column = 0, row = 0;
  Direction direction = Direction::Down;  // the layer's facing; its number is the picture's pattern
  Rect draw_rect{}, hit_rect{};
};

// Which way a spitter's spit flies; None for the boss's, which flies at an angle.
constexpr Direction SpitDirection(const SpitProjectile& s) {
  return s.variant == SpitVariant::BossSpit ? Direction::None : DirectionFromNumber(s.heading);
}

struct MonsterAttacks {
  std::vector<SpitProjectile> spits;
  std::vector<FlameJet> flames;
  std::vector<RayEffect> rays;
  std::vector<Mine> mines;
};
