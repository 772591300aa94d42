#pragma once
// Colours as the game passes them around.
#include <cstdint>

// 32 bits, from the top byte down: alpha, blue, green, red (0xff0000ff is opaque red).
using Colour = uint32_t;

constexpr Colour MakeColour(int r, int g, int b, int a = 255) {
  return (static_cast<uint32_t>(a & 255) << 24) | (static_cast<uint32_t>(b & 255) << 16) |
         (static_cast<uint32_t>(g & 255) << 8) | static_cast<uint32_t>(r & 255);
}
constexpr int ColourAlpha(Colour c) { return static_cast<int>(c >> 24); }
constexpr Colour WithAlpha(Colour c, int a) {
  return (c & 0x00ffffffu) | (static_cast<uint32_t>(a < 0 ? 0 : (a > 255 ? 255 : a)) << 24);
}
