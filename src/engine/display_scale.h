#pragma once
// Where the 800x600 picture lands in a window of any size, and where a
// pointer in that window lands in the picture. Pure maths, shared by the
// window's backends and its mouse events.
#include <cstdint>

enum class WindowMode : uint8_t {
  Windowed = 0,             // a resizable window, 800x600 at start
  DesktopFullscreen = 1,    // a borderless window over the desktop, at its resolution
  ExclusiveFullscreen = 2,  // the display switched to the closest mode to 800x600
};
inline constexpr int kWindowModeCount = 3;

// Smooth: as large as fits, filtered. Sharp: the largest whole multiple that
// fits, every texel a block of pixels (smooth again where not even 1x fits).
enum class ScaleFilter : uint8_t { Smooth = 0, Sharp = 1 };

struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;  // in output pixels; bars fill the rest
};

// The picture's place in an output of `out_w` x `out_h` pixels, aspect kept and centred.
Viewport FitPicture(int out_w, int out_h, ScaleFilter filter);

// A pointer at (`wx`, `wy`) in a window of `win_w` x `win_h` (its own units,
// which differ from output pixels on high-density screens) over `v` in an
// output of `out_w` x `out_h`: the picture pixel under it, clamped to the
// picture (a pointer on a bar stops at the picture's edge).
void WindowToPicture(const Viewport& v, int out_w, int out_h, int win_w, int win_h, int wx, int wy, int& px, int& py);
