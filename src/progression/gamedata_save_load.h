#pragma once
// The profile's progress file, "data\gdata.bin." + profile name: 1048 raw bytes
// of which only the first, the rank reached, is read by the game.
#include <array>
#include <cstdint>
#include <string>

struct Game;

inline constexpr int kProgressRecordSize = 1048;

struct ProgressRecord {
  std::array<uint8_t, kProgressRecordSize> bytes{};  // kept as read, written back unchanged
  uint8_t rank_level() const { return bytes[0]; }
  void set_rank_level(uint8_t level) { bytes[0] = level; }
};

std::string ProgressFilePath(const std::string& profile);  // game path
// Reads the progress file when it exists; a short file fills the record from its start.
void LoadProgress(Game& g);
// Writes the whole record (temp file + rename). False when it could not be written.
bool SaveProgress(Game& g);
