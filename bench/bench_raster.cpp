// The software rasterizer alone, per kind of draw: what a pixel costs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/raster/soft_raster.h"

namespace {

// A soft disc like the smoke puff: clear corners, alpha falling off outwards.
std::vector<uint32_t> Puff(int size) {
  std::vector<uint32_t> px(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance from the disc's centre in radii, taken at pixel centres. For size 64, a corner
      // pixel gives about 1.39 and stays clear, while the four middle pixels give about 0.02 and
      // an alpha of 249.
      const double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
      const int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d));
      px[static_cast<size_t>(y) * size + x] = (static_cast<uint32_t>(a) << 24) | 0xc0b0a0u;
    }
  return px;
}

// Appends one square as two triangles, corners 0-1-2 and 0-2-3, so six vertices per call. The
// corners are turned about (cx, cy) by angle in radians; tw is the far texture coordinate on both
// axes.
void Quad(std::vector<Vertex>& out, float cx, float cy, float half, float angle, float tw, Colour c) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  const float px[4] = {-half, half, half, -half}, py[4] = {-half, -half, half, half};
  const float us[4] = {0, tw, tw, 0}, vs[4] = {0, 0, tw, tw};
  Vertex q[4];
  for (int i = 0; i < 4; ++i) q[i] = {cx + px[i] * cs - py[i] * sn, cy + px[i] * sn + py[i] * cs, us[i], vs[i], c};
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back(q[i]);
}

// Arg 0: upright 1:1, 1: upright scaled 1.5, 2: turned and scaled 1.5; then
// the threads to draw with.
void BM_RasterPuffs(benchmark::State& state) {
  SoftRaster r(800, 600, static_cast<int>(state.range(1)));
  const auto puff = Puff(64);
  const int tex = r.CreateTexture(64, 64, puff.data());
  const int shape = static_cast<int>(state.range(0));
  std::vector<Vertex> v;
  for (int i = 0; i < 150; ++i) {
    // The strides 37 and 53 scatter the centres over 60..739 by 60..539, so even an upright quad
    // with half 48 stays inside the 800 by 600 target.
    const float cx = 60.0f + static_cast<float>((i * 37) % 680), cy = 60.0f + static_cast<float>((i * 53) % 480);
    const float half = shape == 0 ? 32.0f : 48.0f;
    // At shape 0 a whole-number centre and a half of 32 put the 64 texels exactly on 64 pixels.
    // The other shapes add 0.3 to stay off the pixel grid.
    Quad(v, shape == 0 ? std::floor(cx) : cx + 0.3f, shape == 0 ? std::floor(cy) : cy + 0.3f, half,
         shape == 2 ? 0.1f * static_cast<float>(i) : 0.0f, 64, 0x60ffffff);
  }
  // Built after the vertex loop because the draw takes v.size(), here 150 quads times 6, or 900.
  const RasterOp ops[] = {{RasterOp::kClear, 0, {}, 0xff202020u, {}, false, 0, 0, true},
                          {RasterOp::kDraw, tex, {BlendMode::Alpha, true}, 0, {}, false, 0, v.size(), true}};
  for (auto _ : state) r.Render(ops, 2, v.data());
  // Pixels covered per Render, with overlaps counted each time: 614400 for shape 0 and 1382400 for
  // the scaled ones. The clear's time is measured too, but its pixels are not in this count.
  const double px = 150.0 * (shape == 0 ? 64 * 64 : 96 * 96);
  state.counters["ns_per_px"] =
      benchmark::Counter(px, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RasterPuffs)->ArgsProduct({{0, 1, 2}, {1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace
