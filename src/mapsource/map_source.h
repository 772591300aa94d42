#pragma once
// Readable TOML map sources (docs/map_source.md) to and from the map file records.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "world/map_file.h"

struct MapSourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The [campaign] block: what the campaign overview says of a map. It never
// reaches the map file.
struct CampaignNotes {
  std::string chapter;     // the chapter's name, e.g. "Rust Canyon"
  std::string introduces;  // what the map shows the player for the first time
  // Monsters (by their grid cell) whose role is to guard a place rather than hunt
  // the pilot: the checker does not ask them to reach the pilot's area.
  std::vector<std::pair<int, int>> guards;
};
inline constexpr size_t kCampaignNoteLength = 120;

// Builds the records of a map from its source text. Throws MapSourceError
// naming the source and what is wrong. `notes`, when given, gets the [campaign] block.
MapFileData ParseMapSource(const std::string& text, const std::string& source_name, CampaignNotes* notes = nullptr);

// Writes a source that compiles back to the same records. Parts a source
// cannot express (the file's spare column and row, reserved bytes of the
// header and devel block, run-time handles) are left out and listed in `dropped`.
std::string WriteMapSource(const MapFileData& d, std::vector<std::string>* dropped = nullptr);

// One-line name of each object code as the grid writes it ('.' for nothing).
char ObjectSymbol(int code);

// Instruction texts: lines end with CR LF in the map, with plain new lines in a source.
std::string ToMapLines(const std::string& s);
std::string FromMapLines(const std::string& s);
