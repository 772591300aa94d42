#pragma once
// The data build's test of a whole map: can the pilot get out, does every
// monster and bonus stand where it can, does everything the map names exist.
// Reads only the map's records and the data folder; no game runs.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "world/map_file.h"

struct MapFinding {
  int column = -1, row = -1;  // -1: the map as a whole
  std::string rule;           // a short name the fixtures are named after
  std::string what;
  bool warning = false;  // reported, but the map still passes
};

struct MapCheckOptions {
  // True when a game path ("data\maps\single\Map_002.map") names an existing
  // file, case as the game resolves it.
  std::function<bool(const std::string&)> exists;
  // Reads a dialog script by its game path; false when missing.
  std::function<bool(const std::string&, std::string&)> read_script;
  // A "goto" to a map that does not exist yet is an error, not a warning.
  bool strict_chain = false;
  // The pilot arrives with the bombs of the map before (a story map after the
  // first: it opens only once its predecessor is completed, and the carry-over
  // brings the bombs), so the way out may need bombs without a free bomb_plus.
  bool carries_bombs = false;
  // Monsters (by grid cell) the source names as guards; every other monster that
  // walks hunts, and must be able to reach the pilot's way.
  std::vector<std::pair<int, int>> guards;
};

// The texts a player reads on the map: tips and captions of its triggers, and the
// shown lines (text, text+, text#, var) of the dialog scripts its zones open.
std::vector<std::string> ShownTexts(const MapFileData& d, const MapCheckOptions& o);

// Player 1's shortest way out, start first, with every breakable wall blasted and
// every door a trigger on the way opens; empty when there is none.
std::vector<std::pair<int, int>> WayOut(const MapFileData& d, const MapCheckOptions& o);

// Every problem of the map, in grid order, then the named files.
std::vector<MapFinding> CheckMap(const MapFileData& d, const MapCheckOptions& o);

// "name:c,r: rule: what" (or "name:-: ..." for the whole map).
std::string FormatFinding(const std::string& map_name, const MapFinding& f);
