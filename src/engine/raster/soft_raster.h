#pragma once
// Our own CPU rasterizer for the 800x600 back buffer. SDL's software renderer
// spends 10-25 ns a pixel on tinted and turned sprites, and a busy arena fills
// several million pixels a frame. Here upright sprites become plain span
// loops, everything else affine triangles, each blend mode its own vector
// loop; a recorded frame is drawn in strips of rows, shared out among the cores.
// No SDL in here, so tests can check pixels directly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/colour.h"
#include "engine/rect.h"
#include "engine/render_backend.h"

// One recorded step of a frame.
struct RasterOp {
  enum Kind : uint8_t { kClear, kClip, kDraw, kCapture } kind = kDraw;
  int texture = 0;  // kDraw; kCapture: the layer
  BlendState blend{};
  Colour colour = 0;  // kClear
  Rect clip{};        // kClip, when clip_on
  bool clip_on = false;
  size_t first = 0, count = 0;  // kDraw: vertices
  bool smooth = true;
};

class SoftRaster {
 public:
  // threads 0: one per core (at most four).
  SoftRaster(int width, int height, int threads = 0);
  ~SoftRaster();
  SoftRaster(const SoftRaster&) = delete;
  SoftRaster& operator=(const SoftRaster&) = delete;

  // Texels are 0xAARRGGBB, rows top first. 0 means failure.
  int CreateTexture(int width, int height, const uint32_t* argb);
  void DestroyTexture(int texture);
  bool HasTexture(int texture) const;
  // A texture the size of the buffer, opaque, that kCapture steps fill.
  int CreateLayer();
  uint64_t LayerCaptures(int layer) const;

  // A whole recorded frame; the clip starts as the whole buffer.
  void Render(const RasterOp* ops, size_t count, const Vertex* vertices);

  // Drawing at once, on the calling thread.
  void Clear(Colour colour);       // the whole buffer, clip rectangle or not
  void SetClip(const Rect* rect);  // nullptr: whole buffer
  // Bilinear sampling for sprites drawn scaled or turned.
  void SetSmooth(bool smooth);
  // Clear margins of sprites are skipped where clear texels change nothing;
  // switched off only to compare pictures.
  void SetSkipClear(bool skip) { skip_clear_ = skip; }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend);

  // 0xAARRGGBB, alpha always 255.
  const uint32_t* pixels() const { return pixels_.data(); }
  int width() const { return width_; }
  int height() const { return height_; }
  int threads() const;
  // The vector loops in use: "avx2" or "portable".
  const char* span_kind() const;

  struct Texture {
    int w = 0, h = 0;
    std::vector<uint32_t> texels;  // with a border of one texel, see CreateTexture
    bool live = false;
    uint64_t captures = 0;  // layers: kCapture steps drawn into it
    const uint32_t* origin() const { return texels.data() + w + 3; }
    // Where the texels that are not fully clear lie, in a rectangle of the
    // texture, for skipping the clear margins of sprites.
    struct Shape {
      bool any = false;                    // anything visible at all
      int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // bounds of the visible texels
      int sum0 = 0, sum1 = 0;              // least and most x + y among them
      int diff0 = 0, diff1 = 0;            // and x - y
      int row0 = 0;                        // the rectangle's top row
      std::vector<int> first, last;        // per row from row0: first and last visible texel, first > last when none
    };
    std::unique_ptr<Shape> shape;  // the whole texture's; none when no texel is clear
  };
  // Shapes of parts of textures (sprite sheet frames), one store per thread.
  struct ShapeKey {
    int texture, x0, y0, x1, y1;
    bool operator==(const ShapeKey&) const = default;
  };
  struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const;
  };
  using ShapeCache = std::unordered_map<ShapeKey, Texture::Shape, ShapeKeyHash>;
  // What one strip draws into: rows [top, bottom) and the clip inside them.
  struct Pass {
    int top = 0, bottom = 0;
    Rect clip{};
    bool smooth = true;
    ShapeCache* shapes = nullptr;
  };

 private:
  struct Workers;
  const Texture* Find(int texture) const;
  static Texture::Shape MakeShape(const Texture& t, int x0, int y0, int x1, int y1);
  const Texture::Shape* QuadShape(const Pass& pass, int texture, const Texture& tex, const Vertex* q) const;
  void RenderStrips(int thread);
  // `list`: which ops to replay, in order; nullptr for all of them.
  void RenderRows(const RasterOp* ops, size_t count, const Vertex* vertices, int thread, int top, int bottom,
                  const std::vector<uint32_t>* list = nullptr);
  void SetPassClip(Pass& pass, const Rect* rect) const;
  // The strip's rows of the buffer into the layer, borders included.
  void CaptureRows(int layer, int top, int bottom);
  void Draw(const Pass& pass, int texture, const Vertex* v, int count, BlendState blend);
  // `shape`: what of the texture the draw reads is visible, where clear
  // texels may be skipped; nullptr to draw every pixel.
  bool DrawUpright(const Pass& pass, const Texture* tex, const Vertex* q, BlendState blend,
                   const Texture::Shape* shape);
  void DrawConvex(const Pass& pass, const Texture* tex, const Vertex* poly, int n, BlendState blend,
                  const Texture::Shape* shape);

  int width_, height_;
  std::vector<uint32_t> pixels_;
  std::vector<Texture> textures_;  // handle = index + 1
  Pass immediate_;
  bool skip_clear_ = true;
  std::vector<ShapeCache> shape_caches_;  // one per thread; the first also for drawing at once
  std::unique_ptr<Workers> workers_;
};
