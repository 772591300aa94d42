/*
 * Stores a frame's steps and vertices in two lists and compares their hash with that of the last
 * frame drawn. NeedsDrawing must run before Forget empties the lists.
 */
#include "engine/raster/recorded_frame.h"

#include <cstring>

void RecordedFrame::Clear(Colour colour) {
  ops_.push_back({RasterOp::kClear, 0, {}, colour, {}, false, 0, 0, smooth_});
}

void RecordedFrame::SetClip(const Rect* rect) {
  // clip_on keeps a null rect, meaning no clip, apart from a real but empty rectangle.
  ops_.push_back({RasterOp::kClip, 0, {}, 0, rect != nullptr ? *rect : Rect{}, rect != nullptr, 0, 0, smooth_});
}

void RecordedFrame::DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) {
  if (count <= 0) return;
  // The step is recorded before the vertices are appended, so vertices_.size() is its first index:
  // after 6 vertices, a draw of 3 gets first 6. An index stays valid when the vector reallocates.
  ops_.push_back(
      {RasterOp::kDraw, texture, blend, 0, {}, false, vertices_.size(), static_cast<size_t>(count), smooth_});
  vertices_.insert(vertices_.end(), v, v + count);
}

void RecordedFrame::Capture(int layer) {
  ops_.push_back({RasterOp::kCapture, layer, {}, 0, {}, false, 0, 0, smooth_});
  textures_changed_ = true;
}

// The counter only advances when hash and textures both match. After a draw, 29 equal frames are
// skipped and the 30th is drawn.
bool RecordedFrame::NeedsDrawing() {
  const uint64_t hash = Hash();
  // Redraw now and then anyway, in case the window system lost the picture.
  same_frame_ = hash == last_hash_ && !textures_changed_ && ++unchanged_frames_ < 30;
  if (same_frame_) return false;
  unchanged_frames_ = 0;
  last_hash_ = hash;
  textures_changed_ = false;
  return true;
}

// Eight bytes a step: a busy frame records a few hundred kilobytes of vertices.
uint64_t RecordedFrame::Hash() const {
  uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      h = (h ^ w) * 0x100000001b3ULL;
      // Multiplication carries changes only towards higher bits; this folds them back down.
      h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
  };
  for (const RasterOp& c : ops_) {
    // Copied field by field, because padding bytes in RasterOp could differ between equal steps.
    // `first` is left out, as it follows from the counts before it.
    const int fields[] = {c.kind,
                          c.texture,
                          static_cast<int>(c.blend.mode),
                          c.blend.tint,
                          static_cast<int>(c.colour),
                          c.clip.left,
                          c.clip.top,
                          c.clip.right,
                          c.clip.bottom,
                          c.clip_on,
                          static_cast<int>(c.count),
                          c.smooth};
    mix(fields, sizeof fields);
  }
  mix(vertices_.data(), vertices_.size() * sizeof(Vertex));
  return h;
}
