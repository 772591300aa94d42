// libFuzzer target: the carry-over reader. The input is the unscrambled text
// of a carry-over file; it goes through the scrambler and back as on disk.
// Whatever the text, every carried value must land in the game's range.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/crypt_lib.h"
#include "shell/settings.h"
#include "world/carried_values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  ScrambleBytes(bytes, scramble_keys::kCarryOver);
  UnscrambleBytes(bytes, scramble_keys::kCarryOver);
  if (!std::equal(bytes.begin(), bytes.end(), data)) std::abort();

  IniFile ini;
  ini.Parse(std::string(bytes.begin(), bytes.end()));
  for (const int default_health : {3, 1, 7, -2}) {
    const CarriedValues v = ReadCarriedValues(ini, default_health);
    const int max_health = default_health > 3 ? default_health : 3;
    if (v.bomb_limit < 0 || v.bomb_limit > 255 || v.bomb_power < 1 || v.bomb_power > 255) std::abort();
    if (!std::isfinite(v.speed) || v.speed < kCarriedSpeedMin || v.speed > kCarriedSpeedMax) std::abort();
    if (v.health < 1 || v.health > max_health) std::abort();
    if (v.remote_stock < 0 || v.remote_stock > 255 || v.lives < 0 || v.lives > kCarriedLivesMax) std::abort();
    for (const int32_t s : {v.score, v.pending, v.popup})
      if (s < 0 || s > kCarriedScoreMax) std::abort();
  }
  return 0;
}
