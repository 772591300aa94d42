#pragma once
// How well a text stands out from what lies behind it: the luminance contrast
// ratio of two colours (1 for the same, 21 for white on black). Texts a player
// must read keep at least kReadableContrast over their plate or ground.
#include <algorithm>
#include <cmath>

#include "engine/colour.h"

inline constexpr double kReadableContrast = 4.5;

inline double RelativeLuminance(Colour c) {
  auto channel = [](uint32_t v) {
    const double s = static_cast<double>(v & 255u) / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
}

inline double ContrastRatio(Colour a, Colour b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top` drawn with its alpha over an opaque `ground`, as the blend does it.
inline Colour Over(Colour top, Colour ground) {
  const uint32_t a = static_cast<uint32_t>(ColourAlpha(top));
  Colour out = 0xff000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t t = (top >> shift) & 255u, g = (ground >> shift) & 255u;
    out |= ((t * a + g * (255u - a) + 127u) / 255u) << shift;
  }
  return out;
}
