/*
 * Masks bytes with the high half of a 16-bit running key; each key step takes in the scrambled
 * byte, so both directions walk the same key sequence when given the same start key.
 */
#include "formats/crypt_lib.h"

#include "formats/file_io.h"

namespace {

uint16_t NextKey(uint16_t key, uint8_t scrambled) {
  const uint32_t k = (static_cast<uint32_t>(key) + scrambled) * scramble_keys::kMultiplier + scramble_keys::kAddend;
  return static_cast<uint16_t>(k & 0xFFFFu);
}

}  // namespace

void ScrambleBytes(std::span<uint8_t> bytes, uint16_t key) {
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(b ^ (key >> 8));
    key = NextKey(key, b);
  }
}

void UnscrambleBytes(std::span<uint8_t> bytes, uint16_t key) {
  for (uint8_t& b : bytes) {
    // The key update needs the scrambled value, which the next line overwrites.
    const uint8_t scrambled = b;
    b = static_cast<uint8_t>(b ^ (key >> 8));
    key = NextKey(key, scrambled);
  }
}

void ScrambleFile(const std::string& path, uint16_t key) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  ScrambleBytes(bytes, key);
  WriteFileAtomic(path, bytes);
}

void UnscrambleFile(const std::string& path, uint16_t key) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  UnscrambleBytes(bytes, key);
  WriteFileAtomic(path, bytes);
}
