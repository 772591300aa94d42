#pragma once
// The player values one story mission carries into the next: section "player"
// of a carry-over file. The file is the player's to edit, so every value is
// brought into the range the game itself can reach; a silly value gives a
// sane game, never a broken one.
#include <cstdint>

class IniFile;

inline constexpr float kCarriedSpeedMin = 1.8f;           // a pilot never walks slower without a slowing effect
inline constexpr float kCarriedSpeedMax = 3.0f;           // the speed bonus stops here
inline constexpr int kCarriedLivesMax = 99;               // two digits in the status display
inline constexpr int32_t kCarriedScoreMax = 999'999'999;  // far from overflow after a mission's points

struct CarriedValues {
  int bomb_limit = 0;    // 0..255
  int bomb_power = 1;    // 1..255
  float speed = 1.8f;    // kCarriedSpeedMin..kCarriedSpeedMax
  int health = 3;        // 1..max(3, default health)
  int remote_stock = 0;  // 0..255
  int lives = 0;         // 0..kCarriedLivesMax
  int32_t score = 0;     // the three score counters, 0..kCarriedScoreMax
  int32_t pending = 0;
  int32_t popup = 0;
};

// Reads section "player" (missing keys take the read defaults) and clamps.
CarriedValues ReadCarriedValues(const IniFile& ini, int default_health);
