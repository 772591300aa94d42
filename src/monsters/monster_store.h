#pragma once
// The live monsters of the list kinds: one record layout for every walker and
// one list per store. Records are plain values; nothing outside a store keeps
// a pointer into it, so a list may grow or drop entries at any time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/rect.h"
#include "monsters/game_classes.h"
#include "shell/direction.h"

// What a hunter is doing: deciding and walking, running its attack, or standing.
enum class HunterMode : uint8_t { Walking = 0, Attacking = 1, Standing = 2 };

// Which sheet of the kind's image set a monster shows.
enum class MonsterSheet : uint8_t { GoUp, GoDown, GoLeft, GoRight, FireUp, FireDown, FireLeft, FireRight };

struct Monster {
  MonsterKind kind = MonsterKind::ToughHunter;  // SalivaSpitter and EmberSpitter share a list
  float x = 0, y = 0;                           // world pixels of the footprint's corner
  int8_t health = 1;
  uint8_t hit_cooldown = 0;
  int16_t column = 0, row = 0;
  float speed = 0;
  float base_speed = 0;  // the speed a Nightmare spawn gets
  uint8_t target_column = 0, target_row = 0;
  int16_t waypoint = -1;
  uint16_t frame = 0;
  uint16_t frame_delay = 0;
  Rect draw_rect{}, hit_rect{};
  Direction direction = Direction::None;
  bool idle = false;
  MonsterSheet image = MonsterSheet::GoRight;
  uint8_t freeze_pattern = 0;
  int32_t last_column = 0, last_row = 0;

  // Hunters.
  HunterMode mode = HunterMode::Walking;
  uint8_t variant = 0;         // SalivaSpitter 1, EmberSpitter 2; Hunter 0 cautious, 1 bold
  uint16_t decision_hold = 0;  // ticks the decision is skipped after a random turn
  // The fire-ray hunter's mood, each kept in 0..1.
  float fear = 0, aggression = 0, closeness1 = 0, closeness2 = 0, weakness1 = 0, weakness2 = 0;

  // A rare named individual.
  bool named = false;
  uint32_t tint = 0xFFFFFFFF;

  // The bomber: what it goes for and what it has eaten; its scorched stage's immunity.
  uint8_t has_target = 0;
  uint8_t target_mode = 0;  // 0 none, 1 a wall, 2 a player
  int32_t wall_column = 0, wall_row = 0;
  int32_t bomb_count = 3, bomb_power = 3;
  uint16_t immune = 0;
  // The giant plays its glow backwards once it has peaked.
  uint8_t returning = 0;
};

inline constexpr int kHunterVariantCautious = 0;
inline constexpr int kHunterVariantBold = 1;

// SegmentedCrawler: a hunting head (the common record) and a body that follows the
// head's path; only the head is ever hit.
inline constexpr int kCrawlerSegments = 20;
inline constexpr int kCrawlerTrail = 300;
struct CrawlerSegment {
  float x = 0, y = 0, angle = 0;
  uint32_t pattern = 0;
};
struct CrawlerTrailPoint {
  float x = 0, y = 0, angle = 0;
};
struct Crawler {
  Monster head;
  float angle = 0, target_angle = 0;                        // whole degrees: Down 0, Left 90, Up 180, Right 270
  std::array<CrawlerSegment, kCrawlerSegments> segments{};  // 0 the tail end
  std::array<CrawlerTrailPoint, kCrawlerTrail> trail{};     // the head's last positions, oldest first
};

struct MonsterStores {
  // One list per store, indexed by the kind's number; EmberSpitter lives in SalivaSpitter's.
  std::array<std::vector<Monster>, 17> lists;
  // No kind is numbered 14: its slot keeps the bomber's scorched second stage.
  std::vector<Monster>& scorched() { return lists[kScorchedSlot]; }
  const std::vector<Monster>& scorched() const { return lists[kScorchedSlot]; }
  static constexpr size_t kScorchedSlot = 14;
  std::vector<Crawler> crawlers;  // SegmentedCrawler's own list

  std::vector<Monster>& list(MonsterKind k) { return lists[StoreIndex(k)]; }
  const std::vector<Monster>& list(MonsterKind k) const { return lists[StoreIndex(k)]; }
  static size_t StoreIndex(MonsterKind k) {
    return static_cast<size_t>(k == MonsterKind::EmberSpitter ? MonsterKind::SalivaSpitter : k);
  }
};
