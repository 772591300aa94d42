#pragma once
// The art table: every picture the generator makes, read from assets/art/manifest.toml.
// The generator and the data test read the same table, so sizes live in one place.
#include <cstdint>
#include <string>
#include <map>
#include <vector>


namespace art {

enum class Scramble { None, MenuAndPlayer, CursorConsole, ExplosionWalls, Other };

struct ArtEntry {
  std::string file;     // relative to the data folder, forward slashes, as the game names it
  int pattern_w = 0, pattern_h = 0;
  int texture_w = 0, texture_h = 0;
  int count = 1;        // patterns drawn, in reading order
  Scramble scramble = Scramble::None;
  std::string recipe;
  // The recipe's own parameters (every other key of the entry), numbers kept as text.
  std::map<std::string, std::string> params;

  // Patterns that fit in the texture, in reading order.
  int Columns() const { return texture_w / pattern_w; }
  int Capacity() const { return Columns() * (texture_h / pattern_h); }
  std::string Extension() const;  // lower case, with the dot
};

struct Manifest {
  std::vector<ArtEntry> entries;
};

// Throws std::runtime_error naming the entry on any inconsistency
// (missing field, pattern larger than the texture, more patterns than fit).
Manifest LoadManifest(const std::string& path);

// Start key of the byte scrambler for a kind of file.
uint16_t ScrambleKey(Scramble kind);

}  // namespace art
