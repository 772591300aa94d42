#pragma once
// The byte layout of ".map" files: a magic string, then tagged sections.
// Decoding and encoding of the unscrambled bytes; the scrambling itself is the
// caller's (crypt_lib, key scramble_keys::kMap). Shared by the game and mapc.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "world/map_records.h"

inline constexpr char kMapMagic[] = "FerroduneMap";
inline constexpr int kMapMagicSize = 13;  // the 12 letters and a NUL
inline constexpr int kSectionHeaderSize = 12;

// Everything a map file holds, in file order within each list.
struct MapFileData {
  bool has_walls = false;
  MapHeader header;
  // 18 x 14 cells, column by column (14 per column), as stored.
  std::array<FileCell, kFileColumns * kFileRows> cells{};
  bool has_bonus = false;
  std::array<BonusPermission, kFileColumns * kFileRows> bonus{};
  bool has_devel = false;
  DevelBlock devel;
  std::vector<TextureRecord> textures;
  std::vector<SceneryItem> scenery;
  std::vector<ScriptZone> script_zones;
  std::vector<Waypoint> waypoints;
  std::vector<TriggerZone> triggers;
  std::vector<SoundPointRecord> sound_points;
  std::vector<VersusStart> starts;  // versus arenas only
  int unknown_sections = 0;         // skipped by their length

  FileCell& cell(int c, int r) { return cells[static_cast<size_t>(c * kFileRows + r)]; }
  const FileCell& cell(int c, int r) const { return cells[static_cast<size_t>(c * kFileRows + r)]; }
  BonusPermission& bonus_at(int c, int r) { return bonus[static_cast<size_t>(c * kFileRows + r)]; }
  const BonusPermission& bonus_at(int c, int r) const { return bonus[static_cast<size_t>(c * kFileRows + r)]; }
  friend bool operator==(const MapFileData&, const MapFileData&) = default;
};

enum class MapDecodeResult {
  Ok,
  BadMagic,  // not a map file at all
  Damaged,   // a section runs past the end, or its header makes no sense
  Stopped,   // the header callback asked to stop
};

struct MapDecodeStatus {
  MapDecodeResult result = MapDecodeResult::Ok;
  std::string error;  // what was damaged, for the console
};

// Called after each walls header is read and before its cells; false stops the read.
using MapHeaderCheck = std::function<bool(const MapHeader&)>;

// The bytes start with the map magic (the text up to the first NUL of the first 12 bytes).
bool HasMapMagic(std::span<const uint8_t> bytes);

// Reads unscrambled map bytes. Never reads past `bytes`; on damage `out` holds
// what came before the damaged section.
MapDecodeStatus DecodeMapFile(std::span<const uint8_t> bytes, MapFileData& out, const MapHeaderCheck& check = {});

// Writes unscrambled map bytes: walls, bonus, textu, scenr, scrip, waypo, trigg,
// sound, start, devel (sections without content are left out, except walls).
std::vector<uint8_t> EncodeMapFile(const MapFileData& data);
