// The launcher's title picture: a Martian dusk over the dunes with the
// pilot's ship nose-down in the sand, drawn at run time so no art file is needed.
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>

#include "launcher/launcher_ui.h"
#include "shell/random.h"

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

void SetColour(Rgb c) { fl_color(static_cast<uchar>(c.r), static_cast<uchar>(c.g), static_cast<uchar>(c.b)); }

class TitlePicture : public Fl_Widget {
 public:
  TitlePicture(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

  void draw() override {
    fl_push_clip(x(), y(), w(), h());
    DrawSky();
    DrawRidge(Y(102), 8.0, {70, 30, 28}, 0.9);
    DrawRidge(Y(132), 10.0, {128, 52, 30}, 2.1);
    DrawShip(232, Y(150));
    DrawRidge(Y(160), 7.0, {186, 86, 42}, 4.4);
    DrawPilot(150, Y(166));
    DrawTitle();
    fl_pop_clip();
    fl_color(FL_BLACK);
    fl_rect(x(), y(), w(), h());
  }

 private:
  static constexpr Rgb kSkyTop{14, 6, 26};

  // The scene is laid out for a frame 192 high and stretched to the real one.
  int Y(int v) const { return v * h() / 192; }
  static constexpr Rgb kSkyLow{176, 86, 56};

  void DrawSky() const {
    const int horizon = Y(120);
    for (int row = 0; row < h(); ++row) {
      const double t = std::min(1.0, static_cast<double>(row) / horizon);
      SetColour(Mix(kSkyTop, kSkyLow, t * t));
      fl_xyline(x(), y() + row, x() + w() - 1);
    }
    // Stars fade out towards the dusty horizon; a fixed seed keeps the sky the same every run.
    Random stars(1977);
    for (int i = 0; i < 70; ++i) {
      const int sx = stars.random(w());
      const int sy = stars.random(80);
      const double fade = 1.0 - sy / 80.0;
      SetColour(
          Mix(Mix(kSkyTop, kSkyLow, (sy / 120.0) * (sy / 120.0)), {255, 240, 220}, fade * (0.4 + stars.real() * 0.6)));
      fl_point(x() + sx, y() + sy);
    }
    // The small blue sun of a Martian evening, with its halo.
    for (int r = 16; r > 0; r -= 2) {
      SetColour(Mix(kSkyLow, {200, 215, 235}, 1.0 - r / 16.0));
      fl_pie(x() + 262 - r, y() + Y(100) - r, 2 * r, 2 * r, 0, 360);
    }
    // Phobos.
    SetColour({120, 104, 96});
    fl_pie(x() + 52, y() + 18, 9, 8, 0, 360);
    SetColour({70, 58, 58});
    fl_pie(x() + 56, y() + 19, 5, 6, 0, 360);
  }

  // One band of hills from `base` down to the bottom edge.
  void DrawRidge(int base, double height, Rgb colour, double phase) const {
    SetColour(colour);
    fl_begin_complex_polygon();
    fl_vertex(x(), y() + h());
    for (int px = 0; px <= w(); px += 4) {
      const double ridge = base - height * (std::sin(px * 0.021 + phase) + 0.5 * std::sin(px * 0.057 + phase * 1.7));
      fl_vertex(x() + px, y() + ridge);
    }
    fl_vertex(x() + w(), y() + h());
    fl_end_complex_polygon();
  }

  // Draws a polygon given in local coordinates, turned by `angle` about (cx, cy).
  void Shape(int cx, int cy, double angle, std::initializer_list<std::pair<double, double>> pts) const {
    const double c = std::cos(angle), s = std::sin(angle);
    fl_begin_complex_polygon();
    for (const auto& [px, py] : pts) fl_vertex(x() + cx + px * c - py * s, y() + cy + px * s + py * c);
    fl_end_complex_polygon();
  }

  void DrawShip(int cx, int cy) const {
    const double tilt = 0.42;  // nose down in the dune
    // Smoke from the engines drifts up and to the left.
    for (int i = 0; i < 7; ++i) {
      const int r = 4 + i * 2;
      SetColour(Mix({96, 90, 92}, kSkyLow, i / 8.0));
      fl_pie(x() + cx - 34 - i * 9 - r, y() + cy - 30 - i * 11 - r, 2 * r, 2 * r, 0, 360);
    }
    SetColour({150, 156, 170});
    Shape(cx, cy, tilt, {{-42, -6}, {18, -9}, {40, 0}, {18, 9}, {-42, 6}});
    SetColour({96, 100, 116});
    Shape(cx, cy, tilt, {{-40, -5}, {-28, -22}, {-20, -22}, {-22, -6}});
    Shape(cx, cy, tilt, {{-42, 6}, {-46, 12}, {-36, 12}, {-30, 6}});
    SetColour({90, 210, 235});
    Shape(cx, cy, tilt, {{10, -6}, {24, -4}, {30, 0}, {12, 0}});
    SetColour({255, 150, 40});
    Shape(cx, cy, tilt, {{-42, -4}, {-50, 0}, {-42, 4}});
  }

  void DrawPilot(int px, int py) const {
    SetColour({232, 232, 236});
    fl_rectf(x() + px - 3, y() + py - 9, 7, 10);
    fl_pie(x() + px - 4, y() + py - 17, 9, 9, 0, 360);
    SetColour({255, 170, 60});
    fl_pie(x() + px - 1, y() + py - 15, 5, 4, 0, 360);
    SetColour({60, 24, 16});
    fl_xyline(x() + px - 8, y() + py + 2, x() + px + 10);
  }

  void DrawTitle() const {
    const char* title = "FERRODUNE";
    fl_font(FL_HELVETICA_BOLD, 38);
    const int tw = static_cast<int>(fl_width(title));
    const int tx = x() + (w() - tw) / 2;
    const int ty = y() + Y(58);
    SetColour({30, 8, 10});
    fl_draw(title, tx + 3, ty + 3);
    SetColour({255, 196, 92});
    fl_draw(title, tx, ty);
    SetColour({255, 120, 40});
    fl_push_clip(tx, ty - 12, tw, 14);
    fl_draw(title, tx, ty);
    fl_pop_clip();
    const char* line = "stranded on Mars";
    fl_font(FL_HELVETICA_ITALIC, 13);
    SetColour({250, 226, 200});
    fl_draw(line, x() + (w() - static_cast<int>(fl_width(line))) / 2, ty + 20);
  }
};

}  // namespace

std::unique_ptr<Fl_Widget> MakeTitlePicture(int x, int y, int w, int h) {
  return std::make_unique<TitlePicture>(x, y, w, h);
}
