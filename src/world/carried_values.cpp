/*
 * Reads the carried player values from an ini section and forces each into its range, so callers
 * need no checks of their own.
 */
#include "world/carried_values.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "shell/settings.h"

namespace {

// Accepts either decimal separator: files written under another locale still read.
float ParseSpeed(std::string text, float def) {
  for (char& c : text)
    if (c == ',') c = '.';
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // No number at all, infinity and NaN give the default; a number with text behind it still
  // counts. Anything else is clamped, so 5.0 becomes 3.0.
  if (end == text.c_str() || !std::isfinite(v)) return def;
  return static_cast<float>(std::clamp(v, double{kCarriedSpeedMin}, double{kCarriedSpeedMax}));
}

}  // namespace

CarriedValues ReadCarriedValues(const IniFile& ini, int default_health) {
  // The ceiling is at least 3 even for a lower default: with default 2, a stored 7 becomes 3 and a
  // stored 0 becomes 2. With default 5, a stored 7 becomes 5.
  const int max_health = std::max(3, default_health);
  const int health_default = std::clamp(default_health, 1, max_health);
  CarriedValues v;
  v.bomb_limit = std::clamp(ini.ReadInteger("player", "bombs_count", 0), 0, 255);
  v.bomb_power = std::clamp(ini.ReadInteger("player", "bomb_power", 1), 1, 255);
  v.speed = ParseSpeed(ini.ReadString("player", "speed", "1.8"), 1.8f);
  // No health left is written as the default health; a dead pilot is never carried.
  const int health = ini.ReadInteger("player", "health", health_default);
  v.health = health <= 0 ? health_default : std::min(health, max_health);
  v.remote_stock = std::clamp(ini.ReadInteger("player", "dist_bombs_count", 0), 0, 255);
  v.lives = std::clamp(ini.ReadInteger("player", "lives", 0), 0, kCarriedLivesMax);
  v.score = std::clamp(ini.ReadInteger("player", "scores_fact", 0), 0, kCarriedScoreMax);
  v.pending = std::clamp(ini.ReadInteger("player", "scores_inc", 0), 0, kCarriedScoreMax);
  v.popup = std::clamp(ini.ReadInteger("player", "scores_show", 0), 0, kCarriedScoreMax);
  return v;
}
