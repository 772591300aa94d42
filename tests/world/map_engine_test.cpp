/*
 * Exercises the arena model in memory: cell building, collision rectangles, shadows, waypoint
 * pruning and breakable walls. The fixture wires a recording backend to a list of quads, so a draw
 * call can be checked by the positions and textures it leaves there. A test usually writes a file
 * cell, calls BuildCell to derive the arena cell from it, and then draws or asks about solidity.
 * The pruning tests need no drawing: one compares a hand-traced graph, the other compares random
 * graphs with a slow reference version.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace {

// A game on a device that records its draws, with a loaded 48 x 48 tile set.
struct DrawGame {
  // Declared before the device because members are destroyed in reverse order: the backend inside
  // the device holds a raw pointer to this list.
  std::vector<RecordingBackend::Quad> quads;
  EngineDevice device{std::make_unique<RecordingBackend>()};
  NullPlatform platform;
  Game g{device, platform};
  DrawGame() {
    device.Initialize();
    // The cast holds because the device was built with a RecordingBackend above.
    static_cast<RecordingBackend&>(device.backend()).quads = &quads;
    const std::vector<uint32_t> px(512 * 512, 0xffffffffu);
    device.UploadSprite(g.mission.map.tile_set, 512, 512, px.data(), 48, 48, 512, 512, 5);
    ClearMapCells();
  }
  // Both steps are needed: resetting the file cell alone would leave the arena cell as the last
  // BuildCell made it.
  void ClearMapCells() {
    for (int c = 0; c < 17; ++c)
      for (int r = 0; r < 13; ++r) {
        g.mission.map.file_cell(c, r) = FileCell{};
        BuildCell(g, c, r);
      }
  }
  // Exact float comparison works here because the expected positions come from the same
  // CellScreenX and CellScreenY helpers as the grid itself.
  bool DrawnAt(float x, float y) const {
    for (const auto& q : quads)
      if (q.x == x && q.y == y) return true;
    return false;
  }
};

}  // namespace

// Columns run 0 to 16 and rows 0 to 12. The outside cases step one past each edge in turn, then
// past both at once.
TEST(MapModel, InGridBounds) {
  EXPECT_TRUE(InGrid(0, 0));
  EXPECT_TRUE(InGrid(16, 12));
  for (auto [c, r] : {std::pair{17, 0}, {0, 13}, {-1, 0}, {0, -1}, {17, 13}})
    EXPECT_FALSE(InGrid(c, r)) << c << "," << r;
}

TEST(MapModel, InvisibleWallBlocksAndDecorationIsWalkedOver) {
  DrawGame d;
  // This cell and the next differ in the fourth and fifth values: 0, 1 gives a cell that blocks
  // but is not drawn, and 1, 0 one that is drawn but does not block.
  d.g.mission.map.file_cell(3, 4) = FileCell{1, 7, 0, 0, 1, 0};  // invisible wall
  d.g.mission.map.file_cell(5, 4) = FileCell{1, 9, 0, 1, 0, 0};  // decoration
  BuildCell(d.g, 3, 4);
  BuildCell(d.g, 5, 4);
  DrawWalls(d.g);
  EXPECT_FALSE(d.DrawnAt(CellScreenX(3), CellScreenY(4)));
  EXPECT_TRUE(d.DrawnAt(CellScreenX(5), CellScreenY(4)));
  // A box inside each cell: only the invisible wall stops it.
  const Rect in3{CellScreenX(3) + 10, CellScreenY(4) + 10, CellScreenX(3) + 20, CellScreenY(4) + 20};
  const Rect in5{CellScreenX(5) + 10, CellScreenY(4) + 10, CellScreenX(5) + 20, CellScreenY(4) + 20};
  EXPECT_TRUE(RectHitsSolid(d.g, in3));
  EXPECT_FALSE(RectHitsSolid(d.g, in5));
  EXPECT_TRUE(MapCellSolid(d.g, 3, 4));
  EXPECT_FALSE(MapCellSolid(d.g, 5, 4));
}

TEST(MapModel, RectHitsSolidCountsCornersOnTheEdge) {
  DrawGame d;
  // The other cells are empty, so a hit can only come from this one.
  d.g.mission.map.file_cell(6, 6) = FileCell{1, 0, 0, 1, 1, 0};
  BuildCell(d.g, 6, 6);
  const Rect cell = CellScreenRect(6, 6, 0);
  // Touching the cell's right edge with the left side counts; one pixel further does not.
  EXPECT_TRUE(RectHitsSolid(d.g, Rect{cell.right, cell.top + 5, cell.right + 10, cell.top + 15}));
  EXPECT_FALSE(RectHitsSolid(d.g, Rect{cell.right + 1, cell.top + 5, cell.right + 10, cell.top + 15}));
}

TEST(MapModel, BombInsetShrinksCellFromTheNextUpdate) {
  DrawGame d;
  MapCell& cell = d.g.mission.map.cell(4, 7);
  const Rect full = CellScreenRect(4, 7, 0);
  EXPECT_EQ(cell.screen_rect, full);
  cell.inset = 8;
  EXPECT_EQ(cell.screen_rect, full);  // not before the tick's update
  // The rectangle is computed afresh from the grid position, not shrunk further each tick. An
  // inset of 8 takes 16 pixels off the width and the height, and going back to 0 restores the full
  // cell.
  UpdateCellRects(d.g);
  EXPECT_EQ(cell.screen_rect, (Rect{full.left + 8, full.top + 8, full.right - 8, full.bottom - 8}));
  cell.inset = 0;
  UpdateCellRects(d.g);
  EXPECT_EQ(cell.screen_rect, full);
}

TEST(MapModel, NoShadowOnLastColumnAndRow) {
  DrawGame d;
  // (15, 11) is the last cell that may cast a shadow. The others lie in the last column, the last
  // row and the corner where both meet, so four walls give one quad.
  for (auto [c, r] : {std::pair{15, 11}, {16, 5}, {5, 12}, {16, 12}}) {
    d.g.mission.map.file_cell(c, r) = FileCell{1, 0, 0, 1, 1, 0};
    BuildCell(d.g, c, r);
  }
  DrawWallShadows(d.g);
  ASSERT_EQ(d.quads.size(), 1u);
  EXPECT_EQ(d.quads[0].x, CellScreenX(15) + 3);
  EXPECT_EQ(d.quads[0].y, CellScreenY(11) + 3);
  EXPECT_EQ(d.quads[0].colour, 0x50FFFFFFu);
}

TEST(MapModel, PruneWaypointsRemovesOrphansOnRescan) {
  DrawGame d;
  d.g.mission.map.cell(1, 1).solid = true;  // a fixed wall
  d.g.mission.map.cell(3, 3).solid = true;  // a breakable wall keeps its waypoint
  d.g.mission.map.cell(3, 3).destructible = true;
  // Slots without a given link keep the default of Waypoint, which counts as no link.
  auto wp = [](int x, int y, std::initializer_list<int16_t> links) {
    Waypoint w;
    w.x = x;
    w.y = y;
    int i = 0;
    for (int16_t l : links) w.links[static_cast<size_t>(i++)] = l;
    return w;
  };
  d.g.mission.map.waypoints = {
      wp(60, 60, {1}),       // 0: on the fixed wall
      wp(100, 200, {0}),     // 1: only linked to 0
      wp(160, 160, {3}),     // 2: on the breakable wall
      wp(300, 300, {2, 1}),  // 3
      wp(400, 400, {}),      // 4: no links
      wp(-60, 300, {3}),     // 5: outside the grid (-40 would divide to column 0)
  };
  // Waypoint 0 stands at 60 / 48 = 1, on the fixed wall, and goes. That clears the only link of
  // waypoint 1, so it goes too, and 4 and 5 follow. Old 2 and 3 become 0 and 1: the link from 2 to
  // 3 now reads 1, and the links {2, 1} of old 3 read {0, -1}.
  PruneWaypoints(d.g);
  ASSERT_EQ(d.g.mission.map.waypoints.size(), 2u);
  EXPECT_EQ(d.g.mission.map.waypoints[0].x, 160);
  EXPECT_EQ(d.g.mission.map.waypoints[0].links[0], 1);
  EXPECT_EQ(d.g.mission.map.waypoints[1].x, 300);
  EXPECT_EQ(d.g.mission.map.waypoints[1].links[0], 0);
  EXPECT_EQ(d.g.mission.map.waypoints[1].links[1], -1);
}

namespace {

// Removal one at a time with a rescan from the start, as the pruning is defined.
void PruneByRescan(const Game& g, std::vector<Waypoint>& wps) {
  size_t k = 0;
  while (k < wps.size()) {
    const Waypoint& w = wps[k];
    bool linked = false;
    for (int16_t l : w.links) linked = linked || l != -1;
    // Integer division rounds towards zero, so x = -30 still falls in column 0, while -60 gives -1
    // and is outside.
    const int c = w.x / kCellSize, r = w.y / kCellSize;
    bool remove = !linked || !InGrid(c, r);
    // Reached only for waypoints inside the grid, since cell(c, r) must not be indexed with
    // anything else.
    if (!remove) remove = g.mission.map.cell(c, r).solid && !g.mission.map.cell(c, r).destructible;
    if (!remove) {
      ++k;
      continue;
    }
    // A signed copy keeps the comparison below signed. Against a size_t, a link of -2 would turn
    // into a huge number and be decremented.
    const int removed = static_cast<int>(k);
    for (Waypoint& o : wps)
      for (int16_t& l : o.links) {
        // Links to the removed waypoint are cleared and higher ones move down with the erase.
        // Negative links stay as they are, and links past the end shift like the rest.
        if (l == removed)
          l = -1;
        else if (l > removed)
          --l;
      }
    wps.erase(wps.begin() + removed);
    // A removal can take the last link of a waypoint that was already passed, so the scan begins
    // again.
    k = 0;
  }
}

}  // namespace

// Random graphs with fixed walls, self links, links past the end and odd negative
// links: the one-pass pruning keeps the same waypoints with the same links.
TEST(MapModel, PruneWaypointsMatchesRemovalWithRescan) {
  DrawGame d;
  // A fixed seed gives the same graphs on each run, so a failing round can be repeated.
  Random rng(7);
  for (int c = 0; c < 17; ++c)
    for (int r = 0; r < 13; ++r) d.g.mission.map.cell(c, r).solid = rng.random(4) == 0;
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + rng.random(60);
    std::vector<Waypoint> wps(static_cast<size_t>(n));
    for (Waypoint& w : wps) {
      // The range starts at -30 and reaches past the right edge at 17 * 48 = 816, so some
      // waypoints fall outside the grid.
      w.x = rng.random(17 * 48 + 60) - 30;
      w.y = rng.random(13 * 48 + 60) - 30;
      const int links = rng.random(4);
      for (int i = 0; i < links; ++i) {
        const int kind = rng.random(20);
        // One kind in twenty links past the end, one is a negative number other than -1, and the
        // rest point into the list, possibly at the waypoint itself. Two links may pick the same
        // slot, in which case the later one wins.
        w.links[static_cast<size_t>(rng.random(10))] = static_cast<int16_t>(kind == 0   ? n + rng.random(5)
                                                                            : kind == 1 ? -2 - rng.random(3)
                                                                                        : rng.random(n));
      }
    }
    std::vector<Waypoint> expect = wps;
    PruneByRescan(d.g, expect);
    d.g.mission.map.waypoints = wps;
    PruneWaypoints(d.g);
    ASSERT_EQ(d.g.mission.map.waypoints, expect) << "round " << round;
  }
}

TEST(MapModel, DestructibleWallsDrawInListOrderWithTheirFrames) {
  DrawGame d;
  // 128 * 128 and 256 * 64 are both 16384 pixels, so the buffer fits the sheet uploaded from it.
  const std::vector<uint32_t> px(128 * 128, 0xffffffffu);
  d.device.UploadSprite(d.g.images.wall_01, 256, 64, px.data(), 48, 48, 256, 64, 5);
  AddDestructibleWall(d.g, 2, 3, 1);
  AddDestructibleWall(d.g, 5, 6, 1);
  EXPECT_TRUE(d.g.mission.map.cell(2, 3).solid);
  EXPECT_TRUE(d.g.mission.map.cell(2, 3).destructible);
  for (const DestructibleWall& w : d.g.mission.map.dest_walls) EXPECT_LT(w.frame, 4);
  d.quads.clear();
  DrawDestWalls(d.g);
  ASSERT_EQ(d.quads.size(), 2u);
  EXPECT_EQ(d.quads[0].x, CellScreenX(2));
  EXPECT_EQ(d.quads[1].y, CellScreenY(6));
  // The first argument is an index into the wall list, so removing wall 0 moves the wall of column
  // 5 to the front.
  DestroyWall(d.g, 0, false);
  ASSERT_EQ(d.g.mission.map.dest_walls.size(), 1u);
  EXPECT_EQ(d.g.mission.map.dest_walls[0].column, 5);
}

TEST(MapModel, EachMoodDrawsItsOwnBreakableHeaps) {
  DrawGame d;
  const std::vector<uint32_t> px(256 * 64, 0xffffffffu);
  d.device.UploadSprite(d.g.images.wall_01, 256, 64, px.data(), 48, 48, 256, 64, 5);
  d.device.UploadSprite(d.g.images.wall_01_ice, 256, 64, px.data(), 48, 48, 256, 64, 5);
  AddDestructibleWall(d.g, 2, 3, 1);
  struct Case {
    const char* tile_set;
    // A reference, so the texture compared below is the one the sheet holds at the time of the
    // check.
    const SpriteImage& sheet;
  } cases[] = {
      {"tiles_sand.tga", d.g.images.wall_01},
      {"tiles_ice.tga", d.g.images.wall_01_ice},
      {"TILES_ICE.TGA", d.g.images.wall_01_ice},
      {"tiles_base.tga", d.g.images.wall_01},
  };
  for (const Case& c : cases) {
    // The wall was added once, before the loop. The sheet therefore has to be picked at draw time
    // from the tile set name, without regard to case, with wall_01 for names that are not the ice
    // set.
    d.g.mission.map.tile_set_name = c.tile_set;
    d.quads.clear();
    DrawDestWalls(d.g);
    ASSERT_EQ(d.quads.size(), 1u);
    EXPECT_EQ(d.quads[0].texture, c.sheet.texture) << c.tile_set;
  }
}
