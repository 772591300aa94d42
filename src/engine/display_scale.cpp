#include "engine/display_scale.h"

#include <algorithm>

#include "engine/screen_size.h"

Viewport FitPicture(int out_w, int out_h, ScaleFilter filter) {
  if (out_w <= 0 || out_h <= 0) return {0, 0, kScreenWidth, kScreenHeight};
  Viewport v;
  const int whole = std::min(out_w / kScreenWidth, out_h / kScreenHeight);
  if (filter == ScaleFilter::Sharp && whole >= 1) {
    v.w = kScreenWidth * whole;
    v.h = kScreenHeight * whole;
  } else if (static_cast<int64_t>(out_w) * kScreenHeight <= static_cast<int64_t>(out_h) * kScreenWidth) {
    // Narrower than 4:3: full width, bars above and below.
    v.w = out_w;
    v.h = static_cast<int>(static_cast<int64_t>(out_w) * kScreenHeight / kScreenWidth);
  } else {
    v.h = out_h;
    v.w = static_cast<int>(static_cast<int64_t>(out_h) * kScreenWidth / kScreenHeight);
  }
  v.w = std::max(v.w, 1);
  v.h = std::max(v.h, 1);
  v.x = (out_w - v.w) / 2;
  v.y = (out_h - v.h) / 2;
  return v;
}

namespace {

// Floor division that stays right for points left of or above the picture.
int FloorDiv(int64_t a, int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

}  // namespace

void WindowToPicture(const Viewport& v, int out_w, int out_h, int win_w, int win_h, int wx, int wy, int& px, int& py) {
  // Window units to output pixels (equal unless the screen is high-density).
  const int64_t ox = win_w > 0 ? static_cast<int64_t>(wx) * out_w / win_w : wx;
  const int64_t oy = win_h > 0 ? static_cast<int64_t>(wy) * out_h / win_h : wy;
  const int64_t vw = std::max(v.w, 1), vh = std::max(v.h, 1);
  px = std::clamp(FloorDiv((ox - v.x) * kScreenWidth, vw), 0, kScreenWidth);
  py = std::clamp(FloorDiv((oy - v.y) * kScreenHeight, vh), 0, kScreenHeight);
}
