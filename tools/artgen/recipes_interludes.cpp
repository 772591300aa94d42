// The story's interludes: the flight through the asteroids to Mars, the canyon
// run and the farewell over the stars.
#include <algorithm>
#include <cmath>
#include <string>

#include "recipes.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Fills the current path with noise that repeats every w pixels across and
// h down, so scrolled copies meet without a seam.
void TiledNoiseFill(Ctx& c, Rgb a, Rgb b, int cells, uint32_t seed, double contrast, double alpha = 1.0) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int j = 0; j < c.h; ++j) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + j * stride);
    for (int i = 0; i < c.w; ++i) {
      double v = Fbm(cells * i / static_cast<double>(c.w), cells * j / static_cast<double>(c.h), 5, seed, cells);
      v = std::clamp(0.5 + (v - 0.5) * contrast, 0.0, 1.0);
      const Rgb m = Mix(a, b, v);
      auto ch = [&](double u) { return static_cast<uint32_t>(std::clamp(u * alpha, 0.0, 1.0) * 255 + 0.5); };
      row[i] = (static_cast<uint32_t>(alpha * 255 + 0.5) << 24) | (ch(m.r) << 16) | (ch(m.g) << 8) | ch(m.b);
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(c.cr, s, 0, 0);
  cairo_fill_preserve(c.cr);
  cairo_surface_destroy(s);
}

// Stars scattered so the picture tiles: a star near an edge is drawn again on the far side.
void Stars(Ctx& c, int count, double max_r) {
  cairo_t* cr = c.cr;
  for (int i = 0; i < count; ++i) {
    const double x = c.rng.Range(0, c.w), y = c.rng.Range(0, c.h);
    const double r = max_r * std::pow(c.rng.Uniform(), 3.0) + 0.4;
    const Rgb tint = Mix(Rgb{1, 1, 1}, c.rng.Int(3) == 0 ? Rgb{1.0, 0.8, 0.6} : Rgb{0.7, 0.8, 1.0}, 0.4);
    const double a = 0.35 + 0.65 * c.rng.Uniform();
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const double sx = x + dx * c.w, sy = y + dy * c.h;
        if (sx < -8 || sy < -8 || sx > c.w + 8 || sy > c.h + 8) continue;
        if (r > 1.3) Glow(cr, sx, sy, r * 3.5, tint, 0.25 * a);
        SetRgb(cr, tint, a);
        cairo_arc(cr, sx, sy, r, 0, 2 * kPi);
        cairo_fill(cr);
      }
  }
}

// Deep space with a faint nebula; tiles in both directions.
void SpaceField(Ctx& c) {
  cairo_t* cr = c.cr;
  cairo_rectangle(cr, 0, 0, c.w, c.h);
  NoiseFill(cr, 0, 0, c.w, c.h, c.Col("deep", Hex("#05040a")), c.Col("nebula", Hex("#2a1230")), 3.0, c.seed, 4, 1.0,
            false, c.Num("contrast", 1.4));
  Stars(c, static_cast<int>(c.Num("stars", 90)), c.Num("star_size", 1.6));
}

// Sparse drifting specks over a clear picture.
void SpaceDust(Ctx& c) { Stars(c, static_cast<int>(c.Num("stars", 25)), 1.0); }

// A lumpy outline of n points around (cx, cy).
void LumpPath(cairo_t* cr, Rng& rng, double cx, double cy, double r, int n, double jag) {
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double rr = r * (1.0 - jag * rng.Uniform());
    if (i == 0)
      cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    else
      cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

// A tumbling rock: asteroids, canyon stones, the far scene's drifting debris.
void Rock(Ctx& c) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * c.Num("size", 0.42);
  const Rgb light = c.Col("light", pal::kBasaltLight), dark = c.Col("dark", pal::kBasalt);
  // Pattern 1 is the small, round one (it also hits at a shorter reach).
  const double rr = c.frame == 1 ? r * 0.72 : r;
  const int points = 11 + c.rng.Int(5);
  Rng shape = c.rng;
  LumpPath(cr, shape, cx, cy, rr, points, 0.28);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  FillBall(cr, cx, cy, rr, Shade(light, 1.25), light, dark);
  for (int i = 0; i < 5 + c.rng.Int(4); ++i) {
    const double a = c.rng.Range(0, 2 * kPi), d = c.rng.Range(0, rr * 0.7), s = c.rng.Range(rr * 0.08, rr * 0.22);
    const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
    SetRgb(cr, Shade(dark, 0.6), 0.55);
    cairo_arc(cr, x, y, s, 0, 2 * kPi);
    cairo_fill(cr);
    SetRgb(cr, Shade(light, 1.3), 0.35);
    cairo_arc(cr, x - s * 0.25, y - s * 0.25, s * 0.55, 0, 2 * kPi);
    cairo_fill(cr);
  }
  Grain(cr, c.rng, cx - rr, cy - rr, 2 * rr, 2 * rr, static_cast<int>(rr * 6), 1.0, Shade(dark, 0.5), 0.35);
  cairo_restore(cr);
  SetRgb(cr, Shade(dark, 0.45), 0.9);
  cairo_set_line_width(cr, std::max(1.0, c.w / 64.0));
  cairo_stroke(cr);
}

// Broken-off fragments of a rock.
void RockBits(Ctx& c) {
  cairo_t* cr = c.cr;
  const Rgb light = c.Col("light", pal::kBasaltLight), dark = c.Col("dark", pal::kBasalt);
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * 0.3;
  LumpPath(cr, c.rng, cx, cy, r, 5 + c.rng.Int(3), 0.55);
  FillBall(cr, cx, cy, r, Shade(light, 1.2), light, dark, true);
  SetRgb(cr, Shade(dark, 0.5), 0.9);
  cairo_set_line_width(cr, std::max(1.0, c.w / 48.0));
  cairo_stroke(cr);
}

// A planet lit from the upper left, with craters and a thin haze at the rim.
void Planet(Ctx& c) {
  cairo_t* cr = c.cr;
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * c.Num("size", 0.45);
  const Rgb base = c.Col("base", pal::kRust), light = c.Col("light", pal::kSandLight);
  Glow(cr, cx, cy, r * 1.12, c.Col("haze", Rgb{1.0, 0.55, 0.35}), 0.35);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  NoiseFill(cr, cx - r, cy - r, static_cast<int>(2 * r), static_cast<int>(2 * r), Shade(base, 0.8), light,
            c.Num("detail", 2.5), c.seed, 4, 1.0, false, 1.1);
  for (int i = 0; i < static_cast<int>(c.Num("craters", 14)); ++i) {
    const double a = c.rng.Range(0, 2 * kPi), d = r * std::sqrt(c.rng.Uniform()) * 0.9;
    const double s = r * c.rng.Range(0.02, 0.07);
    const double x = cx + d * std::cos(a), y = cy + d * std::sin(a);
    SetRgb(cr, Shade(base, 0.55), 0.3);
    cairo_arc(cr, x + s * 0.2, y + s * 0.2, s, 0, 2 * kPi);
    cairo_fill(cr);
    SetRgb(cr, Shade(light, 1.1), 0.3);
    cairo_set_line_width(cr, std::max(1.0, s * 0.25));
    cairo_arc(cr, x, y, s, kPi, 1.5 * kPi);
    cairo_stroke(cr);
  }
  // Night side.
  cairo_pattern_t* shade =
      cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx - r * 0.2, cy - r * 0.2, r * 1.35);
  AddStop(shade, 0.0, Rgb{0, 0, 0}, 0.0);
  AddStop(shade, 0.5, Rgb{0, 0, 0}, 0.1);
  AddStop(shade, 0.85, Rgb{0, 0, 0}, 0.7);
  AddStop(shade, 1.0, Rgb{0, 0, 0}, 0.95);
  cairo_set_source(cr, shade);
  cairo_rectangle(cr, 0, 0, c.w, c.h);
  cairo_fill(cr);
  cairo_pattern_destroy(shade);
  cairo_restore(cr);
  cairo_new_path(cr);
}

// A soft white halo the size of the planet, pulsed over it by the final scene.
void Halo(Ctx& c) {
  cairo_t* cr = c.cr;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * 0.45;
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.8, cx, cy, r * 1.1);
  AddStop(p, 0.0, Rgb{0, 0, 0});
  AddStop(p, 0.55, Rgb{1.0, 0.85, 0.75});
  AddStop(p, 1.0, Rgb{0, 0, 0});
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

// The stranded ship from above, nose up, two engines at the tail. Patterns
// bank from hard left (0) through level (the middle one) to hard right.
void Spaceship(Ctx& c) {
  cairo_t* cr = c.cr;
  const double level = (c.frames - 1) / 2.0;
  const double bank = level > 0 ? (c.frame - level) / level : 0.0;  // -1..1
  const double k = c.w / 128.0;
  cairo_save(cr);
  cairo_scale(cr, k, k);
  const double squeeze = 1.0 - 0.22 * std::abs(bank);
  cairo_translate(cr, 64, 0);
  cairo_scale(cr, squeeze, 1);
  cairo_translate(cr, -64 + bank * 4, 0);
  const Rgb hull = pal::kSteel, hull_dark = pal::kSteelDark;
  auto body = [](cairo_t* b) {
    cairo_move_to(b, 64, 6);
    cairo_curve_to(b, 78, 26, 82, 60, 80, 100);
    cairo_line_to(b, 48, 100);
    cairo_curve_to(b, 46, 60, 50, 26, 64, 6);
    cairo_close_path(b);
  };
  auto wings = [](cairo_t* b) {
    cairo_move_to(b, 52, 54);
    cairo_line_to(b, 14, 92);
    cairo_line_to(b, 20, 104);
    cairo_line_to(b, 50, 96);
    cairo_close_path(b);
    cairo_move_to(b, 76, 54);
    cairo_line_to(b, 114, 92);
    cairo_line_to(b, 108, 104);
    cairo_line_to(b, 78, 96);
    cairo_close_path(b);
  };
  // Wings: the lowered one catches the light.
  wings(cr);
  cairo_pattern_t* wp = cairo_pattern_create_linear(14, 0, 114, 0);
  AddStop(wp, 0.0, Shade(hull, bank < 0 ? 0.7 : 1.15));
  AddStop(wp, 0.5, hull_dark);
  AddStop(wp, 1.0, Shade(hull, bank > 0 ? 0.7 : 1.15));
  cairo_set_source(cr, wp);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(wp);
  SetRgb(cr, Shade(hull_dark, 0.5));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Rust-red stripes on the wing tips.
  SetRgb(cr, pal::kRust);
  cairo_rectangle(cr, 18, 94, 12, 5);
  cairo_rectangle(cr, 98, 94, 12, 5);
  cairo_fill(cr);
  // Engines.
  for (double ex : {39.0, 89.0}) {
    RoundedRect(cr, ex - 8, 84, 16, 28, 4);
    FillVertical(cr, 84, 112, Shade(hull, 1.1), hull_dark);
    Glow(cr, ex, 112, 10, pal::kFireHot, 0.9);
    Glow(cr, ex, 116, 16, pal::kFire, 0.5);
  }
  body(cr);
  cairo_pattern_t* bp = cairo_pattern_create_linear(46 - bank * 6, 0, 82 - bank * 6, 0);
  AddStop(bp, 0.0, hull_dark);
  AddStop(bp, 0.45, Shade(hull, 1.35));
  AddStop(bp, 1.0, hull_dark);
  cairo_set_source(cr, bp);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(bp);
  SetRgb(cr, Shade(hull_dark, 0.5));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Cockpit canopy.
  cairo_save(cr);
  cairo_translate(cr, 64, 38);
  cairo_scale(cr, 7, 13);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  FillBall(cr, 62, 34, 13, Shade(pal::kIce, 1.3), pal::kIce, pal::kSuitBlueDark);
  cairo_restore(cr);
}

// The small ship of the last scene, seen from behind as it climbs away;
// patterns sway it gently.
void FarewellShip(Ctx& c) {
  cairo_t* cr = c.cr;
  const double sway = std::sin(2 * kPi * c.frame / std::max(1, c.frames)) * 0.25;
  cairo_translate(cr, c.w / 2.0, c.h / 2.0);
  cairo_rotate(cr, 0.78 + sway);  // heading up and right
  const double s = c.w / 64.0;
  cairo_scale(cr, s, s);
  Glow(cr, 0, 22, 12, pal::kFire, 0.8);
  Glow(cr, 0, 20, 6, pal::kFireHot, 0.9);
  cairo_move_to(cr, 0, -24);
  cairo_line_to(cr, 14, 14);
  cairo_line_to(cr, 0, 8);
  cairo_line_to(cr, -14, 14);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(-14, 0, 14, 0);
  AddStop(p, 0.0, pal::kSteelDark);
  AddStop(p, 0.5, Shade(pal::kSteel, 1.4));
  AddStop(p, 1.0, pal::kSteelDark);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, pal::kIce);
  cairo_arc(cr, 0, -8, 3, 0, 2 * kPi);
  cairo_fill(cr);
}

// The frame of the ship's health bar: a panel with a dark slot the bar fills.
void ShipHud(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 2, 20, c.w - 4, c.h - 24, 10);
  FillVertical(cr, 20, c.h, Rgb{0.20, 0.24, 0.22}, pal::kUiPanel, 0.85, true);
  SetRgb(cr, pal::kUiGreen);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The slot, cut clear so the bar drawn before the frame shows through:
  // the bar starts 59 pixels in and 43 down.
  RoundedRect(cr, 56, 40, 176, 26, 4);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill_preserve(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  SetRgb(cr, Shade(pal::kUiGreen, 1.3));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // A red cross for health.
  SetRgb(cr, pal::kEmber);
  cairo_rectangle(cr, 24, 46, 18, 6);
  cairo_rectangle(cr, 30, 40, 6, 18);
  cairo_fill(cr);
}

// Sandy canyon floor with pebbles and cracks; tiles in both directions.
void CanyonFloor(Ctx& c) {
  cairo_t* cr = c.cr;
  cairo_rectangle(cr, 0, 0, c.w, c.h);
  TiledNoiseFill(c, pal::kSand, pal::kSandLight, 16, c.seed, 1.3);
  // Darker patches where stones fell before.
  TiledNoiseFill(c, pal::kRust, pal::kSand, 4, c.seed + 7, 1.2, 0.3);
  cairo_new_path(cr);
  for (int i = 0; i < 60; ++i) {
    const double x = c.rng.Range(0, c.w), y = c.rng.Range(0, c.h), r = c.rng.Range(1.5, 6);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) {
        const double px = x + dx * c.w, py = y + dy * c.h;
        cairo_arc(cr, px, py, r, 0, 2 * kPi);
        FillBall(cr, px - r * 0.3, py - r * 0.3, r, Shade(pal::kSandLight, 1.1), pal::kRust, pal::kRustDark);
      }
  }
  Grain(cr, c.rng, 0, 0, c.w, c.h, 3000, 1.0, pal::kRustDark, 0.25);
}

// A rock wall along one side of the canyon, ragged towards the floor; clear
// beyond. Pattern 0 is the left wall, pattern 1 the right. Tiles vertically.
void CanyonWall(Ctx& c) {
  cairo_t* cr = c.cr;
  const bool right = c.frame == 1;
  const double reach = c.Num("reach", 178);  // how far the rock comes in from the screen edge
  const int steps = 32;
  auto edge = [&](int i) {
    const double y = c.h * i / static_cast<double>(steps);
    return reach - 26 * Fbm(0.5, y / c.h * 4.0, 3, c.seed + (right ? 11u : 0u), 4);
  };
  auto xat = [&](double d) { return right ? c.w - d : d; };
  cairo_move_to(cr, xat(0), 0);
  for (int i = 0; i <= steps; ++i) cairo_line_to(cr, xat(edge(i)), c.h * i / static_cast<double>(steps));
  cairo_line_to(cr, xat(0), c.h);
  cairo_close_path(cr);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  TiledNoiseFill(c, pal::kRustDark, pal::kRust, 8, c.seed, 1.4);
  cairo_new_path(cr);
  // Strata running down the wall, lit on the canyon side.
  for (int i = 0; i < 9; ++i) {
    const double d = reach * i / 9.0;
    SetRgb(cr, i % 2 ? Shade(pal::kRust, 1.3) : pal::kRustDark, 0.25);
    cairo_set_line_width(cr, 3 + i % 3);
    cairo_move_to(cr, xat(d), 0);
    cairo_line_to(cr, xat(d), c.h);
    cairo_stroke(cr);
  }
  cairo_pattern_t* lit = cairo_pattern_create_linear(xat(0), 0, xat(reach), 0);
  AddStop(lit, 0.0, Rgb{0, 0, 0}, 0.55);
  AddStop(lit, 0.8, Rgb{0, 0, 0}, 0.0);
  AddStop(lit, 1.0, pal::kSandLight, 0.35);
  cairo_set_source(cr, lit);
  cairo_paint(cr);
  cairo_pattern_destroy(lit);
  cairo_restore(cr);
  SetRgb(cr, Shade(pal::kRustDark, 0.5), 0.9);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
}

// The pilot from above, running up the canyon.
void Runner(Ctx& c) {
  cairo_t* cr = c.cr;
  cairo_translate(cr, (c.w - 48 * 1.3) / 2.0, (c.h - 64 * 1.3) / 2.0);
  cairo_scale(cr, 1.3, 1.3);
  DrawPilotFigure(c, "up", 0.25);
}

}  // namespace

void RegisterInterludeRecipes(RecipeMap& m) {
  m["space_field"] = SpaceField;
  m["space_dust"] = SpaceDust;
  m["rock"] = Rock;
  m["rock_bits"] = RockBits;
  m["planet"] = Planet;
  m["halo"] = Halo;
  m["spaceship"] = Spaceship;
  m["farewell_ship"] = FarewellShip;
  m["ship_hud"] = ShipHud;
  m["canyon_floor"] = CanyonFloor;
  m["canyon_wall"] = CanyonWall;
  m["runner"] = Runner;
}

}  // namespace art
