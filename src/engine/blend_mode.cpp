/*
 * Turns a draw call's effect number into a blend mode plus a tint flag, starting from the last
 * state so that an unknown code can hand it back unchanged.
 */
#include "engine/blend_mode.h"

BlendState ResolveBlendEffect(int effect, BlendState last) {
  // Code 69 loses its 64 and becomes 5: tint on, mode 4, Alpha.
  const int code = effect & ~(64 | 128);
  BlendState out = last;
  out.tint = (code & 1) != 0;
  switch (code & ~1) {
    case 0: out.mode = BlendMode::Opaque; break;
    case 2: out.mode = BlendMode::Add; break;
    case 4: out.mode = BlendMode::Alpha; break;
    case 6: out.mode = BlendMode::AddAlpha; break;
    case 8: out.mode = BlendMode::SrcColour; break;
    case 10: out.mode = BlendMode::SrcColourAdd; break;
    case 16: out.mode = BlendMode::Multiply; break;
    case 20:
    case 32: out.mode = BlendMode::Darken; break;
    case 36: out.mode = BlendMode::DarkenAlpha; break;
    default: return last;  // unknown codes keep the previous state, tint included
  }
  return out;
}
