#pragma once
// The rasterizer's inner loops: one run of pixels along a row, a specialised
// loop per blend mode, texture fetch and shading. Built twice, for plain
// x86-64 (or any other CPU), for AVX2 and for AVX-512, and picked when the
// program starts.
#include <cstdint>

#include "engine/blend_mode.h"

namespace raster {

// RowFiltered: bilinear along a row of an upright sprite, whose two texture
// rows are blended once per span into `filtered` first.
enum class Fetch : uint8_t { None, Row, Nearest, Bilinear, RowFiltered };
constexpr int kFetchKinds = 5;

// Texels a texture keeps past its end, and a filtered row past the texture's
// width: the loops read and write whole groups of up to sixteen.
constexpr int kTextureSlack = 16;
constexpr int kFilteredSlack = 32;
// Fade: a tint of white with some alpha, which changes only the alpha.
enum class Shade : uint8_t { White, Flat, Gouraud, Fade };
constexpr int kShades = 4;

// Texture positions are texels in 16.16 fixed point, colour channels
// (a, r, g, b) in 8.16; `flat` and the pixels are 0xAARRGGBB. Textures have a
// border one texel wide copied from their edges: `tex` points at texel (0, 0)
// and rows are `stride` texels apart.
struct Span {
  uint32_t* dst;
  int n;
  const uint32_t* tex;
  const uint32_t* row;  // the texel row, for Fetch::Row
  int64_t stride;
  int tw, th;
  int64_t u, v, du, dv;
  int64_t c[4], dc[4];
  uint32_t flat;
  uint32_t* filtered;  // RowFiltered: room for kFilteredSlack texels more than the texture's width
};

using SpanFn = void (*)(const Span&);

// nullptr for a mode outside the enum.
SpanFn PickSpanPortable(BlendMode mode, Fetch fetch, Shade shade);
SpanFn PickSpanAvx2(BlendMode mode, Fetch fetch, Shade shade);    // only where the CPU has it
SpanFn PickSpanAvx512(BlendMode mode, Fetch fetch, Shade shade);  // likewise
bool HaveAvx2Spans();
bool HaveAvx512Spans();

}  // namespace raster
