#include "engine/soft_raster.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "engine/soft_raster_spans.h"

using raster::Fetch;
using raster::Shade;
using raster::Span;
using raster::SpanFn;

namespace {

constexpr int kMaxTextureSide = 16384;
constexpr int kMaxBands = 4;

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

Shade ShadeFor(uint32_t argb) { return argb == 0xffffffffu ? Shade::White : Shade::Flat; }

// Modes where a source of alpha 0 leaves the buffer untouched.
bool SkipsClearSource(BlendMode m) {
  return m == BlendMode::Alpha || m == BlendMode::AddAlpha || m == BlendMode::DarkenAlpha;
}

int ClampIndex(int64_t fixed, int size) { return static_cast<int>(std::clamp<int64_t>(fixed >> 16, 0, size - 1)); }

// Positions far outside the buffer only cost clipping; this keeps the
// fixed-point conversions defined for absurd input.
constexpr double kFar = 1.0e7;
// Rounded by hand: without SSE4.1 the library's rounding is a function call,
// and these run several times per row.
inline int64_t ToFixed(double value) {
  if (std::isnan(value)) return 0;  // absurd input only (infinities cancelling)
  const double f = std::clamp(value, -kFar, kFar) * 65536.0;
  return static_cast<int64_t>(f >= 0 ? f + 0.5 : f - 0.5);
}

bool Finite(const Vertex& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

// First pixel whose centre lies at or right of (or below) an edge at `x`.
inline int PixelFrom(double x) {
  if (std::isnan(x)) return 0;
  const double e = std::clamp(x, -kFar, kFar) - 0.5;
  const int i = static_cast<int>(e);  // toward zero; one more when that fell short
  return i < e ? i + 1 : i;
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
      : x0(p.x), y0(p.y), slope(q.y != p.y ? (static_cast<double>(q.x) - p.x) / (static_cast<double>(q.y) - p.y) : 0.0) {}
  double At(double yc) const { return x0 + (yc - y0) * slope; }
};

Span EmptySpan() {
  Span sp{};
  sp.flat = 0xffffffffu;
  return sp;
}

}  // namespace

// Helper threads for the lower bands; the calling thread draws the top one.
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
  std::vector<int> bounds;        // band i covers rows [bounds[i], bounds[i + 1])
  std::vector<int64_t> busy_ns;   // what each band took last frame

  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    start.notify_all();
    for (std::thread& t : threads) t.join();
  }

  // Moves band edges towards the slower band so both finish together next
  // frame; the picture is the same wherever the edges are.
  void Rebalance(int height) {
    constexpr int kStep = 4, kMinRows = 16;
    for (size_t i = 0; i + 1 < busy_ns.size(); ++i) {
      int& edge = bounds[i + 1];
      if (busy_ns[i] * 10 > busy_ns[i + 1] * 11)
        edge -= kStep;
      else if (busy_ns[i + 1] * 10 > busy_ns[i] * 11)
        edge += kStep;
      edge = std::clamp(edge, bounds[i] + kMinRows, bounds[i + 2] - kMinRows);
    }
    bounds.front() = 0;
    bounds.back() = height;
  }
};

SoftRaster::SoftRaster(int width, int height, int threads)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, 0xff000000u) {
  immediate_ = {0, height_, {0, 0, width_, height_}, true};
  int bands = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
  bands = std::clamp(bands, 1, std::min(kMaxBands, std::max(1, height_ / 32)));
  if (bands <= 1) return;
  workers_ = std::make_unique<Workers>();
  Workers& w = *workers_;
  for (int i = 0; i <= bands; ++i) w.bounds.push_back(height_ * i / bands);
  w.busy_ns.assign(static_cast<size_t>(bands), 0);
  for (int i = 1; i < bands; ++i) {
    w.threads.emplace_back([this, i] {
      Workers& ws = *workers_;
      uint64_t seen = 0;
      for (;;) {
        std::unique_lock<std::mutex> lock(ws.mutex);
        ws.start.wait(lock, [&] { return ws.quit || ws.generation != seen; });
        if (ws.quit) return;
        seen = ws.generation;
        const int top = ws.bounds[static_cast<size_t>(i)], bottom = ws.bounds[static_cast<size_t>(i) + 1];
        lock.unlock();
        const auto t0 = std::chrono::steady_clock::now();
        RenderBand(ws.ops, ws.count, ws.vertices, top, bottom);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0);
        lock.lock();
        ws.busy_ns[static_cast<size_t>(i)] = ns.count();
        if (--ws.pending == 0) ws.done.notify_one();
      }
    });
  }
}

SoftRaster::~SoftRaster() = default;

int SoftRaster::bands() const { return workers_ ? static_cast<int>(workers_->busy_ns.size()) : 1; }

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
    RenderBand(ops, count, vertices, 0, height_);
    return;
  }
  Workers& w = *workers_;
  int top = 0, bottom = 0;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.ops = ops;
    w.count = count;
    w.vertices = vertices;
    w.pending = static_cast<int>(w.threads.size());
    ++w.generation;
    top = w.bounds[0];
    bottom = w.bounds[1];
  }
  w.start.notify_all();
  const auto t0 = std::chrono::steady_clock::now();
  RenderBand(ops, count, vertices, top, bottom);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - t0);
  std::unique_lock<std::mutex> lock(w.mutex);
  w.done.wait(lock, [&] { return w.pending == 0; });
  w.busy_ns[0] = ns.count();
  w.Rebalance(height_);
}

void SoftRaster::RenderBand(const RasterOp* ops, size_t count, const Vertex* vertices, int top, int bottom) {
  Pass pass{top, bottom, {0, top, width_, bottom}, true};
  for (size_t i = 0; i < count; ++i) {
    const RasterOp& op = ops[i];
    switch (op.kind) {
      case RasterOp::kClear:
        std::fill(pixels_.begin() + static_cast<ptrdiff_t>(top) * width_,
                  pixels_.begin() + static_cast<ptrdiff_t>(bottom) * width_, ToArgb(op.colour) | 0xff000000u);
        break;
      case RasterOp::kClip: SetPassClip(pass, op.clip_on ? &op.clip : nullptr); break;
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
  BuildCoverage(t, argb);
  // Handles are never reused: a recorded frame may still name a freed one.
  textures_.push_back(std::move(t));
  return static_cast<int>(textures_.size());
}

void SoftRaster::BuildCoverage(Texture& t, const uint32_t* argb) {
  t.coverage.clear();
  const size_t n = static_cast<size_t>(t.w) * t.h;
  if (argb != nullptr && std::none_of(argb, argb + n, [](uint32_t p) { return (p >> 24) == 0; })) return;
  t.blocks_w = (t.w + 3) / 4;
  t.blocks_h = (t.h + 3) / 4;
  const size_t cw = static_cast<size_t>(t.blocks_w) + 1;
  t.coverage.assign(cw * (static_cast<size_t>(t.blocks_h) + 1), 0);
  if (argb == nullptr) return;
  std::vector<uint8_t> used(static_cast<size_t>(t.blocks_w) * t.blocks_h, 0);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x)
      if ((argb[static_cast<size_t>(y) * t.w + x] >> 24) != 0) used[static_cast<size_t>(y / 4) * t.blocks_w + x / 4] = 1;
  for (int by = 0; by < t.blocks_h; ++by)
    for (int bx = 0; bx < t.blocks_w; ++bx)
      t.coverage[(by + 1) * cw + bx + 1] = used[static_cast<size_t>(by) * t.blocks_w + bx] + t.coverage[by * cw + bx + 1] +
                                           t.coverage[(by + 1) * cw + bx] - t.coverage[by * cw + bx];
}

void SoftRaster::DestroyTexture(int texture) {
  if (!HasTexture(texture)) return;
  textures_[static_cast<size_t>(texture - 1)] = Texture{};
}

bool SoftRaster::HasTexture(int texture) const { return Find(texture) != nullptr; }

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

// The clip rectangle inside the buffer and the band.
void SoftRaster::SetPassClip(Pass& pass, const Rect* rect) const {
  Rect r = rect != nullptr ? *rect : Rect{0, 0, width_, height_};
  r.left = std::clamp(r.left, 0, width_);
  r.right = std::clamp(r.right, r.left, width_);
  r.top = std::clamp(r.top, pass.top, pass.bottom);
  r.bottom = std::clamp(r.bottom, r.top, pass.bottom);
  pass.clip = r;
}

namespace {

// Blocks in [x0, x1) x [y0, y1) holding anything visible.
uint32_t Covered(const SoftRaster::Texture& t, int x0, int y0, int x1, int y1) {
  const size_t cw = static_cast<size_t>(t.blocks_w) + 1;
  const auto at = [&](int x, int y) { return t.coverage[static_cast<size_t>(y) * cw + static_cast<size_t>(x)]; };
  return at(x1, y1) - at(x1, y0) - at(x0, y1) + at(x0, y0);
}

// The smallest k in [lo, hi) with covered(k) true, for a test that turns
// true once and stays so; hi when it never does.
template <typename Test>
int FirstTrue(int lo, int hi, Test covered) {
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (covered(mid))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Narrows a texel rectangle (u0 < u1, v0 < v1) to the part holding anything
// visible, plus the texel bilinear filtering reaches beyond it. False when
// the rectangle is all clear.
bool VisibleRect(const SoftRaster::Texture& t, double& u0, double& v0, double& u1, double& v1) {
  if (t.coverage.empty()) return true;
  // Texel numbers clamped to the picture before they become integers.
  const auto texel = [](double x, int size) { return static_cast<int>(std::clamp(x, 0.0, static_cast<double>(size))); };
  const int bx0 = texel(std::floor(u0), t.w) / 4, by0 = texel(std::floor(v0), t.h) / 4;
  const int bx1 = std::max(bx0, (texel(std::ceil(u1), t.w) + 3) / 4);
  const int by1 = std::max(by0, (texel(std::ceil(v1), t.h) + 3) / 4);
  if (Covered(t, bx0, by0, bx1, by1) == 0) return false;
  const int left = FirstTrue(bx0, bx1, [&](int c) { return Covered(t, bx0, by0, c + 1, by1) != 0; });
  const int right = bx1 - FirstTrue(0, bx1 - bx0, [&](int k) { return Covered(t, bx1 - k - 1, by0, bx1, by1) != 0; });
  const int top = FirstTrue(by0, by1, [&](int r) { return Covered(t, left, by0, right, r + 1) != 0; });
  const int bottom = by1 - FirstTrue(0, by1 - by0, [&](int k) { return Covered(t, left, by1 - k - 1, right, by1) != 0; });
  u0 = std::max(u0, left * 4.0 - 1.0);
  u1 = std::min(u1, right * 4.0 + 1.0);
  v0 = std::max(v0, top * 4.0 - 1.0);
  v1 = std::min(v1, bottom * 4.0 + 1.0);
  return u0 < u1 && v0 < v1;
}

float Along(float a, float b, double s) {
  if (s == 0.0) return a;
  if (s == 1.0) return b;
  return static_cast<float>(a + (static_cast<double>(b) - a) * s);
}

// Sprites are mostly clear margin round a small picture. Where clear texels
// change nothing (the alpha modes), a quad whose texture runs with its sides
// is cut down to its visible middle before any pixel is touched. Writes the
// cut quad to `out` and returns it, `q` when nothing changes, nullptr when
// nothing is visible.
const Vertex* TrimQuad(const SoftRaster::Texture& t, const Vertex* q, BlendState blend, Vertex out[6]) {
  if (t.coverage.empty()) return q;
  if (!SkipsClearSource(blend.mode)) return q;
  const Vertex &tl = q[0], &tr = q[1], &br = q[2], &bl = q[5];
  if (!Finite(tl) || !Finite(tr) || !Finite(br) || !Finite(bl)) return q;
  if (tl.v != tr.v || bl.v != br.v || tl.u != bl.u || tr.u != br.u) return q;
  if (tl.colour != tr.colour || tl.colour != br.colour || tl.colour != bl.colour) return q;
  // Only a parallelogram maps its texture the same through both triangles.
  if (std::abs(tl.x + br.x - tr.x - bl.x) > 1e-3f || std::abs(tl.y + br.y - tr.y - bl.y) > 1e-3f) return q;
  if (tl.u == tr.u || tl.v == bl.v) return q;
  double u0 = std::min(tl.u, tr.u), u1 = std::max(tl.u, tr.u);
  double v0 = std::min(tl.v, bl.v), v1 = std::max(tl.v, bl.v);
  if (!VisibleRect(t, u0, v0, u1, v1)) return nullptr;
  if (u0 == std::min(tl.u, tr.u) && u1 == std::max(tl.u, tr.u) && v0 == std::min(tl.v, bl.v) &&
      v1 == std::max(tl.v, bl.v))
    return q;
  // Fractions along the top edge (s) and the left edge (t) where the cut lies.
  const double du = static_cast<double>(tr.u) - tl.u, dv = static_cast<double>(bl.v) - tl.v;
  const bool mirrored = du < 0, flipped = dv < 0;
  const double s0 = ((mirrored ? u1 : u0) - tl.u) / du, s1 = ((mirrored ? u0 : u1) - tl.u) / du;
  const double t0 = ((flipped ? v1 : v0) - tl.v) / dv, t1 = ((flipped ? v0 : v1) - tl.v) / dv;
  auto corner = [&](double s, double tt) {
    Vertex v = tl;
    v.x = Along(Along(tl.x, tr.x, s), Along(bl.x, br.x, s), tt);
    v.y = Along(Along(tl.y, tr.y, s), Along(bl.y, br.y, s), tt);
    v.u = Along(tl.u, tr.u, s);
    v.v = Along(tl.v, bl.v, tt);
    return v;
  };
  const Vertex ntl = corner(s0, t0), ntr = corner(s1, t0), nbr = corner(s1, t1), nbl = corner(s0, t1);
  out[0] = ntl;
  out[1] = ntr;
  out[2] = nbr;
  out[3] = ntl;
  out[4] = nbr;
  out[5] = nbl;
  return out;
}

}  // namespace

namespace {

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
  int i = 0;
  // The device hands quads over as (tl, tr, br)(tl, br, bl).
  if (count % 6 == 0) {
    for (; i + 6 <= count; i += 6) {
      const Vertex* q = v + i;
      // Pairs wholly outside this band and clip cost nothing more: each band
      // sees every draw of the frame.
      const float top = std::min({q[0].y, q[1].y, q[2].y, q[3].y, q[4].y, q[5].y});
      const float bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y, q[4].y, q[5].y});
      const float left = std::min({q[0].x, q[1].x, q[2].x, q[3].x, q[4].x, q[5].x});
      const float right = std::max({q[0].x, q[1].x, q[2].x, q[3].x, q[4].x, q[5].x});
      if (bottom <= static_cast<float>(pass.clip.top) || top >= static_cast<float>(pass.clip.bottom) ||
          right <= static_cast<float>(pass.clip.left) || left >= static_cast<float>(pass.clip.right))
        continue;
      const bool quad = Same(q[0], q[3]) && Same(q[2], q[4]);
      Vertex trimmed[6];
      if (quad && tex != nullptr) {
        q = TrimQuad(*tex, q, blend, trimmed);
        if (q == nullptr) continue;
      }
      if (quad && DrawUpright(pass, tex, q, blend)) continue;
      if (quad && Affine(q)) {
        const Vertex corners[4] = {q[0], q[1], q[2], q[5]};
        DrawConvex(pass, tex, corners, 4, blend);
        continue;
      }
      DrawTriangle(pass, tex, q[0], q[1], q[2], blend);
      DrawTriangle(pass, tex, q[3], q[4], q[5], blend);
    }
  }
  for (; i + 3 <= count; i += 3) DrawTriangle(pass, tex, v[i], v[i + 1], v[i + 2], blend);
}

// Upright quads whose texture runs with the axes and whose colour changes at
// most from top to bottom: most sprites, every glyph and filled rectangle.
bool SoftRaster::DrawUpright(const Pass& pass, const Texture* tex, const Vertex* q, BlendState blend) {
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
  for (int y = py0; y < py1; ++y) {
    const double yc = y + 0.5;
    if (gradient) {
      const double t = std::clamp((yc - y0) / (static_cast<double>(y1) - y0), 0.0, 1.0);
      uint32_t c = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const double a = (top_argb >> shift) & 255, b = (bottom_argb >> shift) & 255;
        c |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
      }
      sp.flat = c;
    }
    sp.dst = pixels_.data() + static_cast<size_t>(y) * width_ + px0;
    if (tex != nullptr) {
      const double vc = v0 + (yc - y0) * dv;
      sp.v = ToFixed(vc);
      sp.row = sp.tex + ClampIndex(sp.v, sp.th) * sp.stride;
    }
    run(sp);
  }
  return true;
}

void SoftRaster::DrawTriangle(const Pass& pass, const Texture* tex, const Vertex& a, const Vertex& b,
                              const Vertex& c, BlendState blend) {
  const Vertex poly[3] = {a, b, c};
  DrawConvex(pass, tex, poly, 3, blend);
}

// A triangle, or a parallelogram whose texture and colour run evenly across
// it (corners in order round it): attributes come from the plane through the
// first, second and last corners. A quad in one pass visits each row once
// instead of once per triangle.
void SoftRaster::DrawConvex(const Pass& pass, const Texture* tex, const Vertex* poly, int n, BlendState blend) {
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
  auto dx = [&](double fa, double fb, double fc) { return ((fb - fa) * e2y - (fc - fa) * e1y) / area; };
  auto dy = [&](double fa, double fb, double fc) { return ((fc - fa) * e1x - (fb - fa) * e2x) / area; };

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
  if (!flat) {
    for (int k = 0; k < 4; ++k) {
      const int shift = 24 - 8 * k;  // a, r, g, b
      const double fa = (ca >> shift) & 255, fb = (cb >> shift) & 255, fc = (cc >> shift) & 255;
      c0[static_cast<size_t>(k)] = fa;
      cdx[static_cast<size_t>(k)] = dx(fa, fb, fc);
      cdy[static_cast<size_t>(k)] = dy(fa, fb, fc);
      sp.dc[k] = ToFixed(cdx[static_cast<size_t>(k)]);
    }
  }
  const SpanFn run = PickSpan(blend.mode, fetch, flat ? ShadeFor(ca) : Shade::Gouraud);
  if (run == nullptr) return;
  sp.flat = ca;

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
    const int px0 = std::max(PixelFrom(left), pass.clip.left);
    const int px1 = std::min(PixelFrom(right), pass.clip.right);
    if (px0 >= px1) continue;
    const double ox = px0 + 0.5 - a.x, oy = yc - a.y;
    sp.dst = pixels_.data() + static_cast<size_t>(y) * width_ + px0;
    sp.n = px1 - px0;
    if (tex != nullptr) {
      sp.u = ToFixed(a.u + du * ox + udy * oy);
      sp.v = ToFixed(a.v + dvx * ox + vdy * oy);
    }
    if (!flat)
      for (size_t k = 0; k < 4; ++k) sp.c[k] = ToFixed(c0[k] + cdx[k] * ox + cdy[k] * oy);
    run(sp);
  }
}
