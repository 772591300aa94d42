/*
 * Keeps the still parts of the arena as two captured pictures and rebuilds single cells from them.
 * PrepareArenaLayer hashes what the pictures depend on and, when the hash moved or an earlier
 * capture never went through, draws the arena bottom up, capturing once below the wall scenery and
 * once at the end. DrawCellGround copies from the captured ground, while the other DrawCell
 * functions draw their part live, so they have to follow it in the same order: scenery, shadows,
 * wall.
 */
#include "world/arena_layer.h"

#include <limits>

#include "game/game.h"
#include "world/map_engine.h"
#include "world/scenery.h"

namespace {

Rect CellClip(int c, int r) {
  return Rect{CellScreenX(c), CellScreenY(r), CellScreenX(c) + kCellSize, CellScreenY(r) + kCellSize};
}

// A target no capture count reaches, so the readiness test fails until a redraw sets real ones.
constexpr uint64_t kNever = std::numeric_limits<uint64_t>::max();

}  // namespace

// Whatever the redraw in PrepareArenaLayer draws from must be mixed in here, or a change to it
// leaves the old pictures on screen.
uint64_t ArenaLayerKey(const Game& g) {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001b3ULL; };
  mix(static_cast<uint64_t>(g.mission.map.background.texture));
  mix(static_cast<uint64_t>(g.mission.map.tile_set.texture));
  mix(static_cast<uint64_t>(DestWallImage(g, 1).texture));
  mix(static_cast<uint64_t>(DestWallImage(g, 2).texture));
  mix(g.settings.gfx_shadows ? 1 : 0);
  // Pattern sits above two flag bits: pattern 5 with a tile and visible gives 5 * 4 + 2 + 1 = 23.
  for (const MapCell& cell : g.mission.map.cells)
    mix(static_cast<uint64_t>(cell.pattern) << 2 | (cell.has_tile ? 2u : 0u) | (cell.visible ? 1u : 0u));
  mix(g.mission.map.dest_walls.size());
  for (const DestructibleWall& w : g.mission.map.dest_walls)
    mix(static_cast<uint64_t>(static_cast<uint32_t>(w.column)) << 32 | static_cast<uint32_t>(w.row) << 16 |
        static_cast<uint64_t>(w.frame) << 8 | w.kind);
  for (int layer = 0; layer <= kWallSceneryLayer; ++layer) h = SceneryLayerKey(g, layer, h);
  return h;
}

bool PrepareArenaLayer(Game& g) {
  ArenaLayer& a = g.arena_layer;
  if (a.unsupported) return false;
  EngineDevice& d = g.device;
  if (!a.walls.loaded) {
    // Both pictures or neither: one failure frees the pair, and `unsupported` stops later frames
    // from trying again.
    if (!d.CreateLayer(a.ground) || !d.CreateLayer(a.walls)) {
      d.FreeSprite(a.ground);
      d.FreeSprite(a.walls);
      a.unsupported = true;
      return false;
    }
    a.ground_captures = a.walls_captures = kNever;
  }
  const uint64_t key = ArenaLayerKey(g);
  const bool moved = key != a.key;
  // The first two changes in a row are redrawn and captured; the third gives up until a frame with
  // an unchanged key brings the count back to 0.
  a.changed_frames = moved ? a.changed_frames + 1 : 0;
  a.key = key;
  if (a.changed_frames >= 3) {
    // Scenery under the walls that moves every frame: drawn as it comes, redrawn once it rests.
    a.ground_captures = a.walls_captures = kNever;
    return false;
  }
  if (!moved && d.LayerCaptures(a.ground) >= a.ground_captures && d.LayerCaptures(a.walls) >= a.walls_captures)
    return true;
  DrawMapBackground(g);
  for (int layer = 0; layer < kWallSceneryLayer; ++layer) DrawSceneryLayer(g, layer);
  d.CaptureLayer(a.ground);
  DrawSceneryLayer(g, kWallSceneryLayer);
  if (g.settings.gfx_shadows) {
    DrawWallShadows(g);
    DrawDestWallShadows(g);
  }
  DrawWalls(g);
  d.CaptureLayer(a.walls);
  // Ready once these captures are drawn; a frame that is not drawn leaves them short.
  a.ground_captures = d.LayerCaptures(a.ground) + 1;
  a.walls_captures = d.LayerCaptures(a.walls) + 1;
  return true;
}

void DrawCellGround(Game& g, int c, int r) {
  g.device.SetClipRect(CellClip(c, r));
  g.device.DrawSprite(g.arena_layer.ground, 0, 0, 0, 0);
}

void DrawCellWallScenery(Game& g, int c, int r) {
  g.device.SetClipRect(CellClip(c, r));
  DrawSceneryLayer(g, kWallSceneryLayer);
}

void DrawCellWallShadows(Game& g, int c, int r) {
  g.device.SetClipRect(CellClip(c, r));
  // A shadow falls 3 pixels right and down: the cell's own and those of the
  // cells left of and above it reach into it, in the order the whole arena draws them.
  for (int sc = c - 1; sc <= c; ++sc)
    for (int sr = r - 1; sr <= r; ++sr)
      if (InGrid(sc, sr)) DrawWallShadow(g, sc, sr);
  // A wall at column 4, row 2 therefore counts for columns 4 and 5, rows 2 and 3.
  for (const DestructibleWall& w : g.mission.map.dest_walls)
    if ((w.column == c || w.column == c - 1) && (w.row == r || w.row == r - 1)) DrawDestWallShadow(g, w);
}

void DrawCellWall(Game& g, int c, int r) {
  g.device.SetClipRect(CellClip(c, r));
  DrawWall(g, c, r);
}

void FreeArenaLayer(Game& g) {
  ArenaLayer& a = g.arena_layer;
  g.device.FreeSprite(a.ground);
  g.device.FreeSprite(a.walls);
  // Targets reached by the freed pictures must not vouch for new ones.
  a.ground_captures = a.walls_captures = kNever;
}
