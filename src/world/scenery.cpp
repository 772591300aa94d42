#include "world/scenery.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#include "game/game.h"

namespace {

// A real result to an integer, or false when it cannot be one (a tangent at
// its pole); the field then keeps its value.
bool ToWhole(double v, int64_t& out) {
  if (!std::isfinite(v)) return false;
  constexpr double kLimit = 9.0e18;
  if (v > kLimit || v < -kLimit) return false;
  out = static_cast<int64_t>(v);
  return true;
}

// mode 1..3 of one channel; false when the curve is undefined (period 0).
bool CurveValue(const AnimChannel& ch, bool with_base, int64_t now_ms, int64_t& out) {
  if (ch.period == 0) return false;
  const double c = with_base ? static_cast<double>(ch.base) : 0.0;
  const double a = static_cast<double>(ch.amplitude);
  const double arg = static_cast<double>(now_ms) / static_cast<double>(ch.period);
  switch (ch.mode) {
    case kAnimCos: return ToWhole(std::nearbyint(c + std::cos(arg) * a), out);
    case kAnimSin: return ToWhole(std::trunc(c + std::fabs(std::sin(arg) * a)), out);
    case kAnimTan: return ToWhole(std::trunc(std::tan(arg) * a + c), out);
    default: return false;
  }
}

// Mode 4: the negated arena offset divided by the amplitude (0 leaves the field).
bool ParallaxValue(const AnimChannel& ch, int offset, int64_t& out) {
  if (ch.amplitude == 0) return false;
  out = -offset / ch.amplitude;  // C++ division truncates toward zero
  return true;
}

template <typename Field>
void Store(Field& field, int64_t v) {
  field = static_cast<Field>(static_cast<std::make_unsigned_t<Field>>(static_cast<uint64_t>(v)));
}

// Steps a constant-rate texture offset and wraps it by its period of 128 into
// -128..128; a big rate wraps as often as it needs, so the offset never runs away.
void StepOffset(int32_t& v, int32_t rate) {
  int64_t next = static_cast<int64_t>(v) + rate;
  if (next > 128) next = (next - 1) % 128 + 1;
  if (next < -128) next = -((-next - 1) % 128 + 1);
  v = static_cast<int32_t>(next);
}

// A free-quad corner from the file: damaged maps hold NaN or values no int can
// take; a corner far off screen draws the same as one at the limit.
int CornerPixel(float v, int offset) {
  constexpr float kFar = 1.0e6f;
  const float safe = std::isnan(v) ? 0.0f : std::clamp(v, -kFar, kFar);
  return RoundHalfEven(static_cast<double>(safe) - offset);
}

}  // namespace

uint32_t BlendRgb(uint32_t next, uint32_t current, int w) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t c = (current >> shift) & 255u, n = (next >> shift) & 255u;
    const uint32_t v = (c * static_cast<uint32_t>(256 - w)) / 256u + (n * static_cast<uint32_t>(w)) / 256u;
    out |= (v & 255u) << shift;
  }
  return out;
}

void UpdateSceneryItem(SceneryItem& it) {
  if (it.angle_channel.enable && it.angle_channel.mode == kAnimRate)  // wraps in the byte
    it.angle = static_cast<uint8_t>(it.angle + (static_cast<uint32_t>(it.angle_channel.amplitude) & 255u));
  if (it.src_x_channel.enable && it.src_x_channel.mode == kAnimRate) StepOffset(it.src_x, it.src_x_channel.amplitude);
  if (it.src_y_channel.enable && it.src_y_channel.mode == kAnimRate) StepOffset(it.src_y, it.src_y_channel.amplitude);

  if (it.frame_anim) {
    if (it.frame_counter < it.frame_delay) {
      ++it.frame_counter;
    } else {
      it.frame_counter = 0;
      it.pattern = (it.pattern < it.frame_count - 1) ? static_cast<uint8_t>(it.pattern + 1) : 0;
    }
  }

  if (it.cycle && it.cycle_count > 1) {
    if (it.cycle_step < it.cycle_steps) {
      ++it.cycle_step;  // a byte: a cycle of more than 255 steps never advances
    } else {
      it.cycle_step = 0;
      it.cycle_index = (it.cycle_index < it.cycle_count - 1) ? static_cast<uint8_t>(it.cycle_index + 1) : 0;
    }
    // A map may store an index past the colours it lists; read it as the last one.
    const int count = std::min<int>(it.cycle_count, static_cast<int>(it.cycle_colours.size()));
    const int index = std::min<int>(it.cycle_index, count - 1);
    const uint32_t current = it.cycle_colours[static_cast<size_t>(index)];
    const uint32_t next = it.cycle_colours[static_cast<size_t>(index + 1 < count ? index + 1 : 0)];
    // Zero steps would be 0 / 0: each colour then shows pure for its one tick.
    const int w = it.cycle_steps == 0 ? 0 : static_cast<int>(it.cycle_step * 255 / it.cycle_steps);
    it.rgb = BlendRgb(next, current, std::min(w, 255));
  }
}

void EvaluateChannels(SceneryItem& it, int64_t now_ms) {
  int64_t v = 0;
  auto curve = [&](const AnimChannel& ch, bool with_base) {
    return ch.enable && ch.mode >= kAnimCos && ch.mode <= kAnimTan && CurveValue(ch, with_base, now_ms, v);
  };
  auto parallax = [&](const AnimChannel& ch, int offset) {
    return ch.enable && ch.mode == kAnimParallax && ParallaxValue(ch, offset, v);
  };
  if (curve(it.angle_channel, false)) Store(it.angle, v);
  if (curve(it.zoom_channel, true)) Store(it.zoom, v);
  if (curve(it.alpha_channel, true)) Store(it.alpha, v);
  if (curve(it.dx_channel, false) || parallax(it.dx_channel, kArenaOffsetX)) Store(it.dx, v);
  if (curve(it.dy_channel, false) || parallax(it.dy_channel, kArenaOffsetY)) Store(it.dy, v);
  if (curve(it.src_x_channel, false) || parallax(it.src_x_channel, kArenaOffsetX)) Store(it.src_x, v);
  if (curve(it.src_y_channel, false) || parallax(it.src_y_channel, kArenaOffsetY)) Store(it.src_y, v);
}

SceneryQuad PlaceSceneryItem(const SceneryItem& it, int pw, int ph) {
  SceneryQuad q;
  q.selection.pattern = it.pattern;
  q.selection.src_x = it.src_x;
  q.selection.src_y = it.src_y;
  q.selection.width = it.repeat_x * pw;
  q.selection.height = it.repeat_y * ph;
  q.selection.flip = it.flip != 0;
  q.selection.mirror = it.mirror != 0;

  if (it.free_quad) {
    for (size_t i = 0; i < 4; ++i) {
      const SceneryCorner& c = it.corners[i];
      q.xs[i] = static_cast<float>(CornerPixel(c.x, kArenaOffsetX) + it.dx);
      q.ys[i] = static_cast<float>(CornerPixel(c.y, kArenaOffsetY) + it.dy);
      q.colours[i] = c.colour;
    }
    return q;
  }

  const int w = it.zoom * pw / 256, h = it.zoom * ph / 256;
  // The unzoomed size places the centre, so zooming grows the item about it.
  const double cx = it.x + it.dx - kArenaOffsetX + pw / 2;
  const double cy = it.y + it.dy - kArenaOffsetY + ph / 2;
  const double theta = it.angle * 2.0 * std::numbers::pi / 256.0;
  const double cs = std::cos(theta), sn = std::sin(theta);
  const double hw = w / 2, hh = h / 2;
  const double px[4] = {-hw, w - hw, w - hw, -hw};
  const double py[4] = {-hh, -hh, h - hh, h - hh};
  const Colour colour = ((it.alpha & 255u) << 24) | (it.rgb & 0x00ffffffu);
  for (size_t i = 0; i < 4; ++i) {
    // The same turning sense as the engine's rotated sprites (clockwise on screen).
    q.xs[i] = static_cast<float>(RoundHalfEven(cx + px[i] * cs - py[i] * sn));
    q.ys[i] = static_cast<float>(RoundHalfEven(cy + px[i] * sn + py[i] * cs));
    q.colours[i] = colour;
  }
  return q;
}

void UpdateScenery(Game& g) {
  for (SceneryItem& it : g.mission.map.scenery) UpdateSceneryItem(it);
}

void DrawSceneryLayer(Game& g, int layer) {
  const auto& textures = g.mission.map.textures;
  for (const SceneryItem& stored : g.mission.map.scenery) {
    if (stored.layer != layer) continue;
    // A texture index past the list names no picture: the item is skipped.
    if (stored.texture >= textures.size()) continue;
    const SpriteImage& img = textures[stored.texture].image;
    if (!img.loaded || img.pattern_width <= 0 || img.pattern_height <= 0) continue;
    // The clock-driven values belong to this frame only; the record keeps its tick state.
    SceneryItem it = stored;
    EvaluateChannels(it, g.state.now_ms);
    const SceneryQuad q = PlaceSceneryItem(it, img.pattern_width, img.pattern_height);
    g.device.DrawTexturedQuad(img, q.xs.data(), q.ys.data(), q.colours.data(), q.selection,
                              static_cast<int>(it.effect));
  }
}
