#pragma once
// The arena: a fixed grid of 17 x 13 cells of 48 pixels, the per-map lists the
// map file fills, and the cell queries everything in the arena relies on.
//
// Coordinates: cell (c, r) covers world x 48c..48c+47 and y 48r..48r+47.
// Positions are world pixels of an object's top-left corner; screen = world
// minus (8, 12). Hit rectangles are held in screen coordinates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/rect.h"
#include "engine/sprite.h"
#include "shell/game_state.h"
#include "world/map_records.h"

struct Game;

inline constexpr int kCellSize = 48;
inline constexpr int kArenaOffsetX = 8;   // screen x = world x - 8
inline constexpr int kArenaOffsetY = 12;  // screen y = world y - 12
inline constexpr uint8_t kNoBomb = 255;

// One arena cell at run time. Players and bombs write solid, has_bomb,
// bomb_slot and inset; bombs write danger; blasts write blast; triggers write
// pattern, visible and solid; monsters write object_mark.
struct MapCell {
  uint8_t pattern = 0;  // wall tile in the map's tile set (every cell shares the one tile set)
  Rect screen_rect;     // the cell shrunk by inset, screen coordinates
  uint8_t inset = 0;
  bool has_tile = false;
  bool solid = false;    // blocks walking, bomb laying and blasts
  bool visible = false;  // the tile is drawn; has_tile && solid && !visible is an invisible wall
  uint8_t bomb_slot = kNoBomb;
  bool destructible = false;
  bool has_bomb = false;
  bool danger = false;       // inside the blast cross of a live bomb
  bool blast = false;        // a blast cell burns here
  bool object_mark = false;  // a stationary monster object holds the cell
  bool occupied = false;     // a monster stands here this tick
};

// A texture the map names, with its loaded image.
struct MapTexture : TextureRecord {
  SpriteImage image;
};

// A placed sound with its loaded sample (0 = none).
struct SoundPoint : SoundPointRecord {
  int sample = 0;
  int channel = 0;
};

// A breakable wall. Its picture is the wall sheet of its kind (1: wall_01, 2: wall_02).
struct DestructibleWall {
  int32_t column = 0, row = 0;
  uint8_t frame = 0;  // 0..3
  uint8_t kind = 1;
};

// What a 17 x 13 arena can use of each per-map list: one record per cell
// (scenery, zones, waypoints, sound points), and a few dozen texture sheets.
inline constexpr size_t kMaxMapListSize = kMapColumns * kMapRows;
inline constexpr size_t kMaxMapTextures = 32;

struct MapGrid {
  // Runtime cells, column by column; use cell(c, r).
  std::array<MapCell, kMapColumns * kMapRows> cells{};
  // The map's cells as read from the file (columns 0..16, rows 0..12).
  std::array<FileCell, kMapColumns * kMapRows> file_cells{};
  // Bonus permissions for 18 x 14 positions, column by column; only 17 x 13 are used.
  std::array<BonusPermission, kFileColumns * kFileRows> bonus{};

  // Header values.
  std::string title = "unknown";
  std::string title2;
  std::string background_name;
  std::string tile_set_name;
  GameMode kind = GameMode::NoMap;
  bool rain_allowed = false;
  bool fog_allowed = false;
  bool online_allowed = false;
  uint8_t pathfinder = 0;

  // Per-map lists, emptied by ClearMap.
  std::vector<MapTexture> textures;
  std::vector<SceneryItem> scenery;
  std::vector<ScriptZone> script_zones;
  std::vector<Waypoint> waypoints;
  std::vector<TriggerZone> triggers;
  std::vector<SoundPoint> sound_points;
  std::vector<DestructibleWall> dest_walls;
  std::vector<VersusStart> starts;  // pilot n begins on starts[n - 1] (versus arenas)

  SpriteImage background;  // 800 x 600 pattern
  SpriteImage tile_set;    // 48 x 48 patterns

  MapCell& cell(int c, int r) { return cells[static_cast<size_t>(c * kMapRows + r)]; }
  const MapCell& cell(int c, int r) const { return cells[static_cast<size_t>(c * kMapRows + r)]; }
  FileCell& file_cell(int c, int r) { return file_cells[static_cast<size_t>(c * kMapRows + r)]; }
  const FileCell& file_cell(int c, int r) const { return file_cells[static_cast<size_t>(c * kMapRows + r)]; }
  BonusPermission& bonus_at(int c, int r) { return bonus[static_cast<size_t>(c * kFileRows + r)]; }
  const BonusPermission& bonus_at(int c, int r) const { return bonus[static_cast<size_t>(c * kFileRows + r)]; }
};

// 0 <= c <= 16 and 0 <= r <= 12.
constexpr bool InGrid(int c, int r) { return c >= 0 && c < kMapColumns && r >= 0 && r < kMapRows; }

// Cell geometry.
constexpr int CellWorldX(int c) { return kCellSize * c; }
constexpr int CellWorldY(int r) { return kCellSize * r; }
constexpr int CellScreenX(int c) { return kCellSize * c - kArenaOffsetX; }
constexpr int CellScreenY(int r) { return kCellSize * r - kArenaOffsetY; }
// The cell's rectangle shrunk by `inset`, in screen coordinates.
constexpr Rect CellScreenRect(int c, int r, int inset) {
  return Rect{kCellSize * c + inset - kArenaOffsetX, kCellSize * r + inset - kArenaOffsetY, kCellSize * c - inset + 40,
              kCellSize * r - inset + 36};
}
// round() of the game: halves go to the even neighbour.
int RoundHalfEven(double v);
// The cell a thing stands in: the column (or row) whose corner is nearest to
// the pixel, dividing toward zero, so callers test InGrid for negative positions.
constexpr int CellOfPixel(int pixel) { return (pixel + kCellSize / 2) / kCellSize; }
// The same for a world coordinate, rounded as the game rounds.
inline int CellOf(double world) { return CellOfPixel(RoundHalfEven(world)); }

// True when a corner of `rect` lies in the screen_rect of a solid cell, edges included.
bool RectHitsSolid(const Game& g, const Rect& rect);
// Pointer ring test; cells outside the arena count as solid.
bool MapCellSolid(const Game& g, int column, int row);

// Once per tick before the monsters move: screen_rect from inset, then RebuildOccupancy.
void UpdateCellRects(Game& g);
void RebuildOccupancy(Game& g);
// Empties the arena and every per-map list before a new map is read.
void ClearMap(Game& g);
// Removes destructible wall `index` with its debris; `scoring` raises a 5-point popup.
// The caller clears the cell's flags.
void DestroyWall(Game& g, int index, bool scoring);
// Drops waypoints without links or on fixed walls, renumbering the links.
void PruneWaypoints(Game& g);
// Builds the runtime cell (c, r) from its file cell (no object placement).
void BuildCell(Game& g, int c, int r);
// Appends a destructible wall of kind 1 or 2 on (c, r) and makes the cell solid.
void AddDestructibleWall(Game& g, int c, int r, int kind);

void DrawMapBackground(Game& g);
// One cell's tile and its shadow (nothing where the cell shows no tile).
void DrawWallShadow(Game& g, int c, int r);
void DrawWall(Game& g, int c, int r);
// The picture of a breakable wall of `kind` in this map's mood.
const SpriteImage& DestWallImage(const Game& g, int kind);
void DrawDestWallShadow(Game& g, const DestructibleWall& w);
void DrawWallShadows(Game& g);
void DrawWalls(Game& g);
void DrawDestWallShadows(Game& g);
void DrawDestWalls(Game& g);
