#pragma once
// Map files written into a test game's data folder.
#include <gtest/gtest.h>

#include <vector>

#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "test_support.h"
#include "world/map_file.h"

inline void WritePicture(const TempDir& dir, const std::string& relative, int w, int h) {
  TBitmapExAJPG bmp;
  bmp.Resize(w, h, 0xff808080u);
  dir.Write(relative, "");
  if (relative.size() > 5 && relative.substr(relative.size() - 5) == ".ajpg")
    SaveAjpgImage(dir.path() + "/" + relative, bmp, scramble_keys::kAjpg);
  else
    bmp.SaveToFile(dir.path() + "/" + relative);
}

// Scrambles unscrambled map bytes and writes them as a map file.
inline void WriteMapBytes(const TempDir& dir, const std::string& relative, std::vector<uint8_t> bytes) {
  ScrambleBytes(bytes, scramble_keys::kMap);
  dir.Write(relative, std::string(bytes.begin(), bytes.end()));
}

inline void WriteMap(const TempDir& dir, const std::string& relative, const MapFileData& d) {
  WriteMapBytes(dir, relative, EncodeMapFile(d));
}

// A map of `kind` with a ring of walls and player 1 on (2, 2).
inline MapFileData RingMap(int kind) {
  MapFileData d;
  d.has_walls = true;
  d.header.kind = static_cast<uint8_t>(kind);
  d.header.title = "Ring";
  for (int c = 0; c < 17; ++c)
    for (int r = 0; r < 13; ++r)
      if (c == 0 || r == 0 || c == 16 || r == 12) d.cell(c, r) = FileCell{1, 0, 0, 1, 1, 0};
  d.cell(2, 2).object_code = 1;
  return d;
}

// A game with default.bmp in place, profile "Pilot".
struct MapGame : TestGame {
  MapGame() {
    WritePicture(dir, "data/textures/default.bmp", 128, 128);
    g.state.profile_name = "Pilot";
  }
  bool Read(const std::string& game_path) {
    g.state.map_file = game_path;
    return ReadMapFile(g, game_path);
  }
  bool ConsoleHas(const std::string& text) const {
    for (const std::string& line : g.console.output)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  int SolidCells() const {
    int n = 0;
    for (const MapCell& c : g.mission.map.cells) n += c.solid || c.has_tile ? 1 : 0;
    return n;
  }
};
