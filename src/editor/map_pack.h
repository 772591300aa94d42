#pragma once
// Map packs: one file that carries an own map to another player, its source
// and its compiled map with a name and an author line. Import reads the source
// with the map source reader, compiles it, and runs the checker; a pack that
// fails any of it changes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/paths.h"

struct MapPack {
  std::string name;          // the own map's name it lands under
  std::string author;        // one line of printable text
  std::string source;        // the TOML source
  std::vector<uint8_t> map;  // the compiled map, scrambled as saved
};

inline constexpr size_t kPackAuthorLength = 60;
inline constexpr size_t kMaxPackSourceBytes = 1u << 20;
inline constexpr size_t kMaxPackBytes = (4u << 20) + kMaxPackSourceBytes + 4096;
inline constexpr const char* kPackExtension = ".ferropack";

// The pack's bytes: a first line naming the format, "name:" and "author:" lines,
// then "source N" and "map N" each followed by N bytes and a new line.
std::string WritePack(const MapPack& pack);
// Reads the layout only; false with `why` for anything out of place.
bool ReadPack(std::string_view bytes, MapPack& out, std::string& why);
// The reader and the checker on a pack read whole: its source must compile to
// its map, and the map must pass the checker.
bool CheckPack(const PathRoots& roots, const MapPack& pack, std::string& why);

// Writes own map `name` with `author` into the packs folder; the path written in `where`.
bool ExportPack(const PathRoots& roots, const std::string& name, const std::string& author, std::string& where,
                std::string& why);
// Reads a pack file, checks it, and lands it in the own maps under its name
// (never over one that is there). `name` gets the name it landed under.
bool ImportPack(const PathRoots& roots, const std::string& pack_path, std::string& name, std::string& why);
// The folder packs are exported to and offered from: "packs" in the user's folder.
std::string PacksFolder(const PathRoots& roots);
std::vector<std::string> ListPacks(const PathRoots& roots);
