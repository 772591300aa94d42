#pragma once
// The arena's ground and walls drawn once and kept as two pictures the size
// of the screen: `ground` holds the map's background and the scenery under the
// floor things, `walls` that with the scenery of the wall layer, the wall
// shadows and the walls on top. A frame copies `walls` and draws what moves;
// in the cells a floor thing touches it puts back `ground` and draws the
// layers above it again, clipped to those cells, so the order stays exact.
// Redrawn whenever what they show changes (a wall breaks or turns, a cell's
// pattern, visibility or solidity changes, the scenery under the walls moves).
#include <cstdint>

#include "engine/device.h"
#include "engine/sprite.h"

struct Game;

struct ArenaLayer {
  SpriteImage ground, walls;
  bool unsupported = false;                          // the backend keeps no layers: every frame draws everything
  uint64_t key = 0;                                  // what the pictures show (ArenaLayerKey)
  uint64_t ground_captures = 0, walls_captures = 0;  // the counts once the last redraw reached them
  int changed_frames = 0;  // frames in a row whose key moved (animated scenery under the walls)
  EngineDevice::TouchGrid touched;
};

// Everything the two pictures are drawn from, as one number.
uint64_t ArenaLayerKey(const Game& g);

// True when the layer can draw this frame's arena: its pictures exist and
// show what the key says (they are redrawn into this frame when not).
bool PrepareArenaLayer(Game& g);

// The ground of one cell, and the static parts above it, clipped to the cell.
void DrawCellGround(Game& g, int c, int r);
void DrawCellWallScenery(Game& g, int c, int r);
void DrawCellWallShadows(Game& g, int c, int r);
void DrawCellWall(Game& g, int c, int r);

// The first arena layers the mission frame draws under the floor things: used
// both for the layer's pictures and when no layer is kept.
inline constexpr int kWallSceneryLayer = 4;

void FreeArenaLayer(Game& g);
