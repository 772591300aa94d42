#pragma once
// The art table: every picture the generator makes, read from assets/art/manifest.toml.
// The generator and the data test read the same table, so sizes live in one place.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace art {

enum class Scramble { None, MenuAndPlayer, CursorConsole, ExplosionWalls, Other };

struct ArtEntry {
  std::string file;  // relative to the data folder, forward slashes, as the game names it
  int pattern_w = 0, pattern_h = 0;
  int texture_w = 0, texture_h = 0;
  int count = 1;  // patterns drawn, in reading order
  Scramble scramble = Scramble::None;
  int format = 5;  // the texture format the game loads it with: 5, 7 or 1
  std::string recipe;
  // The recipe's own parameters (every other key of the entry), numbers kept as text.
  std::map<std::string, std::string> params;

  // Patterns sit in reading order across the texture's width. The game cuts the
  // decoded file, not the texture, into patterns, so a sheet that needs more than
  // one texture holds grows downwards by whole rows of patterns.
  int Columns() const { return texture_w / pattern_w; }
  int Rows() const { return std::max(texture_h / pattern_h, (count + Columns() - 1) / Columns()); }
  int Capacity() const { return Columns() * Rows(); }
  int FileWidth() const { return texture_w; }
  int FileHeight() const { return std::max(texture_h, Rows() * pattern_h); }
  std::string Extension() const;  // lower case, with the dot
};

struct Manifest {
  std::vector<ArtEntry> entries;
};

// Largest side a grown file may reach, well inside what the renderers we meet take.
inline constexpr int kMaxFileSide = 4096;

// Throws std::runtime_error naming the entry on any inconsistency
// (missing field, pattern larger than the texture, a file grown past kMaxFileSide,
// a format the game does not use).
Manifest LoadManifest(const std::string& path);

// Start key of the byte scrambler for a kind of file.
uint16_t ScrambleKey(Scramble kind);

}  // namespace art
