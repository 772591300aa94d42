#pragma once
// A frame as the device hands it over, kept until EndScene. Drawing it is put
// off until then so that a frame like the last one need not be drawn at all:
// an idle menu then costs next to nothing when frames are drawn on the CPU.
#include <cstdint>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/colour.h"
#include "engine/raster/soft_raster.h"
#include "engine/rect.h"
#include "engine/render_backend.h"

class RecordedFrame {
 public:
  void Clear(Colour colour);
  void SetClip(const Rect* rect);
  void SetSmooth(bool smooth) { smooth_ = smooth; }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend);
  // The buffer as drawn so far into `layer`. A frame that fills a layer is
  // always drawn, even when it looks like the last: the layer may have been
  // given up in between.
  void Capture(int layer);
  // A texture came or went: the next frame is drawn even if its steps are the same.
  void TexturesChanged() { textures_changed_ = true; }

  // At EndScene: false when the frame is the same as the last one drawn,
  // which then need not be drawn or presented again.
  bool NeedsDrawing();
  // At EndScene, once the frame is drawn (or not).
  void Forget() {
    ops_.clear();
    vertices_.clear();
  }
  // At Present: whether the picture shown must be replaced.
  bool TakeNeedsPresent() {
    const bool needed = !same_frame_;
    same_frame_ = false;
    return needed;
  }

  const std::vector<RasterOp>& ops() const { return ops_; }
  const std::vector<Vertex>& vertices() const { return vertices_; }

 private:
  uint64_t Hash() const;

  std::vector<RasterOp> ops_;
  std::vector<Vertex> vertices_;
  bool smooth_ = true;
  uint64_t last_hash_ = 0;
  bool textures_changed_ = true;
  bool same_frame_ = false;
  int unchanged_frames_ = 0;
};
