#pragma once
// The arena the play benchmarks run in: an open floor in a ring of walls with
// a pillar on every even cell; ring and floor use tile patterns 1 and 2.
#include "app/frame_loop.h"
#include "game/game.h"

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
