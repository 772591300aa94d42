#pragma once
// Map decorations: pictures from the map's texture list drawn in ten layers,
// with pattern, colour-cycle and clock-driven animation. Nothing collides with
// them and nothing else reads them. The records (SceneryItem, AnimChannel)
// are the map file's own, in world/map_records.h.
#include <array>
#include <cstdint>

#include "engine/colour.h"
#include "engine/sprite.h"
#include "world/map_records.h"

struct Game;

inline constexpr int kSceneryLayers = 10;

// Channel modes.
enum AnimMode : uint8_t { kAnimRate = 0, kAnimCos = 1, kAnimSin = 2, kAnimTan = 3, kAnimParallax = 4 };

// One logic tick for every item of the map, in list order.
void UpdateScenery(Game& g);
// Draws the items of layer k (0..9) in list order.
void DrawSceneryLayer(Game& g, int layer);
// `h` mixed with what DrawSceneryLayer would draw now (pictures, corners,
// colours, selections, effects): it moves when the layer's look does.
uint64_t SceneryLayerKey(const Game& g, int layer, uint64_t h);

// The per-tick part for one item: rate channels, frame animation, colour cycle.
void UpdateSceneryItem(SceneryItem& item);
// Sets the clock-driven fields of `item` from `now_ms`. A curve with period 0
// or a parallax channel with amplitude 0 leaves its field as it is.
void EvaluateChannels(SceneryItem& item, int64_t now_ms);
// Per colour byte: current * (256 - w) / 256 + next * w / 256; top byte 0.
uint32_t BlendRgb(uint32_t next, uint32_t current, int w);

// Where an item lands on screen, for drawing and for tests.
struct SceneryQuad {
  std::array<float, 4> xs{}, ys{};  // top-left, top-right, bottom-right, bottom-left
  std::array<Colour, 4> colours{};
  TextureSelection selection;
};
// The quad of an item whose texture has patterns of pw x ph (channels already evaluated).
SceneryQuad PlaceSceneryItem(const SceneryItem& item, int pw, int ph);
