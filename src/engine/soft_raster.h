#pragma once
// Our own CPU rasterizer for the 800x600 back buffer. SDL's software renderer
// spends 10-25 ns a pixel on tinted and turned sprites, and a busy arena fills
// several million pixels a frame. Here upright sprites become plain span
// loops, everything else affine triangles, each blend mode its own vector
// loop; a recorded frame is drawn in horizontal bands, one per core.
// No SDL in here, so tests can check pixels directly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"

// One recorded step of a frame.
struct RasterOp {
  enum Kind : uint8_t { kClear, kClip, kDraw } kind = kDraw;
  int texture = 0;
  BlendState blend{};
  Colour colour = 0;  // kClear
  Rect clip{};        // kClip, when clip_on
  bool clip_on = false;
  size_t first = 0, count = 0;  // kDraw: vertices
  bool smooth = true;
};

class SoftRaster {
 public:
  // threads 0: one band per core (at most four).
  SoftRaster(int width, int height, int threads = 0);
  ~SoftRaster();
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  // Texels are 0xAARRGGBB, rows top first. 0 means failure.
  int CreateTexture(int width, int height, const uint32_t* argb);
  void DestroyTexture(int texture);
  bool HasTexture(int texture) const;

  // A whole recorded frame; the clip starts as the whole buffer.
  void Render(const RasterOp* ops, size_t count, const Vertex* vertices);

  // Drawing at once, on the calling thread.
  void Clear(Colour colour);  // the whole buffer, clip rectangle or not
  void SetClip(const Rect* rect);  // nullptr: whole buffer
  // Bilinear sampling for sprites drawn scaled or turned.
  void SetSmooth(bool smooth);
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend);

  // 0xAARRGGBB, alpha always 255.
  const uint32_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int bands() const;
  // The vector loops in use: "avx2" or "portable".
  const char* span_kind() const;

  struct Texture {
    int w = 0, h = 0;
    std::vector<uint32_t> texels;  // with a border of one texel, see CreateTexture
    bool live = false;
    const uint32_t* origin() const { return texels.data() + w + 3; }
    // Summed counts over blocks of 4x4 texels holding any texel that is not
    // fully clear, (blocks_w + 1) x (blocks_h + 1); empty when none is clear.
    std::vector<uint32_t> coverage;
    int blocks_w = 0, blocks_h = 0;
  };
  // What one band draws into: rows [top, bottom) and the clip inside them.
  struct Pass {
    int top = 0, bottom = 0;
    Rect clip{};
    bool smooth = true;
  };

 private:
  struct Workers;
  const Texture* Find(int texture) const;
  static void BuildCoverage(Texture& t, const uint32_t* argb);
  void RenderBand(const RasterOp* ops, size_t count, const Vertex* vertices, int top, int bottom);
  void SetPassClip(Pass& pass, const Rect* rect) const;
  void Draw(const Pass& pass, int texture, const Vertex* v, int count, BlendState blend);
  bool DrawUpright(const Pass& pass, const Texture* tex, const Vertex* q, BlendState blend);
  void DrawTriangle(const Pass& pass, const Texture* tex, const Vertex& a, const Vertex& b, const Vertex& c,
                    BlendState blend);
  void DrawConvex(const Pass& pass, const Texture* tex, const Vertex* poly, int n, BlendState blend);

  int width_, height_;
  std::vector<uint32_t> pixels_;
  std::vector<Texture> textures_;  // handle = index + 1
  Pass immediate_;
  std::unique_ptr<Workers> workers_;
};
