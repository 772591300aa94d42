// The flame jet of FlameCaster: one cell wide and about four long, it burns for
// 48 ticks, hurts each player it catches on its first biting tick and sets off
// bombs in its reach.
#include "monsters/hunter_ai.h"

namespace {

constexpr float kMouthX[4] = {19, 15, 30, 3};  // by Direction: Up, Down, Right, Left
constexpr float kMouthY[4] = {-1, 19, 6, 6};

void SetRects(FlameJet& f) {
  const int wx = RoundHalfEven(f.x), wy = RoundHalfEven(f.y);
  const int snap_x = CellOfPixel(wx) * kCellSize, snap_y = CellOfPixel(wy) * kCellSize;
  const bool vertical = f.direction <= static_cast<uint8_t>(Direction::Down);
  // The axis across the flight lies on the cell grid.
  const int sx = (vertical ? snap_x : wx) - kArenaOffsetX, sy = (vertical ? wy : snap_y) - kArenaOffsetY;
  switch (static_cast<Direction>(f.direction)) {
    case Direction::Up: f.draw_rect = {sx, sy - 140, sx + 48, sy + 30}; break;
    case Direction::Down: f.draw_rect = {sx, sy + 10, sx + 48, sy + 190}; break;
    case Direction::Right: f.draw_rect = {sx + 10, sy, sx + 190, sy + 48}; break;
    default: f.draw_rect = {sx - 140, sy, sx + 40, sy + 48}; break;
  }
  const Rect& d = f.draw_rect;
  f.hit_rect = {d.left + 5, d.top + 5, d.right - 5, d.bottom - 5};
}

}  // namespace

void CastFlame(Game& g, int direction, double y, double x) {
  if (direction < 0 || direction > 3) return;
  FlameJet f;
  f.direction = static_cast<uint8_t>(direction);
  f.x = static_cast<float>(x) + kMouthX[direction];
  f.y = static_cast<float>(y) + kMouthY[direction];
  SetRects(f);
  g.mission.attacks.flames.push_back(f);
}

void UpdateFlames(Game& g) {
  std::vector<FlameJet>& list = g.mission.attacks.flames;
  for (size_t i = list.size(); i-- > 0;) {
    FlameJet& f = list[i];
    ++f.age;
    if (f.frame_delay > 0) {
      --f.frame_delay;
    } else {
      f.frame = static_cast<uint8_t>(f.frame >= 15 ? 0 : f.frame + 1);
      f.frame_delay = 2;
    }
    const int alpha = ColourAlpha(f.colour) - 5;
    f.colour = WithAlpha(f.colour, alpha);
    if (!f.spent) {
      // Both players are judged on the same tick, so two in a fresh jet both burn.
      bool hurt = false;
      for (int p = 1; p <= 2; ++p) {
        if (!g.mission.players.p[p].present || !RectsTouch(g.mission.players.p[p].core_rect, f.hit_rect)) continue;
        HurtPlayer(g, p, 1);
        PlayerHit(g, p);
        hurt = true;
      }
      f.spent = hurt;
    }
    ExplodeBombsInRect(g, f.hit_rect);
    if (alpha <= 15) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DrawFlames(Game& g) {
  EngineDevice& d = g.device;
  for (const FlameJet& f : g.mission.attacks.flames) {
    const float sx = f.x - kArenaOffsetX, sy = f.y - kArenaOffsetY;
    // Corners of the picture (its top is the jet's tip), clockwise from its top-left.
    float xs[4], ys[4];
    auto quad = [&](float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3) {
      xs[0] = x0, ys[0] = y0, xs[1] = x1, ys[1] = y1, xs[2] = x2, ys[2] = y2, xs[3] = x3, ys[3] = y3;
    };
    switch (static_cast<Direction>(f.direction)) {
      case Direction::Up: {
        const float x = sx - 45, y = sy - 210;
        quad(x, y, x + 100, y, x + 100, y + 200, x, y + 200);
        break;
      }
      case Direction::Down: {
        const float x = sx - 36, y = sy + 18;
        quad(x, y + 200, x + 90, y + 200, x + 90, y, x, y);
        break;
      }
      case Direction::Right: {
        const float x = sx + 20, y = sy - 35;
        quad(x + 200, y, x + 200, y + 90, x, y + 90, x, y);
        break;
      }
      default: {
        const float x = sx - 5, y = sy - 35;
        quad(x - 200, y, x - 200, y + 90, x, y + 90, x, y);
        break;
      }
    }
    const Colour colours[4] = {f.colour, f.colour, f.colour, f.colour};
    TextureSelection sel;
    sel.pattern = f.frame;
    for (int k = 0; k < 2; ++k) d.DrawTexturedQuad(g.images.flame, xs, ys, colours, sel, 7);
  }
}
