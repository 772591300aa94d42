#pragma once
#include <cstdint>

// What a blend effect code resolves to. Odd codes tint by the draw colour.
enum class BlendMode : uint8_t {
  Opaque,        // 0
  Add,           // 2: src + dst
  Alpha,         // 4: classic alpha blend
  AddAlpha,      // 6: src * a + dst
  SrcColour,     // 8: src * src + dst * (1 - src)
  SrcColourAdd,  // 10: src * src + dst
  Multiply,      // 16: dst * src
  Darken,        // 20, 32: dst * (1 - src)
  DarkenAlpha,   // 36: dst * (1 - a)
};

struct BlendState {
  BlendMode mode = BlendMode::Alpha;
  bool tint = false;
  friend bool operator==(const BlendState&, const BlendState&) = default;
};

// Resolves an effect code against the last state: bits 64 and 128 are ignored,
// +1 tints, unknown codes keep the previous mode.
BlendState ResolveBlendEffect(int effect, BlendState last);
