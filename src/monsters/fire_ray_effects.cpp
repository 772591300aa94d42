// The wavy red beam left by FireRayHunter's fire ray; the damage itself is done by
// the line query the moment the ray fires. The beam widens its wave and fades.
#include <cmath>

#include "monsters/hunter_ai.h"

namespace {

constexpr Colour kBeam = 0xFF0F15FF;

Colour Faded(uint32_t fade) {
  const int alpha = 0xFF - static_cast<int>(fade >> 24);
  return WithAlpha(kBeam, alpha < 0 ? 0 : alpha);
}

}  // namespace

void CreateRayEffectList(Game& g) { g.mission.attacks.rays.clear(); }

void AddRayEffect(Game& g, int column, int row, int length, int direction) {
  if (direction < 0 || direction > 3 || length <= 0) return;
  RayEffect r;
  r.column = static_cast<int16_t>(column);
  r.row = static_cast<int16_t>(row);
  r.length = static_cast<int16_t>(length);
  r.direction = static_cast<uint8_t>(direction);
  g.mission.attacks.rays.push_back(r);
}

void UpdateRayEffects(Game& g) {
  std::vector<RayEffect>& list = g.mission.attacks.rays;
  for (size_t i = list.size(); i-- > 0;) {
    RayEffect& r = list[i];
    r.wave_length += 0.01;
    r.amplitude += 0.3;
    r.phase += 1.7;
    r.fade0 += 0x05000000;
    r.fade1 += 0x04000000;
    r.fade2 += 0x03000000;
    if (r.fade0 > 0xFA000000u) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DrawRayEffects(Game& g) {
  EngineDevice& d = g.device;
  static constexpr int kDx[4] = {0, 0, 1, -1};  // by Direction: Up, Down, Right, Left
  static constexpr int kDy[4] = {-1, 1, 0, 0};
  for (const RayEffect& r : g.mission.attacks.rays) {
    const Colour colours[3] = {Faded(r.fade0), Faded(r.fade1), Faded(r.fade2)};
    const int dx = kDx[r.direction], dy = kDy[r.direction];
    // From the monster's cell centre to the far edge of the last free cell.
    const int cx = 48 * r.column + 24 - kArenaOffsetX, cy = 48 * r.row + 24 - kArenaOffsetY;
    const int reach = 48 * r.length - 24;
    for (int step = 0; step <= reach; ++step) {
      const int wave = RoundHalfEven(std::sin(step / r.wave_length) * r.amplitude);
      const int px = cx + dx * step, py = cy + dy * step;
      for (int k = -2; k <= 2; ++k) {
        // Across the ray: x for a vertical ray, y for a horizontal one.
        const int ox = dx == 0 ? wave + k : 0, oy = dx == 0 ? 0 : wave + k;
        const int x = px + ox, y = py + oy;
        d.FillRect({x, y, x + 1, y + 1}, colours[std::abs(k)], 4);
      }
    }
  }
}
