/*
 * Keeps the run-time arena in step with the loaded map: builds cells from their file records,
 * refreshes hit rectangles and occupancy, breaks walls, prunes waypoints, draws tiles and empties
 * the arena between maps. A breakable wall lives in two places, as flags on its cell that block
 * movement and as an entry in dest_walls that supplies its picture, so both must change together.
 * BuildCell resets a whole cell, so it has to run before AddDestructibleWall on the same cell.
 */
#include "world/map_engine.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/game.h"
#include "monsters/blast_hits.h"

// In the default rounding mode nearbyint sends 2.5 to 2 and 3.5 to 4, where std::round would give
// 3 and 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Tests only the four corners, against the stored screen_rect of each solid cell; a changed inset
// counts only once that rectangle has been refreshed.
bool RectHitsSolid(const Game& g, const Rect& rect) {
  const Point corners[4] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}};
  for (int r = 0; r < kMapRows; ++r) {
    for (int c = 0; c < kMapColumns; ++c) {
      const MapCell& cell = g.mission.map.cell(c, r);
      if (!cell.solid) continue;
      for (const Point& p : corners)
        if (PointInRectIncl(p, cell.screen_rect)) return true;
    }
  }
  return false;
}

bool MapCellSolid(const Game& g, int column, int row) {
  // This must come first: cell() computes an index without checking its range.
  if (!InGrid(column, row)) return true;
  return g.mission.map.cell(column, row).solid;
}

void UpdateCellRects(Game& g) {
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      MapCell& cell = g.mission.map.cell(c, r);
      cell.screen_rect = CellScreenRect(c, r, cell.inset);
    }
  // Comes last, so occupancy is rebuilt when the rectangles are already current.
  RebuildOccupancy(g);
}

void RebuildOccupancy(Game& g) {
  // Old marks go first, or a cell a monster has left would stay occupied.
  for (MapCell& cell : g.mission.map.cells) cell.occupied = false;
  MarkOccupiedCells(g);
}

void BuildCell(Game& g, int c, int r) {
  const FileCell& f = g.mission.map.file_cell(c, r);
  MapCell& cell = g.mission.map.cell(c, r);
  // Starts from defaults, so bomb, blast, danger and destructible flags from earlier use do not
  // survive. With inset 0, column 1 then spans screen x 40 to 88.
  cell = MapCell{};
  cell.has_tile = f.has_tile != 0;
  cell.pattern = f.pattern;
  cell.solid = f.solid != 0;
  cell.visible = f.visible != 0;
  cell.screen_rect = CellScreenRect(c, r, 0);
}

void AddDestructibleWall(Game& g, int c, int r, int kind) {
  DestructibleWall w;
  w.column = c;
  w.row = r;
  w.kind = static_cast<uint8_t>(kind);
  w.frame = static_cast<uint8_t>(g.fx_rng.random(4));  // looks only
  g.mission.map.dest_walls.push_back(w);
  MapCell& cell = g.mission.map.cell(c, r);
  // Solid blocks the cell like a fixed wall, while destructible lets PruneWaypoints keep a
  // waypoint that lies under it.
  cell.solid = true;
  cell.destructible = true;
}

void ClearMap(Game& g) {
  MapGrid& m = g.mission.map;
  g.state.arrow_hint = 0;
  g.state.space_hint = 0;
  // Players only leave the arena: their values carry into the next story mission.
  g.mission.players.p[1].present = false;
  g.mission.players.p[2].present = false;
  m.cells.fill(MapCell{});
  ClearBombs(g);
  ClearBlasts(g);
  ClearDroppings(g);
  ClearWorms(g);
  ClearMonsters(g);
  ClearSpawners(g);
  // The images are released while the list still holds them; clearing the list first would lose
  // the handles.
  for (MapTexture& t : m.textures) g.device.FreeSprite(t.image);
  g.device.FreeSprite(m.background);
  g.device.FreeSprite(m.tile_set);
  m.textures.clear();
  m.scenery.clear();
  m.script_zones.clear();
  m.waypoints.clear();
  m.triggers.clear();
  m.sound_points.clear();
  m.dest_walls.clear();
  g.mission.particles = std::make_unique<CParticleEngine>();
  ClearTips(g);
  ResetDialogs(g);
}

void DestroyWall(Game& g, int index, bool scoring) {
  if (index < 0 || index >= static_cast<int>(g.mission.map.dest_walls.size())) return;
  // A copy, because the erase below shifts the list and the debris and points still need the
  // wall's cell and kind. Later walls move down one index, so a caller looping over the list must
  // allow for that.
  const DestructibleWall w = g.mission.map.dest_walls[static_cast<size_t>(index)];
  g.mission.map.dest_walls.erase(g.mission.map.dest_walls.begin() + index);
  // Debris only decorates: its scatter comes from the looks stream.
  const ParticleKind kind = w.kind == 2 ? ParticleKind::CrateSplinter : ParticleKind::WallRubble;
  const int count = w.kind == 2 ? 21 : 11;
  for (int i = 0; i < count; ++i) {
    // Named draws fix the order in which the random stream is used; as function arguments their
    // order would be unspecified. The difference of two draws scatters debris around the cell's
    // centre: a = 20 and b = 5 give x offset 24 + 15 = 39.
    const int a = g.fx_rng.random(30), b = g.fx_rng.random(30), d = g.fx_rng.random(30), e = g.fx_rng.random(30);
    SpawnParticle(g, kind, CellWorldX(w.column) + 24 + a - b, CellWorldY(w.row) + 24 + d - e);
  }
  if (scoring) AwardPoints(g, kWallPoints, PointsFor::Wall, CellWorldX(w.column), CellWorldY(w.row));
}

void PruneWaypoints(Game& g) {
  // One pass over the links instead of a rescan after every removal: a waypoint
  // goes when its cell is bad or every link it has is -1 or leads to one that goes.
  // The survivors and their renumbered links are exactly what rescanning gives.
  std::vector<Waypoint>& wps = g.mission.map.waypoints;
  const size_t n = wps.size();
  std::vector<uint8_t> removed(n, 0);
  // Counts links other than -1. A link past the end of the list counts too and is never taken off,
  // so it keeps its waypoint alive unless the cell itself is bad.
  std::vector<int> live(n, 0);
  std::vector<size_t> first(n + 1, 0), from;  // who links to each waypoint, grouped by target
  auto valid = [n](int16_t l) { return l >= 0 && static_cast<size_t>(l) < n; };
  for (const Waypoint& w : wps)
    for (int16_t l : w.links)
      if (valid(l)) ++first[static_cast<size_t>(l) + 1];
  // Running totals turn counts into group starts: with 2, 0 and 1 incoming links, first becomes 0,
  // 2, 2, 3, and the sources for target j sit in from[first[j]] up to from[first[j + 1] - 1].
  for (size_t i = 0; i < n; ++i) first[i + 1] += first[i];
  from.resize(first[n]);
  // A separate write cursor per target, since first must stay intact for the removal loop.
  std::vector<size_t> fill(first.begin(), first.end() - 1);
  std::vector<size_t> queue;
  for (size_t i = 0; i < n; ++i) {
    const Waypoint& w = wps[i];
    for (int16_t l : w.links) {
      if (l != -1) ++live[i];
      if (valid(l)) from[fill[static_cast<size_t>(l)]++] = i;
    }
    const int c = w.x / kCellSize, r = w.y / kCellSize;
    bool bad = live[i] == 0 || !InGrid(c, r);
    if (!bad) {
      const MapCell& cell = g.mission.map.cell(c, r);
      // A breakable wall may be opened later, so only a fixed one condemns the waypoint.
      bad = cell.solid && !cell.destructible;
    }
    if (bad) {
      // Marked when queued, not when taken out, so no waypoint enters the queue twice.
      removed[i] = 1;
      queue.push_back(i);
    }
  }
  while (!queue.empty()) {
    const size_t j = queue.back();
    queue.pop_back();
    for (size_t k = first[j]; k < first[j + 1]; ++k) {
      const size_t i = from[k];
      // A waypoint linking twice to the same target appears twice in its group and loses two from
      // live, matching how it was counted.
      if (!removed[i] && --live[i] == 0) {
        removed[i] = 1;
        queue.push_back(i);
      }
    }
  }
  // Removed waypoints keep -1 here, so links to them turn into "no link". If 1 of 3 goes, index is
  // 0, -1, 1: a link to 2 becomes 1 and a link to 1 becomes -1.
  std::vector<int> index(n, -1);
  int kept = 0;
  for (size_t i = 0; i < n; ++i)
    if (!removed[i]) index[i] = kept++;
  const int gone = static_cast<int>(n) - kept;
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (removed[i]) continue;
    Waypoint w = wps[i];
    for (int16_t& l : w.links) {
      if (valid(l))
        l = static_cast<int16_t>(index[static_cast<size_t>(l)]);
      else if (l >= 0)
        l = static_cast<int16_t>(l - gone);  // past the end: every removal counted it down
    }
    // Compacting in place is sound because out never runs ahead of i, so no unread waypoint is
    // overwritten.
    wps[out++] = w;
  }
  wps.resize(out);
}

void DrawMapBackground(Game& g) { g.device.DrawSprite(g.mission.map.background, 0, 0, 0, 0); }

void DrawWallShadows(Game& g) {
  // The last column and the last row get no shadow, unlike in DrawWalls.
  for (int c = 0; c < kMapColumns - 1; ++c)
    for (int r = 0; r < kMapRows - 1; ++r) {
      const MapCell& cell = g.mission.map.cell(c, r);
      if (!cell.has_tile || !cell.visible) continue;
      g.device.DrawSpriteColored(g.mission.map.tile_set, static_cast<float>(CellScreenX(c) + 3),
                                 static_cast<float>(CellScreenY(r) + 3), cell.pattern, 0x50FFFFFF, 37);
    }
}

void DrawWalls(Game& g) {
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      const MapCell& cell = g.mission.map.cell(c, r);
      if (!cell.has_tile || !cell.visible) continue;
      g.device.DrawSprite(g.mission.map.tile_set, static_cast<float>(CellScreenX(c)),
                          static_cast<float>(CellScreenY(r)), cell.pattern, 4);
    }
}

namespace {

// Each mood has its own breakable heaps; the tile set names the mood.
bool IceMood(const Game& g) { return LowerAscii(g.mission.map.tile_set_name).ends_with("tiles_ice.tga"); }

// Kind 2 looks the same in each mood; other kinds use the ice sheet only when it is loaded and
// otherwise fall back to the common one.
const SpriteImage& WallImage(const Game& g, int kind) {
  if (kind == 2) return g.images.wall_02;
  return IceMood(g) && g.images.wall_01_ice.loaded ? g.images.wall_01_ice : g.images.wall_01;
}

}  // namespace

// Kept apart from DrawDestWalls so that shadows can all be laid down first; drawn wall by wall, a
// shadow shifted by 3 pixels could cover a neighbour.
void DrawDestWallShadows(Game& g) {
  for (const DestructibleWall& w : g.mission.map.dest_walls)
    g.device.DrawSpriteColored(WallImage(g, w.kind), static_cast<float>(CellScreenX(w.column) + 3),
                               static_cast<float>(CellScreenY(w.row) + 3), w.frame, 0x50FFFFFF, 37);
}

void DrawDestWalls(Game& g) {
  for (const DestructibleWall& w : g.mission.map.dest_walls)
    g.device.DrawSprite(WallImage(g, w.kind), static_cast<float>(CellScreenX(w.column)),
                        static_cast<float>(CellScreenY(w.row)), w.frame, 4);
}
