/*
 * Builds the random versus arena in memory and loads it as if it had been read from disk. The
 * match's arena seed picks one shipped map as the frame, draws are laid over copies of it until
 * one has no error from the map checker, and that draw is encoded to map bytes for the normal map
 * reader. The same seed gives the same choice of frame only while the set of shipped arenas stays
 * the same.
 */
#include "app/random_arena_load.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "map_check.h"
#include "shell/paths.h"
#include "versus/random_arena.h"
#include "versus/versus_rules.h"
#include "world/map_file.h"
#include "world/map_save_load.h"

namespace {

// Draws that fail the check are drawn again; a handful always pass in practice.
constexpr int kDraws = 32;
constexpr uint64_t kMaxArenaBytes = 1 << 20;

// The shipped arenas by name, in name order: the frames a seed picks from.
std::vector<std::string> ArenaNames(const Game& g) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception, and LoadRandomArena reports that.
  for (const auto& e : std::filesystem::directory_iterator(g.Path("data\\maps\\versus\\"), ec)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() == ".map" && stem != kRandomArenaName) names.push_back(stem);
  }
  // Directory order is unspecified, so without the sort one seed could pick different frames on
  // two machines.
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadFrame(const Game& g, const std::string& name, MapFileData& out) {
  std::string raw;
  if (ReadRegularFile(g.Path("data\\maps\\versus\\" + name + ".map"), kMaxArenaBytes, raw) != FileReadStatus::Ok)
    return false;
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kMap);
  return HasMapMagic(bytes) && DecodeMapFile(bytes, out).result == MapDecodeResult::Ok && out.has_walls;
}

}  // namespace

bool WantsRandomArena(const Game& g) {
  // The mode comes from the map's header, so the match and the map asked for tell.
  return g.versus.active() && g.versus.setup.arena == kRandomArenaName &&
         g.state.map_file == VersusArenaPath(kRandomArenaName);
}

bool LoadRandomArena(Game& g) {
  const uint32_t seed = g.versus.setup.arena_seed;
  const std::vector<std::string> names = ArenaNames(g);
  MapFileData frame;
  // The empty test must come first, as it keeps the modulo from dividing by zero. With 5 names,
  // seed 17 picks index 2.
  if (names.empty() || !ReadFrame(g, names[seed % names.size()], frame)) {
    ConsoleError(g, "No versus arena to draw the random arena on", true);
    return false;
  }
  MapCheckOptions check;
  check.exists = [&g](const std::string& game_path) {
    return IsSafeDataName(game_path) && FileExists(g.Path(game_path));
  };
  for (int attempt = 0; attempt < kDraws; ++attempt) {
    // Each attempt starts from a fresh copy, so nothing of a refused draw stays in the next.
    MapFileData d = frame;
    LayRandomArena(d, seed, attempt);
    const std::vector<MapFinding> findings = CheckMap(d, check);
    // Warnings do not refuse a draw; one finding that is not a warning does.
    if (std::any_of(findings.begin(), findings.end(), [](const MapFinding& f) { return !f.warning; })) continue;
    return ReadMapBytes(g, EncodeMapFile(d), g.state.map_file);
  }
  ConsoleError(g, "No random arena passed the check for seed " + std::to_string(seed), true);
  return false;
}
