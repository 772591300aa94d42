#include <gtest/gtest.h>

#include <algorithm>

#include "map_check.h"
#include "versus/random_arena.h"

namespace {

// A plain arena frame: the outer wall, one pillar, one crate holding an item.
MapFileData Frame() {
  MapFileData d;
  d.has_walls = true;
  d.header.kind = kVersusMapKind;
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (c == 0 || r == 0 || c == kMapColumns - 1 || r == kMapRows - 1) {
        FileCell& f = d.cell(c, r);
        f.has_tile = f.solid = f.visible = 1;
      }
  FileCell& pillar = d.cell(2, 2);
  pillar.has_tile = pillar.solid = pillar.visible = 1;
  pillar.pattern = 11;
  d.cell(3, 3).object_code = 4;
  d.bonus_at(3, 3).lay = 1;
  d.bonus_at(3, 3).allowed[0] = 1;
  d.starts = {{1, 1}, {15, 1}};
  return d;
}

bool Errors(const MapFileData& d) {
  const std::vector<MapFinding> f = CheckMap(d, MapCheckOptions{});
  return std::any_of(f.begin(), f.end(), [](const MapFinding& x) { return !x.warning; });
}

}  // namespace

// Every seed gives an arena mirrored both ways with four open corner starts,
// the same arena for the same seed, and a draw the map checker passes within
// the loader's tries (most first draws pass).
TEST(RandomArena, SeedsGiveFairCheckedArenas) {
  int first_draw_passes = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    MapFileData a = Frame(), b = Frame();
    LayRandomArena(a, seed, 0);
    LayRandomArena(b, seed, 0);
    EXPECT_EQ(a, b) << "seed " << seed;
    ASSERT_EQ(a.starts.size(), 4u);
    for (const VersusStart& s : a.starts) EXPECT_EQ(a.cell(s.column, s.row), FileCell{}) << "seed " << seed;
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        EXPECT_EQ(a.cell(c, r), a.cell(kMapColumns - 1 - c, r)) << seed << ": " << c << "," << r;
        EXPECT_EQ(a.cell(c, r), a.cell(c, kMapRows - 1 - r)) << seed << ": " << c << "," << r;
      }
    EXPECT_EQ(a.cell(0, 0), Frame().cell(0, 0));  // the frame's wall stays
    int attempt = 0;
    for (MapFileData d = a; Errors(d) && attempt < 32;) {
      d = Frame();
      LayRandomArena(d, seed, ++attempt);
    }
    EXPECT_LT(attempt, 32) << "seed " << seed;
    first_draw_passes += attempt == 0 ? 1 : 0;
  }
  EXPECT_GT(first_draw_passes, 20);
}

// Different seeds draw different arenas.
TEST(RandomArena, SeedsDiffer) {
  MapFileData a = Frame(), b = Frame();
  LayRandomArena(a, 1, 0);
  LayRandomArena(b, 2, 0);
  EXPECT_NE(a.cells, b.cells);
}
