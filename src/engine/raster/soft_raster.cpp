#include "engine/raster/soft_raster.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "engine/raster/soft_raster_spans.h"

using raster::Fetch;
using raster::Shade;
using raster::Span;
using raster::SpanFn;

namespace {

constexpr int kMaxTextureSide = 16384;
constexpr int kMaxThreads = 4;

// Vertex colours are 0xAABBGGRR; the buffer and the textures 0xAARRGGBB.
constexpr uint32_t ToArgb(Colour c) { return (c & 0xff00ff00u) | ((c & 0xffu) << 16) | ((c >> 16) & 0xffu); }

// The widest build of the inner loops this CPU runs; FERRODUNE_RASTER_SPANS
// ("avx2", "portable") asks for a narrower one, for comparing them.
enum class SpanBuild { Portable, Avx2, Avx512 };

SpanBuild ChooseSpans() {
  const char* asked = std::getenv("FERRODUNE_RASTER_SPANS");
  const std::string want = asked != nullptr ? asked : "";
  if (want != "portable" && want != "avx2" && raster::HaveAvx512Spans()) return SpanBuild::Avx512;
  if (want != "portable" && raster::HaveAvx2Spans()) return SpanBuild::Avx2;
  return SpanBuild::Portable;
}

SpanBuild Spans() {
  static const SpanBuild build = ChooseSpans();
  return build;
}

SpanFn PickSpan(BlendMode m, Fetch f, Shade s) {
  switch (Spans()) {
    case SpanBuild::Avx512: return raster::PickSpanAvx512(m, f, s);
    case SpanBuild::Avx2: return raster::PickSpanAvx2(m, f, s);
    case SpanBuild::Portable: break;
  }
  return raster::PickSpanPortable(m, f, s);
}

Shade ShadeFor(uint32_t argb) {
  if (argb == 0xffffffffu) return Shade::White;
  return (argb & 0xffffffu) == 0xffffffu ? Shade::Fade : Shade::Flat;
}

// Modes where a source of alpha 0 leaves the buffer untouched.
bool SkipsClearSource(BlendMode m) {
  return m == BlendMode::Alpha || m == BlendMode::AddAlpha || m == BlendMode::DarkenAlpha;
}

int ClampIndex(int64_t fixed, int size) { return static_cast<int>(std::clamp<int64_t>(fixed >> 16, 0, size - 1)); }

// A texel x is read by bilinear positions in [x - 0.5, x + 1.5); margins cut
// by that reach keep a little more, against rounding in fixed point.
constexpr double kReachBefore = 0.5, kReachAfter = 1.5, kSpare = 1.0 / 16;

// Positions far outside the buffer only cost clipping; this keeps the
// fixed-point conversions defined for absurd input.
constexpr double kFar = 1.0e7;
// Rounded by hand: without SSE4.1 the library's rounding is a function call,
// and these run several times per row.
inline int64_t ToFixed(double value) {
  if (std::isnan(value)) return 0;  // absurd input only (infinities cancelling)
  const double f = std::clamp(value, -kFar, kFar) * 65536.0;
  return static_cast<int64_t>(f + std::copysign(0.5, f));  // halves away from zero, without a branch
}

bool Finite(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

// First pixel whose centre lies at or right of (or below) an edge at `x`.
inline int PixelFrom(double x) {
  if (std::isnan(x)) return 0;
  // ceil(x - 0.5) as kBias - floor(kBias - (x - 0.5)), where truncation is
  // floor because the value is positive: no round trip back to double to
  // compare, which this runs several times a row. Both sides of a shared edge
  // get the same answer, so no pixel falls between them.
  constexpr int kBias = 1 << 25;
  static_assert(kBias > 2 * kFar);
  return kBias - static_cast<int>(kBias - (std::clamp(x, -kFar, kFar) - 0.5));
}

bool Same(const Vertex& a, const Vertex& b) {
  return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.colour == b.colour;
}

// Where an edge crosses row centres; `p` is the upper end. Both triangles of
// a quad work out their shared edge this way from the same two vertices, so
// no pixel along it is drawn twice or skipped.
struct Edge {
  double x0, y0, slope;
  Edge(const Vertex& p, const Vertex& q)
      : x0(p.x),
        y0(p.y),
        slope(q.y != p.y ? (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y) : 0.0) {}
  double At(double yc) const { return x0 + (yc - y0) * slope; }
};

Span EmptySpan() {
  Span sp{};
  sp.flat = 0xffffffffu;
  return sp;
}

}  // namespace

// Helper threads. A frame is cut into strips of rows, larger ones first;
// each thread, the calling one included, takes the next strip until none is
// left, so a thread that starts late or runs slow just takes fewer.
struct SoftRaster::Workers {
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::condition_variable start, done;
  uint64_t generation = 0;
  int pending = 0;
  bool quit = false;
  const RasterOp* ops = nullptr;
  size_t count = 0;
  const Vertex* vertices = nullptr;
  std::vector<int> strips;                   // strip k covers rows [strips[k], strips[k + 1])
  std::vector<std::vector<uint32_t>> lists;  // per strip: the steps to replay there
  std::atomic<size_t> next{0};               // the next strip to take

  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    start.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

SoftRaster::SoftRaster(int width, int height, int threads)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0xff000000u) {
  immediate_ = {0, height_, {0, 0, width_, height_}, true};
  int count = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
  count = std::clamp(count, 1, std::min(kMaxThreads, std::max(1, height_ / 32)));
  shape_caches_.resize(static_cast<size_t>(count));
  immediate_.shapes = &shape_caches_[0];
  if (count <= 1) return;
  workers_ = std::make_unique<Workers>();
  Workers& w = *workers_;
  // Strip heights fall off as 4n, 4n - 1, ..., 1 parts for n threads: the
  // last strips are thin, so the threads finish close together.
  const int parts = 4 * count, total = parts * (parts + 1) / 2;
  int row = 0, weight = 0;
  w.strips.push_back(0);
  for (int k = parts; k >= 1; --k) {
    weight += k;
    const int end = static_cast<int>(static_cast<int64_t>(height_) * weight / total);
    if (end > row) w.strips.push_back(end);
    row = end;
  }
  w.lists.resize(w.strips.size() - 1);
  for (int i = 1; i < count; ++i) {
    w.threads.emplace_back([this, i] {
      Workers& ws = *workers_;
      uint64_t seen = 0;
      for (;;) {
        std::unique_lock<std::mutex> lock(ws.mutex);
        ws.start.wait(lock, [&] { return ws.quit || ws.generation != seen; });
        if (ws.quit) return;
        seen = ws.generation;
        lock.unlock();
        RenderStrips(i);
        lock.lock();
        if (--ws.pending == 0) ws.done.notify_one();
      }
    });
  }
}

SoftRaster::~SoftRaster() = default;

int SoftRaster::threads() const { return workers_ ? static_cast<int>(workers_->threads.size()) + 1 : 1; }

const char* SoftRaster::span_kind() const {
  switch (Spans()) {
    case SpanBuild::Avx512: return "avx512";
    case SpanBuild::Avx2: return "avx2";
    case SpanBuild::Portable: break;
  }
  return "portable";
}

void SoftRaster::Render(const RasterOp* ops, size_t count, const Vertex* vertices) {
  if (!workers_) {
    RenderRows(ops, count, vertices, 0, 0, height_);
    return;
  }
  Workers& w = *workers_;
  // Each strip gets the list of steps that touch it: every clip and clear,
  // and the draws whose vertices reach into its rows.
  const size_t strip_count = w.strips.size() - 1;
  for (std::vector<uint32_t>& list : w.lists) list.clear();
  for (size_t i = 0; i < count; ++i) {
    size_t from = 0, to = strip_count;
    if (ops[i].kind == RasterOp::kDraw) {
      float top = std::numeric_limits<float>::infinity(), bottom = -top;
      for (size_t k = ops[i].first; k < ops[i].first + ops[i].count; ++k) {
        top = std::min(top, vertices[k].y);
        bottom = std::max(bottom, vertices[k].y);
      }
      if (top <= bottom) {  // else NaN or nothing: let the draw sort it out
        while (from < strip_count && static_cast<float>(w.strips[from + 1]) <= top) ++from;
        while (to > from && static_cast<float>(w.strips[to - 1]) >= bottom) --to;
      }
    }
    for (size_t k = from; k < to; ++k) w.lists[k].push_back(static_cast<uint32_t>(i));
  }
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.ops = ops;
    w.count = count;
    w.vertices = vertices;
    w.next = 0;
    w.pending = static_cast<int>(w.threads.size());
    ++w.generation;
  }
  w.start.notify_all();
  RenderStrips(0);
  std::unique_lock<std::mutex> lock(w.mutex);
  w.done.wait(lock, [&] { return w.pending == 0; });
}

void SoftRaster::RenderStrips(int thread) {
  Workers& w = *workers_;
  for (size_t k = w.next++; k + 1 < w.strips.size(); k = w.next++)
    RenderRows(w.ops, w.count, w.vertices, thread, w.strips[k], w.strips[k + 1], &w.lists[k]);
}

void SoftRaster::RenderRows(const RasterOp* ops, size_t count, const Vertex* vertices, int thread, int top, int bottom,
                            const std::vector<uint32_t>* list) {
  ShapeCache& shapes = shape_caches_[static_cast<size_t>(thread)];
  // Frames scrolling through a texture would otherwise add shapes forever.
  constexpr size_t kMaxShapes = 4096;
  if (shapes.size() > kMaxShapes) shapes.clear();
  Pass pass{top, bottom, {0, top, width_, bottom}, true, &shapes};
  const size_t steps = list != nullptr ? list->size() : count;
  for (size_t n = 0; n < steps; ++n) {
    const RasterOp& op = ops[list != nullptr ? (*list)[n] : n];
    switch (op.kind) {
      case RasterOp::kClear:
        std::fill(pixels_.begin() + static_cast<ptrdiff_t>(top) * width_,
                  pixels_.begin() + static_cast<ptrdiff_t>(bottom) * width_, ToArgb(op.colour) | 0xff000000u);
        break;
      case RasterOp::kClip: SetPassClip(pass, op.clip_on ? &op.clip : nullptr); break;
      case RasterOp::kCapture: CaptureRows(op.texture, top, bottom); break;
      case RasterOp::kDraw:
        pass.smooth = op.smooth;
        Draw(pass, op.texture, vertices + op.first, static_cast<int>(op.count), op.blend);
        break;
    }
  }
}

int SoftRaster::CreateTexture(int width, int height, const uint32_t* argb) {
  if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) return 0;
  Texture t;
  t.w = width;
  t.h = height;
  t.live = true;
  // A border one texel wide copied from the edges, so filtering reads past
  // an edge without checks, and a few texels of slack past the end.
  const size_t stride = static_cast<size_t>(width) + 2;
  t.texels.assign(stride * (static_cast<size_t>(height) + 2) + raster::kTextureSlack, 0);
  if (argb != nullptr) {
    for (int y = -1; y <= height; ++y) {
      const uint32_t* src = argb + static_cast<size_t>(std::clamp(y, 0, height - 1)) * width;
      uint32_t* dst = t.texels.data() + static_cast<size_t>(y + 1) * stride;
      dst[0] = src[0];
      std::copy(src, src + width, dst + 1);
      dst[width + 1] = src[width - 1];
    }
  }
  // Sprites with clear texels get their visible shape worked out.
  if (argb == nullptr ||
      std::any_of(argb, argb + static_cast<size_t>(width) * height, [](uint32_t p) { return (p >> 24) == 0; }))
    t.shape = std::make_unique<Texture::Shape>(MakeShape(t, 0, 0, width, height));
  // Handles are never reused: a recorded frame may still name a freed one.
  textures_.push_back(std::move(t));
  return static_cast<int>(textures_.size());
}

SoftRaster::Texture::Shape SoftRaster::MakeShape(const Texture& t, int x0, int y0, int x1, int y1) {
  Texture::Shape s;
  s.row0 = y0;
  s.first.assign(static_cast<size_t>(y1 - y0), x1);
  s.last.assign(static_cast<size_t>(y1 - y0), x0 - 1);
  s.x0 = s.y0 = s.sum0 = s.diff0 = std::numeric_limits<int>::max();
  s.x1 = s.y1 = s.sum1 = s.diff1 = std::numeric_limits<int>::min();
  const size_t stride = static_cast<size_t>(t.w) + 2;
  for (int y = y0; y < y1; ++y) {
    const uint32_t* row = t.origin() + static_cast<size_t>(y) * stride;
    int& first = s.first[static_cast<size_t>(y - y0)];
    int& last = s.last[static_cast<size_t>(y - y0)];
    for (int x = x0; x < x1; ++x) {
      if ((row[x] >> 24) == 0) continue;
      first = std::min(first, x);
      last = x;
    }
    if (first > last) continue;
    s.any = true;
    s.x0 = std::min(s.x0, first);
    s.x1 = std::max(s.x1, last);
    s.y0 = std::min(s.y0, y);
    s.y1 = y;
    // A row's ends bound x + y and x - y for every texel between them.
    s.sum0 = std::min(s.sum0, first + y);
    s.sum1 = std::max(s.sum1, last + y);
    s.diff0 = std::min(s.diff0, first - y);
    s.diff1 = std::max(s.diff1, last - y);
  }
  return s;
}

size_t SoftRaster::ShapeKeyHash::operator()(const ShapeKey& k) const {
  uint64_t h = static_cast<uint32_t>(k.texture);
  for (int v : {k.x0, k.y0, k.x1, k.y1}) h = (h ^ static_cast<uint32_t>(v)) * 0x100000001b3ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

void SoftRaster::DestroyTexture(int texture) {
  if (!HasTexture(texture)) return;
  textures_[static_cast<size_t>(texture - 1)] = Texture{};
}

bool SoftRaster::HasTexture(int texture) const { return Find(texture) != nullptr; }

int SoftRaster::CreateLayer() {
  const std::vector<uint32_t> black(static_cast<size_t>(width_) * height_, 0xff000000u);
  return CreateTexture(width_, height_, black.data());
}

uint64_t SoftRaster::LayerCaptures(int layer) const {
  const Texture* t = Find(layer);
  return t != nullptr ? t->captures : 0;
}

void SoftRaster::CaptureRows(int layer, int top, int bottom) {
  if (!HasTexture(layer)) return;
  Texture& t = textures_[static_cast<size_t>(layer - 1)];
  if (t.w != width_ || t.h != height_) return;
  const size_t stride = static_cast<size_t>(width_) + 2;
  // Strips own disjoint rows; the first and last rows also fill the border row beside them.
  for (int y = top - (top == 0 ? 1 : 0); y < bottom + (bottom == height_ ? 1 : 0); ++y) {
    const uint32_t* src = pixels_.data() + static_cast<size_t>(std::clamp(y, 0, height_ - 1)) * width_;
    uint32_t* dst = t.texels.data() + static_cast<size_t>(y + 1) * stride;
    dst[0] = src[0];
    std::copy(src, src + width_, dst + 1);
    dst[width_ + 1] = src[width_ - 1];
  }
  if (top == 0) ++t.captures;  // counted once, by the strip holding the first row
}

const SoftRaster::Texture* SoftRaster::Find(int texture) const {
  if (texture <= 0 || static_cast<size_t>(texture) > textures_.size()) return nullptr;
  const Texture& t = textures_[static_cast<size_t>(texture - 1)];
  return t.live ? &t : nullptr;
}

void SoftRaster::Clear(Colour colour) { std::fill(pixels_.begin(), pixels_.end(), ToArgb(colour) | 0xff000000u); }

void SoftRaster::SetClip(const Rect* rect) { SetPassClip(immediate_, rect); }

void SoftRaster::SetSmooth(bool smooth) { immediate_.smooth = smooth; }

void SoftRaster::DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) {
  Draw(immediate_, texture, v, count, blend);
}

// The clip rectangle inside the buffer and the strip.
void SoftRaster::SetPassClip(Pass& pass, const Rect* rect) const {
  Rect r = rect != nullptr ? *rect : Rect{0, 0, width_, height_};
  r.left = std::clamp(r.left, 0, width_);
  r.right = std::clamp(r.right, r.left, width_);
  r.top = std::clamp(r.top, pass.top, pass.bottom);
  r.bottom = std::clamp(r.bottom, r.top, pass.bottom);
  pass.clip = r;
}

namespace {

// Which pixels of a span can show anything: those whose texture position
// `u + i * du` (16.16) lies in [lo, hi). Narrows [i0, i1) to them, estimated
// in floating point (`per_unit` is 1 / du) and settled exactly.
void Window(int64_t u, int64_t du, double per_unit, int64_t lo, int64_t hi, int& i0, int& i1) {
  const auto in = [&](int64_t i) {
    const int64_t at = u + i * du;
    return at >= lo && at < hi;
  };
  if (du == 0) {
    if (!in(0)) i1 = i0;
    return;
  }
  if (du == 0x10000 || du == -0x10000) {
    // One texel a pixel, the common case: exact in whole numbers.
    const int64_t from = du > 0 ? (lo - u + 0xffff) >> 16 : ((u - hi) >> 16) + 1;
    const int64_t to = du > 0 ? (hi - u + 0xffff) >> 16 : ((u - lo) >> 16) + 1;
    const int first = static_cast<int>(std::clamp<int64_t>(from, i0, i1));
    i1 = static_cast<int>(std::clamp<int64_t>(to, first, i1));
    i0 = first;
    return;
  }
  const double a = static_cast<double>(lo - u) * per_unit, b = static_cast<double>(hi - u) * per_unit;
  // Truncated, one either side to spare; the run is then trimmed to the pixels inside.
  const double first = std::clamp(std::min(a, b), static_cast<double>(i0), static_cast<double>(i1)) - 1;
  const double last = std::clamp(std::max(a, b), static_cast<double>(i0), static_cast<double>(i1)) + 2;
  int from = std::max(i0, static_cast<int>(first)), to = std::min(i1, static_cast<int>(last));
  while (from < to && !in(from)) ++from;
  while (to > from && !in(to - 1)) --to;
  i0 = from;
  i1 = to;
}

// Past any texture position: no limit.
constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 4;

// The pixels [i0, i1) of an upright sprite's row, starting at `u`, that read
// any visible texel of the row or two the fetch reads; false when none does.
// Reads past an edge clamp to it, so an edge texel leaves that side open.
bool VisiblePart(const SoftRaster::Texture::Shape& shape, const Span& sp, Fetch fetch, int64_t u, double per_unit,
                 int& i0, int& i1) {
  const auto row = [&](int64_t y) {
    // Rows outside the shape's rectangle are not read; if they were, nothing is cut.
    const int64_t k = std::clamp<int64_t>(y, 0, sp.th - 1) - shape.row0;
    return k >= 0 && k < static_cast<int64_t>(shape.first.size()) ? static_cast<size_t>(k) : SIZE_MAX;
  };
  int lo = 0, hi = 0;
  int64_t from = 0, to = 0;
  if (fetch == Fetch::RowFiltered) {
    // Texels x and x + 1 of rows y and y + 1, x and y from the position less half a texel.
    const int64_t y = (sp.v - 0x8000) >> 16;
    const size_t a = row(y), b = row(y + 1);
    if (a == SIZE_MAX || b == SIZE_MAX) return true;
    lo = std::min(shape.first[a], shape.first[b]);
    hi = std::max(shape.last[a], shape.last[b]);
    from = (int64_t{lo} - 1) * 0x10000 + 0x8000;
    to = (int64_t{hi} + 1) * 0x10000 + 0x8000;
  } else {
    const size_t a = row(sp.v >> 16);
    if (a == SIZE_MAX) return true;
    lo = shape.first[a];
    hi = shape.last[a];
    from = int64_t{lo} * 0x10000;
    to = (int64_t{hi} + 1) * 0x10000;
  }
  if (lo > hi) return false;
  Window(u, sp.du, per_unit, lo == 0 ? -kNone : from, hi == sp.tw - 1 ? kNone : to, i0, i1);
  return i0 < i1;
}

// A quad (tl, tr, br)(tl, br, bl) that is a parallelogram on screen and in
// the texture, one colour all over: its two triangles share one plane.
bool Affine(const Vertex* q) {
  const Vertex &tl = q[0], &tr = q[1], &br = q[2], &bl = q[5];
  constexpr float kSlack = 1e-3f;
  return tl.colour == tr.colour && tl.colour == br.colour && tl.colour == bl.colour &&
         std::abs(tl.x + br.x - tr.x - bl.x) <= kSlack && std::abs(tl.y + br.y - tr.y - bl.y) <= kSlack &&
         std::abs(tl.u + br.u - tr.u - bl.u) <= kSlack && std::abs(tl.v + br.v - tr.v - bl.v) <= kSlack;
}

}  // namespace

void SoftRaster::Draw(const Pass& pass, int texture, const Vertex* v, int count, BlendState blend) {
  const Texture* tex = nullptr;
  if (texture != 0) {
    tex = Find(texture);
    if (tex == nullptr) return;
  }
  // Where clear texels change nothing, their pixels are skipped.
  const bool skip = skip_clear_ && tex != nullptr && tex->shape != nullptr && SkipsClearSource(blend.mode);
  if (skip && !tex->shape->any) return;  // nothing but clear texels
  const Texture::Shape* whole = skip ? tex->shape.get() : nullptr;
  int i = 0;
  // The device hands quads over as (tl, tr, br)(tl, br, bl).
  if (count % 6 == 0) {
    for (; i + 6 <= count; i += 6) {
      const Vertex* q = v + i;
      // Pairs wholly outside this strip and clip cost nothing more: a draw
      // of many quads reaches every strip its quads together span.
      const float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y, q[4].y, q[5].y});
      const float bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y, q[4].y, q[5].y});
      const float left = std::min({q[0].x, q[1].x, q[2].x, q[3].x, q[4].x, q[5].x});
      const float right = std::max({q[0].x, q[1].x, q[2].x, q[3].x, q[4].x, q[5].x});
      if (bottom <= static_cast<float>(pass.clip.top) || top >= static_cast<float>(pass.clip.bottom) ||
          right <= static_cast<float>(pass.clip.left) || left >= static_cast<float>(pass.clip.right))
        continue;
      const bool quad = Same(q[0], q[3]) && Same(q[2], q[4]);
      const Texture::Shape* shape = skip && quad ? QuadShape(pass, texture, *tex, q) : whole;
      if (shape != nullptr && !shape->any) continue;
      if (quad && DrawUpright(pass, tex, q, blend, shape)) continue;
      if (quad && Affine(q)) {
        const Vertex corners[4] = {q[0], q[1], q[2], q[5]};
        DrawConvex(pass, tex, corners, 4, blend, shape);
        continue;
      }
      DrawConvex(pass, tex, q, 3, blend, whole);
      DrawConvex(pass, tex, q + 3, 3, blend, whole);
    }
  }
  for (; i + 3 <= count; i += 3) DrawConvex(pass, tex, v + i, 3, blend, whole);
}

// The visible shape of the part of a texture a quad reads: the texels under
// its corners and one more all round, which filtering reaches. Small parts,
// such as frames of a sprite sheet, are worked out once per thread and kept.
const SoftRaster::Texture::Shape* SoftRaster::QuadShape(const Pass& pass, int texture, const Texture& tex,
                                                        const Vertex* q) const {
  const Texture::Shape* whole = tex.shape.get();
  float u0 = q[0].u, u1 = q[0].u, v0 = q[0].v, v1 = q[0].v;
  for (int k : {1, 2, 5}) {
    u0 = std::min(u0, q[k].u);
    u1 = std::max(u1, q[k].u);
    v0 = std::min(v0, q[k].v);
    v1 = std::max(v1, q[k].v);
  }
  if (!(u0 >= 0 && v0 >= 0 && u1 <= static_cast<float>(tex.w) && v1 <= static_cast<float>(tex.h))) return whole;
  const int x0 = std::max(0, static_cast<int>(u0) - 1), y0 = std::max(0, static_cast<int>(v0) - 1);
  const int x1 = std::min(tex.w, static_cast<int>(std::ceil(u1)) + 1);
  const int y1 = std::min(tex.h, static_cast<int>(std::ceil(v1)) + 1);
  constexpr int64_t kMaxTexels = 256 * 256;  // past this the whole texture's shape does
  if ((x0 == 0 && y0 == 0 && x1 == tex.w && y1 == tex.h) || int64_t{x1 - x0} * (y1 - y0) > kMaxTexels) return whole;
  ShapeCache& cache = *pass.shapes;
  const ShapeKey key{texture, x0, y0, x1, y1};
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, MakeShape(tex, x0, y0, x1, y1)).first;
  return &found->second;
}

// Upright quads whose texture runs with the axes and whose colour changes at
// most from top to bottom: most sprites, every glyph and filled rectangle.
bool SoftRaster::DrawUpright(const Pass& pass, const Texture* tex, const Vertex* q, BlendState blend,
                             const Texture::Shape* shape) {
  Vertex tl = q[0], tr = q[1], br = q[2], bl = q[5];
  if (tl.y != tr.y || bl.y != br.y || tl.x != bl.x || tr.x != br.x) return false;
  if (tl.colour != tr.colour || bl.colour != br.colour) return false;
  if (tex != nullptr && (tl.v != tr.v || bl.v != br.v || tl.u != bl.u || tr.u != br.u)) return false;
  if (!Finite(tl) || !Finite(br)) return true;  // nothing sensible to draw
  // Quads given right to left or bottom to top cover the same pixels.
  float x0 = tl.x, x1 = tr.x, u0 = tl.u, u1 = tr.u;
  float y0 = tl.y, y1 = bl.y, v0 = tl.v, v1 = bl.v;
  Colour top = tl.colour, bottom = bl.colour;
  if (x1 < x0) {
    std::swap(x0, x1);
    std::swap(u0, u1);
  }
  if (y1 < y0) {
    std::swap(y0, y1);
    std::swap(v0, v1);
    std::swap(top, bottom);
  }
  const int px0 = std::max(PixelFrom(x0), pass.clip.left), px1 = std::min(PixelFrom(x1), pass.clip.right);
  const int py0 = std::max(PixelFrom(y0), pass.clip.top), py1 = std::min(PixelFrom(y1), pass.clip.bottom);
  if (px0 >= px1 || py0 >= py1) return true;
  const uint32_t top_argb = ToArgb(top), bottom_argb = ToArgb(bottom);
  if (top == bottom && SkipsClearSource(blend.mode) && (top_argb >> 24) == 0) return true;

  Span sp = EmptySpan();
  sp.n = px1 - px0;
  const double du = (static_cast<double>(u1) - u0) / (static_cast<double>(x1) - x0);
  const double dv = (static_cast<double>(v1) - v0) / (static_cast<double>(y1) - y0);
  Fetch fetch = Fetch::None;
  if (tex != nullptr) {
    sp.tex = tex->origin();
    sp.stride = tex->w + 2;
    sp.tw = tex->w;
    sp.th = tex->h;
    sp.u = ToFixed(u0 + (px0 + 0.5 - x0) * du);
    sp.du = ToFixed(du);
    // Drawn one texel to a pixel, a sprite stays crisp: off the pixel grid it
    // is placed on the nearest pixel rather than smeared over two.
    const bool unscaled = std::abs(sp.du) == 0x10000 && std::abs(ToFixed(dv)) == 0x10000;
    fetch = pass.smooth && !unscaled ? Fetch::RowFiltered : Fetch::Row;
    if (fetch == Fetch::RowFiltered) {
      // One blended row per thread, as wide as the widest texture drawn so far.
      thread_local std::vector<uint32_t> filtered;
      const size_t room = static_cast<size_t>(tex->w) + raster::kFilteredSlack;
      if (filtered.size() < room) filtered.resize(room);
      sp.filtered = filtered.data();
    }
  }
  const bool gradient = top != bottom;
  const SpanFn run = PickSpan(blend.mode, fetch, gradient ? Shade::Flat : ShadeFor(top_argb));
  if (run == nullptr) return true;
  sp.flat = top_argb;
  const int64_t u_start = sp.u;
  const double per_unit = sp.du != 0 ? 1.0 / static_cast<double>(sp.du) : 0.0;
  const int n = sp.n;
  int row0 = py0, row1 = py1;
  if (shape != nullptr && dv != 0) {
    // Rows reading only clear texel rows, give or take one; each row is checked exactly below.
    const double vlo = shape->y0 == 0 ? -kFar : shape->y0 - kReachBefore - kSpare;
    const double vhi = shape->y1 == tex->h - 1 ? kFar : shape->y1 + kReachAfter + kSpare;
    double ya = y0 + (vlo - v0) / dv, yb = y0 + (vhi - v0) / dv;
    if (ya > yb) std::swap(ya, yb);
    row0 = std::max(py0, PixelFrom(ya) - 1);
    row1 = std::min(py1, PixelFrom(yb) + 1);
  }
  int64_t last_read = std::numeric_limits<int64_t>::min();
  int last_i0 = 0, last_i1 = n;
  bool last_visible = true;
  for (int y = row0; y < row1; ++y) {
    const double yc = y + 0.5;
    int i0 = 0, i1 = n;
    if (tex != nullptr) {
      const double vc = v0 + (yc - y0) * dv;
      sp.v = ToFixed(vc);
      sp.row = sp.tex + ClampIndex(sp.v, sp.th) * sp.stride;
      if (shape != nullptr) {
        // Rows reading the same texel rows keep the same visible part: magnified
        // sprites look it up once for every two or three rows.
        const int64_t read = fetch == Fetch::RowFiltered ? (sp.v - 0x8000) >> 16 : sp.v >> 16;
        if (read != last_read) {
          last_read = read;
          last_i0 = 0;
          last_i1 = n;
          last_visible = VisiblePart(*shape, sp, fetch, u_start, per_unit, last_i0, last_i1);
        }
        if (!last_visible) continue;
        i0 = last_i0;
        i1 = last_i1;
      }
    }
    if (gradient) {
      const double t = std::clamp((yc - y0) / (static_cast<double>(y1) - y0), 0.0, 1.0);
      uint32_t c = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const double a = (top_argb >> shift) & 255, b = (bottom_argb >> shift) & 255;
        c |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
      }
      sp.flat = c;
    }
    sp.dst = pixels_.data() + static_cast<size_t>(y) * width_ + px0 + i0;
    sp.u = u_start + i0 * sp.du;
    sp.n = i1 - i0;
    run(sp);
  }
  return true;
}

// A triangle, or a parallelogram whose texture and colour run evenly across
// it (corners in order round it): attributes come from the plane through the
// first, second and last corners. A quad in one pass visits each row once
// instead of once per triangle.
void SoftRaster::DrawConvex(const Pass& pass, const Texture* tex, const Vertex* poly, int n, BlendState blend,
                            const Texture::Shape* shape) {
  for (int i = 0; i < n; ++i)
    if (!Finite(poly[i])) return;
  const Vertex& a = poly[0];
  const Vertex& b = poly[1];
  const Vertex& c = poly[n - 1];
  const double e1x = static_cast<double>(b.x) - a.x, e1y = static_cast<double>(b.y) - a.y;
  const double e2x = static_cast<double>(c.x) - a.x, e2y = static_cast<double>(c.y) - a.y;
  const double area = e1x * e2y - e2x * e1y;
  if (std::abs(area) < 1e-9) return;
  // Gradients of an attribute across the screen from its values at a, b, c.
  const double per_area = 1.0 / area;
  auto dx = [&](double fa, double fb, double fc) { return ((fb - fa) * e2y - (fc - fa) * e1y) * per_area; };
  auto dy = [&](double fa, double fb, double fc) { return ((fc - fa) * e1x - (fb - fa) * e2x) * per_area; };

  float top = poly[0].y, bottom = poly[0].y;
  for (int i = 1; i < n; ++i) {
    top = std::min(top, poly[i].y);
    bottom = std::max(bottom, poly[i].y);
  }
  const int py0 = std::max(PixelFrom(top), pass.clip.top), py1 = std::min(PixelFrom(bottom), pass.clip.bottom);
  if (py0 >= py1) return;

  const uint32_t ca = ToArgb(a.colour), cb = ToArgb(b.colour), cc = ToArgb(c.colour);
  bool flat = true;
  for (int i = 1; i < n; ++i) flat = flat && poly[i].colour == a.colour;
  if (flat && SkipsClearSource(blend.mode) && (ca >> 24) == 0) return;
  Fetch fetch = Fetch::None;
  Span sp = EmptySpan();
  double du = 0, dvx = 0, udy = 0, vdy = 0;
  if (tex != nullptr) {
    sp.tex = tex->origin();
    sp.stride = tex->w + 2;
    sp.tw = tex->w;
    sp.th = tex->h;
    du = dx(a.u, b.u, c.u);
    dvx = dx(a.v, b.v, c.v);
    udy = dy(a.u, b.u, c.u);
    vdy = dy(a.v, b.v, c.v);
    sp.du = ToFixed(du);
    sp.dv = ToFixed(dvx);
    fetch = pass.smooth ? Fetch::Bilinear : Fetch::Nearest;
  }
  std::array<double, 4> cdx{}, cdy{}, c0{};
  std::array<size_t, 4> changing{};  // the channels that differ between corners
  size_t changing_count = 0;
  if (!flat) {
    for (int k = 0; k < 4; ++k) {
      const int shift = 24 - 8 * k;  // a, r, g, b
      const double fa = (ca >> shift) & 255, fb = (cb >> shift) & 255, fc = (cc >> shift) & 255;
      c0[static_cast<size_t>(k)] = fa;
      cdx[static_cast<size_t>(k)] = dx(fa, fb, fc);
      cdy[static_cast<size_t>(k)] = dy(fa, fb, fc);
      sp.dc[k] = ToFixed(cdx[static_cast<size_t>(k)]);
      sp.c[k] = ToFixed(fa);
      if (fa != fb || fa != fc) changing[changing_count++] = static_cast<size_t>(k);
    }
  }
  const SpanFn run = PickSpan(blend.mode, fetch, flat ? ShadeFor(ca) : Shade::Gouraud);
  if (run == nullptr) return;
  sp.flat = ca;

  // Lines on screen beyond which only clear texels are read: the bounds of
  // the visible texels, straight and diagonal, widened by what filtering
  // reaches. Each is x >= or <= at + slope * y, or a whole row in or out.
  struct Cut {
    enum Kind : uint8_t { kLeft, kRight, kRows } kind;
    double at, slope;
  };
  std::array<Cut, 8> cuts{};
  int cut_count = 0;
  bool in_texture = shape != nullptr;
  for (int i = 0; i < n && in_texture; ++i)
    in_texture = poly[i].u >= 0 && poly[i].u <= tex->w && poly[i].v >= 0 && poly[i].v <= tex->h;
  if (in_texture) {
    // Inside the texture a read clamped to its edge reads the edge texel
    // anyway. Each bound: alpha * u + beta * v >= limit, from the reach of
    // filtering along u and v (summed for the diagonals), with a little to spare.
    const Texture::Shape& sh = *shape;
    constexpr double kLo = kReachBefore + kSpare, kHi = kReachAfter + kSpare;
    constexpr double kSumLo = 2 * kReachBefore + kSpare, kSumHi = 2 * kReachAfter + kSpare;
    constexpr double kDiff = kReachBefore + kReachAfter + kSpare;
    const struct {
      double alpha, beta, limit;
    } bounds[8] = {{1, 0, sh.x0 - kLo},       {-1, 0, -(sh.x1 + kHi)},     {0, 1, sh.y0 - kLo},
                   {0, -1, -(sh.y1 + kHi)},   {1, 1, sh.sum0 - kSumLo},    {-1, -1, -(sh.sum1 + kSumHi)},
                   {1, -1, sh.diff0 - kDiff}, {-1, 1, -(sh.diff1 + kDiff)}};
    // u = u0 + du * x + udy * y on screen, v likewise.
    const double u0 = a.u - du * a.x - udy * a.y, v0 = a.v - dvx * a.x - vdy * a.y;
    for (const auto& bound : bounds) {
      // A bound every corner keeps cuts nothing.
      bool binds = false;
      for (int i = 0; i < n && !binds; ++i) binds = bound.alpha * poly[i].u + bound.beta * poly[i].v < bound.limit;
      if (!binds) continue;
      const double ax = bound.alpha * du + bound.beta * dvx, by = bound.alpha * udy + bound.beta * vdy;
      const double k = bound.alpha * u0 + bound.beta * v0 - bound.limit;  // ax * x + by * y + k >= 0
      if (ax == 0)
        cuts[static_cast<size_t>(cut_count++)] = {Cut::kRows, k, by};
      else
        cuts[static_cast<size_t>(cut_count++)] = {ax > 0 ? Cut::kLeft : Cut::kRight, -k / ax, -by / ax};
    }
  }

  // The sides, each from its upper end; flat ones cover no row centre.
  struct Side {
    Edge edge;
    double y0, y1;
  };
  std::array<Side, 4> sides{{{Edge(a, a), 0, 0}, {Edge(a, a), 0, 0}, {Edge(a, a), 0, 0}, {Edge(a, a), 0, 0}}};
  int side_count = 0;
  for (int i = 0; i < n; ++i) {
    const Vertex* p = &poly[i];
    const Vertex* q = &poly[(i + 1) % n];
    if (p->y == q->y) continue;
    if (q->y < p->y) std::swap(p, q);
    sides[static_cast<size_t>(side_count++)] = {Edge(*p, *q), p->y, q->y};
  }
  for (int y = py0; y < py1; ++y) {
    const double yc = y + 0.5;
    double left = 0, right = 0;
    int crossed = 0;
    for (int i = 0; i < side_count; ++i) {
      const Side& side = sides[static_cast<size_t>(i)];
      if (yc < side.y0 || yc >= side.y1) continue;
      const double x = side.edge.At(yc);
      left = crossed == 0 ? x : std::min(left, x);
      right = crossed == 0 ? x : std::max(right, x);
      ++crossed;
    }
    if (crossed < 2) continue;
    const int edge = std::max(PixelFrom(left), pass.clip.left);
    int px0 = edge;
    int px1 = std::min(PixelFrom(right), pass.clip.right);
    if (cut_count > 0) {
      double from = -kFar, to = kFar;
      for (int i = 0; i < cut_count; ++i) {
        const Cut& cut = cuts[static_cast<size_t>(i)];
        const double at = cut.at + cut.slope * yc;
        if (cut.kind == Cut::kLeft)
          from = std::max(from, at);
        else if (cut.kind == Cut::kRight)
          to = std::min(to, at);
        else if (at < 0)
          to = -kFar;
      }
      px0 = std::max(px0, PixelFrom(from));
      px1 = std::min(px1, PixelFrom(to));
    }
    if (px0 >= px1) continue;
    // Worked out at the side and stepped in, so a cut span reads exactly
    // what the whole one would.
    const double ox = edge + 0.5 - a.x, oy = yc - a.y;
    const int64_t skipped = px0 - edge;
    sp.dst = pixels_.data() + static_cast<size_t>(y) * width_ + px0;
    sp.n = px1 - px0;
    if (tex != nullptr) {
      sp.u = ToFixed(a.u + du * ox + udy * oy) + skipped * sp.du;
      sp.v = ToFixed(a.v + dvx * ox + vdy * oy) + skipped * sp.dv;
    }
    if (!flat)
      for (size_t i = 0; i < changing_count; ++i) {
        const size_t k = changing[i];
        sp.c[k] = ToFixed(c0[k] + cdx[k] * ox + cdy[k] * oy) + skipped * sp.dc[k];
      }
    run(sp);
  }
}
