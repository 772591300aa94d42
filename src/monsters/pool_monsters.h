#pragma once
// The two kinds kept in fixed pools of 201 slots: the wanderer and the robot.
// A spawn into a full pool evicts the slot a rotating index names.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/colour.h"
#include "engine/rect.h"
#include "monsters/monster_store.h"

struct Game;

inline constexpr int kPoolSlots = 201;

struct WandererSlot {
  double x = 0, y = 0;  // world pixels
  int8_t draw_offset_y = 0;
  Rect draw_rect{}, hit_rect{};
  bool moving = false;
  Colour tint = 0xFFFFFFFF;
  MonsterSheet image = MonsterSheet::GoDown;
  bool active = false;
  uint16_t frame = 0;
  uint8_t frame_delay = 0;
  double speed = 0;
  Direction direction = Direction::None;
  uint8_t pause = 0;          // rest after each full walking cycle
  uint8_t turn_cooldown = 0;  // rest after a turn
  uint8_t freeze_pattern = 0;
  bool named = false;
};

struct RobotSlot {
  double x = 0, y = 0;
  uint8_t target_column = 0, target_row = 0;
  int8_t sprite_dx = -8, sprite_dy = -16;
  Rect draw_rect{}, hit_rect{};
  bool moving = false;
  MonsterSheet image = MonsterSheet::GoDown;
  bool active = false;
  uint16_t frame = 0;
  uint8_t frame_delay = 0;
  double speed = 0;
  Direction heading = Direction::None;  // the checksum counts it clockwise from left
  uint8_t pause = 0;
  uint8_t turn_cooldown = 0;
  uint8_t shot_cooldown = 20;
  int32_t waypoint = -1;
  uint8_t freeze_pattern = 0;
};

// Cheap test first: rectangles that do not even overlap cannot touch.
inline bool MayTouch(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

template <typename Slot>
struct MonsterPool {
  std::array<Slot, kPoolSlots> slots{};
  int evict = 0;  // survives map changes

  // The first free slot; a full pool first frees the one the index names.
  int Acquire() {
    for (;;) {
      for (int i = 0; i < kPoolSlots; ++i)
        if (!slots[static_cast<size_t>(i)].active) return i;
      slots[static_cast<size_t>(evict)].active = false;
      evict = evict == kPoolSlots - 1 ? 0 : evict + 1;
    }
  }
  int CountActive() const {
    int n = 0;
    for (const Slot& s : slots) n += s.active ? 1 : 0;
    return n;
  }
  void Clear() {
    for (Slot& s : slots) s.active = false;
  }
};

struct MonsterPools {
  MonsterPool<WandererSlot> wanderers;
  MonsterPool<RobotSlot> robots;
};

enum class ParticleKind : uint8_t;

// How a pool monster dies: scattered bits, an optional flash, its corpse, score and drop.
struct PoolDeath {
  ParticleKind scatter;
  ParticleKind corpse;
  bool flash;  // an explosion flash 24 pixels lower
  int score;
  int drop_class;
  int drop_one_in;
};
void PoolMonsterDies(Game& g, double x, double y, const PoolDeath& death, int owner);
// The frost over a frozen monster and its faint copy.
void DrawFrostOverlay(Game& g, int pattern, float x, float y, float copy_x, float copy_y);

void UpdateWanderers(Game& g);
void UpdateRobots(Game& g);
void DrawWanderers(Game& g);
void DrawRobots(Game& g);
// The blast update's own kills of pool monsters; owner 13 is a monster's bomb.
void HitWanderersByBlast(Game& g, const Rect& hit_rect, int owner);
void HitRobotsByBlast(Game& g, const Rect& hit_rect, int owner);
// Live pool monsters whose body touches `r`; the cells they stand on.
int CountPoolMonstersTouching(const Game& g, const Rect& r);
void MarkPoolCells(Game& g);
