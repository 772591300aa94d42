#pragma once
// The arena the play benchmarks run in: an open floor in a ring of walls with
// a pillar on every even cell; ring and floor use tile patterns 1 and 2.
#include <filesystem>
#include <string>

#include "app/frame_loop.h"
#include "game/game.h"
#include "resources/image_loading.h"

inline void BuildPillarArena(Game& g) {
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      FileCell& f = g.mission.map.file_cell(c, r);
      f = FileCell{};
      const bool ring = c == 0 || r == 0 || c == kMapColumns - 1 || r == kMapRows - 1;
      const bool pillar = c % 2 == 0 && r % 2 == 0;
      if (ring || pillar) f.has_tile = f.solid = f.visible = 1;
      f.pattern = static_cast<uint8_t>(ring ? 1 : 2);
      BuildCell(g, c, r);
    }
}

// Loads the mission's pictures when the data folder is beside the binary.
inline bool LoadArt(Game& g) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  if (!std::filesystem::exists(program / "data" / "graph")) return false;
  g.roots.program_dir = program.string();
  g.roots.data_dir = (program / "data").string();
  CreateImageSlots(g);
  LoadFonts(g);
  LoadMissionImages(g);
  LoadBonusImages(g);
  LoadWeatherImages(g);
  LoadBombImages(g);
  std::string error;
  LoadSprite(g.device, g.mission.map.background, g.Path("data\\textures\\bg_sand.jpg"), 800, 600, 1024, 1024, 5, 0,
             error);
  LoadSprite(g.device, g.mission.map.tile_set, g.Path("data\\textures\\tiles_sand.tga"), 48, 48, 512, 512, 5, 0, error);
  return true;
}
