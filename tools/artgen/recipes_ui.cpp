// Menus and interface: the title screen, buttons, window parts, medals, HUD panels and icons.
#include <algorithm>
#include <cmath>
#include <string>

#include "recipes.h"

namespace art {
namespace {

// Draws the interface art as a set of recipe functions, each of which paints one pattern onto the
// cairo context it is given. RegisterUiRecipes puts them into a map under their names, and the
// frame number, size, seed and named settings in the Ctx select the variant. The first few helpers
// supply the common look of ink outline, rust rim and rivets. Nearly everything is painted back to
// front, with a path built, filled while it is kept, and then stroked. Two recipes, the menu
// background and the crew photo, also borrow the figure from DrawPilotFigure.
const Rgb kInk{0.05, 0.05, 0.07};
const Rgb kPlate{0.13, 0.12, 0.13};
const Rgb kRim{0.72, 0.36, 0.16};

// Strokes the current path and uses it up. The width and the round joins stay set on the context
// afterwards, and some callers draw their next line with that width.
void Ink(cairo_t* cr, double w = 1.2) {
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, w);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// A dark metal plate with a rust-orange rim and a bevel.
void Plate(cairo_t* cr, double x, double y, double w, double h, double r, double alpha = 1.0, Rgb rim = kRim,
           bool hot = false) {
  // The rim is stroked over a wider line of ink on the same path, leaving 0.75 of ink on either
  // side of it. The faint bevel is a second rectangle 2.5 further in, so w and h must be more than
  // 5. The hot flag only brightens the top of the gradient; a lit rim has to be passed in
  // separately.
  RoundedRect(cr, x, y, w, h, r);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  AddStop(p, 0, Shade(kPlate, hot ? 1.9 : 1.5), alpha);
  AddStop(p, 0.5, kPlate, alpha);
  AddStop(p, 1, Shade(kPlate, 0.6), alpha);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, kInk, alpha);
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  SetRgb(cr, rim, alpha);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // A small corner radius would go negative after the subtraction, so it stops at 0.
  RoundedRect(cr, x + 2.5, y + 2.5, w - 5, h - 5, std::max(0.0, r - 2));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10 * alpha);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void Rivet(cairo_t* cr, double x, double y, double r = 1.8) {
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  FillBall(cr, x, y, r, Rgb{0.95, 0.9, 0.85}, Rgb{0.55, 0.5, 0.47}, kInk);
}

// Only builds the path; the caller fills it. d flips the shape about cy: pointing down with s =
// 4.5 and cy = 7.5, the base lies at about 5.0 and the tip at about 10.9.
void Triangle(cairo_t* cr, double cx, double cy, double s, bool up) {
  const double d = up ? -1 : 1;
  cairo_move_to(cr, cx - s, cy - d * s * 0.55);
  cairo_line_to(cr, cx + s, cy - d * s * 0.55);
  cairo_line_to(cr, cx, cy + d * s * 0.75);
  cairo_close_path(cr);
}

// ------------------------------------------------------------------ key hints

void Keycap(cairo_t* cr, double x, double y, double w, double h) {
  // The dark base reaches down to y + h while the cap stops 4 short of that, and the strip left
  // showing reads as the key's front edge. The inner face takes 10 off the width and 14 off the
  // height, so a cap must be larger than that.
  RoundedRect(cr, x, y + 3, w, h - 3, 6);
  SetRgb(cr, Rgb{0.05, 0.05, 0.06}, 0.9);
  cairo_fill(cr);
  RoundedRect(cr, x, y, w, h - 4, 6);
  FillVertical(cr, y, y + h - 4, Rgb{0.40, 0.40, 0.43}, Rgb{0.16, 0.16, 0.18}, 1, true);
  SetRgb(cr, Rgb{0.85, 0.85, 0.9}, 0.9);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  RoundedRect(cr, x + 5, y + 4, w - 10, h - 14, 4);
  FillVertical(cr, y + 4, y + h - 10, Rgb{0.30, 0.30, 0.33}, Rgb{0.22, 0.22, 0.25});
}

void KeyHint(Ctx& c) {
  cairo_t* cr = c.cr;
  // Any value other than "space" gives the four arrow keys.
  if (c.Str("keys", "arrows") == "space") {
    // A blank cap: the game writes the bound key on it.
    Keycap(cr, 2, 1, 196, 37);
    return;
  }
  struct K {
    double x, y;
    int dir;
  };
  // dir counts clockwise quarter turns of an arrow drawn pointing up: 0 is up, 1 right, 2 down and
  // 3 left. The caps form the usual inverted T.
  const K keys[] = {{45, 1, 0}, {2, 43, 3}, {45, 43, 2}, {88, 43, 1}};
  for (const K& k : keys) {
    Keycap(cr, k.x, k.y, 38, 40);
    cairo_save(cr);
    // The arrow turns about a point 16 down rather than 20, half of the cap's 40, because the
    // bottom of the key is taken up by its front edge.
    cairo_translate(cr, k.x + 19, k.y + 16);
    cairo_rotate(cr, k.dir * M_PI / 2);
    cairo_move_to(cr, 0, -8);
    cairo_line_to(cr, 7, 1);
    cairo_line_to(cr, 2.5, 1);
    cairo_line_to(cr, 2.5, 8);
    cairo_line_to(cr, -2.5, 8);
    cairo_line_to(cr, -2.5, 1);
    cairo_line_to(cr, -7, 1);
    cairo_close_path(cr);
    SetRgb(cr, Rgb{1.0, 0.85, 0.55});
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// ------------------------------------------------------------------ medals

struct MedalLook {
  Rgb metal;
  bool star;
  bool laurel;
  Rgb stripes[3];
};

// Ranks 1 to 3 are plain discs, 4 to 6 stars, and from 7 on a star with laurel. Within the first
// two groups the metal climbs from bronze through silver to gold. Rank 8 and any number outside 1
// to 7 take the default.
MedalLook MedalOf(int rank) {
  const Rgb red{0.75, 0.12, 0.1}, blue{0.15, 0.3, 0.75}, white{0.95, 0.95, 0.95}, orange{0.95, 0.5, 0.1},
      green{0.15, 0.55, 0.3}, black{0.12, 0.12, 0.14}, purple{0.45, 0.15, 0.6}, gold{0.95, 0.75, 0.2};
  switch (rank) {
    case 1: return {pal::kBronze, false, false, {red, white, red}};
    case 2: return {pal::kSilver, false, false, {blue, white, blue}};
    case 3: return {pal::kGold, false, false, {orange, white, orange}};
    case 4: return {pal::kBronze, true, false, {green, gold, green}};
    case 5: return {pal::kSilver, true, false, {black, orange, black}};
    case 6: return {pal::kGold, true, false, {blue, red, blue}};
    case 7: return {pal::kGold, true, true, {purple, white, purple}};
    default: return {pal::kGold, true, true, {red, gold, red}};
  }
}

void Ribbon(cairo_t* cr, const Rgb stripes[3], double alpha) {
  cairo_move_to(cr, 28, 4);
  cairo_line_to(cr, 68, 4);
  cairo_line_to(cr, 62, 72);
  cairo_line_to(cr, 48, 64);
  cairo_line_to(cr, 34, 72);
  cairo_close_path(cr);
  cairo_save(cr);
  // The clip confines both the stripes and the shading to the ribbon's shape, so the stripes can
  // be plain rectangles that overhang it at the sides, and cairo_paint needs no outline of its
  // own.
  cairo_clip_preserve(cr);
  const double xs[] = {26, 40, 56, 70};
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, xs[i], 0, xs[i + 1] - xs[i], 80);
    SetRgb(cr, stripes[i], alpha);
    cairo_fill(cr);
  }
  cairo_pattern_t* p = cairo_pattern_create_linear(28, 0, 68, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.35 * alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.4, 1, 1, 1, 0.12 * alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.4 * alpha);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  SetRgb(cr, kInk, alpha);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Frames 0 to 7 are the empty slots, numbered 1 to 8, and the frames from 8 on are the medals of
// the same ranks: frame 8 is rank 1 and frame 15 is rank 8.
void MedalSheet(Ctx& c) {
  cairo_t* cr = c.cr;
  if (c.frame < 8) {
    // empty slot: a dim engraved outline of where a medal will hang
    RoundedRect(cr, 4, 4, 88, 156, 8);
    SetRgb(cr, Rgb{0.2, 0.3, 0.27}, 0.5);
    cairo_fill_preserve(cr);
    SetRgb(cr, pal::kUiGreen, 0.7);
    cairo_set_line_width(cr, 1.5);
    const double dash[] = {5, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    // Dashes stay set on the context, so they are switched off before the ring, which is meant to
    // be solid.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_arc(cr, 48, 108, 26, 0, 2 * M_PI);
    SetRgb(cr, pal::kUiGreen, 0.5);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    TextPath(cr, std::to_string(c.frame + 1), 48, 108, 22, true);
    SetRgb(cr, pal::kUiGreen, 0.6);
    cairo_fill(cr);
    return;
  }
  const int rank = c.frame - 7;
  const MedalLook m = MedalOf(rank);
  Ribbon(cr, m.stripes, 1.0);
  // clasp
  RoundedRect(cr, 36, 66, 24, 9, 3);
  FillVertical(cr, 66, 75, Shade(m.metal, 1.5), Shade(m.metal, 0.5), 1, true);
  Ink(cr);
  const double cx = 48, cy = 112;
  if (m.laurel) {
    for (int s = -1; s <= 1; s += 2)
      for (int i = 0; i < 6; ++i) {
        // pi / 2 points straight down on screen, and s picks the side. The leaves climb from 0.5
        // to 2.4 radians away from the bottom on both sides, which leaves the wreath open below
        // and wider open at the top.
        const double a = M_PI / 2 + s * (0.5 + i * 0.38);
        const double lx = cx + std::cos(a) * 36, ly = cy + std::sin(a) * 34;
        cairo_save(cr);
        cairo_translate(cr, lx, ly);
        cairo_rotate(cr, a + s * 0.9);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
        // The rotated, flattened leaf stays in the path after the restore, so its gradient runs
        // straight down the picture and its outline is even all round.
        cairo_restore(cr);
        FillVertical(cr, ly - 7, ly + 7, Rgb{0.6, 0.85, 0.3}, Rgb{0.15, 0.45, 0.1}, 1, true);
        Ink(cr, 0.8);
      }
  }
  if (m.star) {
    StarPath(cr, cx, cy, 5, 36, 16, 0);
  } else {
    cairo_arc(cr, cx, cy, 30, 0, 2 * M_PI);
  }
  // The same shading radius of 36 serves the star, whose points reach that far, and the disc,
  // which is only 30 in radius.
  FillBall(cr, cx, cy, 36, Shade(m.metal, 1.7), m.metal, Shade(m.metal, 0.4), true);
  Ink(cr, 1.6);
  // engraved Mars with an orbit
  cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
  FillBall(cr, cx, cy, 11, Rgb{1, 0.6, 0.4}, Rgb{0.75, 0.28, 0.12}, Rgb{0.35, 0.1, 0.05}, true);
  Ink(cr, 1.1);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -0.35);
  cairo_scale(cr, 1, 0.32);
  cairo_arc(cr, 0, 0, 19, 0, 2 * M_PI);
  cairo_restore(cr);
  SetRgb(cr, Shade(m.metal, 1.6));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // rank pips under the medal
  const int pips = (rank - 1) % 3 + 1;
  for (int i = 0; i < pips; ++i) {
    StarPath(cr, cx - (pips - 1) * 7 + i * 14, 153, 5, 5, 2.2, 0);
    SetRgb(cr, pal::kGold);
    cairo_fill_preserve(cr);
    Ink(cr, 0.8);
  }
  cairo_arc(cr, cx - 12, cy - 14, 4, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
  cairo_fill(cr);
}

// A small version with its own simplified drawing; it takes only the metal from the context and
// shares no shapes with MedalSheet.
void MedalIcon(Ctx& c) {
  cairo_t* cr = c.cr;
  const Rgb metal = c.Col("metal", pal::kGold);
  cairo_move_to(cr, 6, 0);
  cairo_line_to(cr, 14, 0);
  cairo_line_to(cr, 12.5, 8);
  cairo_line_to(cr, 7.5, 8);
  cairo_close_path(cr);
  SetRgb(cr, Rgb{0.75, 0.15, 0.12});
  cairo_fill(cr);
  cairo_arc(cr, 10, 13, 6.5, 0, 2 * M_PI);
  FillBall(cr, 10, 13, 6.5, Shade(metal, 1.7), metal, Shade(metal, 0.4), true);
  Ink(cr, 1.0);
  StarPath(cr, 10, 13, 5, 3.5, 1.5, 0);
  SetRgb(cr, Shade(metal, 1.5));
  cairo_fill(cr);
}

// ------------------------------------------------------------------ menu background

void MenuBackground(Ctx& c) {
  // The scene is built from the far sky to the near ground, so every step paints over the ones
  // before it. Sky, hills and ground stretch with W and H, but ship, outpost, pilot and title sit
  // at fixed coordinates, and the dark bands at the end start at 520 both ways, so the picture has
  // to be larger than that in width and height.
  cairo_t* cr = c.cr;
  const int W = c.w, H = c.h;
  const double horizon = 360;
  // sky
  cairo_rectangle(cr, 0, 0, W, horizon + 40);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon + 40);
  AddStop(sky, 0, Rgb{0.06, 0.05, 0.13});
  AddStop(sky, 0.45, Rgb{0.25, 0.12, 0.22});
  AddStop(sky, 0.8, Rgb{0.78, 0.38, 0.22});
  AddStop(sky, 1, Rgb{0.98, 0.66, 0.38});
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);
  for (int i = 0; i < 160; ++i) {
    // Stars and foreground rocks draw from the same random generator, one after the other.
    // Changing the number of stars, or how many values each one takes, therefore also moves the
    // rocks. Brightness falls to nothing at 60% of the way down to the horizon.
    const double x = c.rng.Range(0, W), y = c.rng.Range(0, horizon * 0.6);
    cairo_arc(cr, x, y, c.rng.Range(0.4, 1.3), 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.95, 0.9, c.rng.Range(0.2, 0.9) * (1 - y / (horizon * 0.6)));
    cairo_fill(cr);
  }
  // the small far sun and two moons
  Glow(cr, 300, horizon - 20, 160, Rgb{1, 0.8, 0.55}, 0.55);
  Glow(cr, 300, horizon - 20, 22, Rgb{1, 0.98, 0.9}, 1.0);
  cairo_arc(cr, 640, 70, 9, 0, 2 * M_PI);
  FillBall(cr, 640, 70, 9, Rgb{0.9, 0.8, 0.7}, Rgb{0.55, 0.45, 0.4}, Rgb{0.2, 0.15, 0.15});
  cairo_arc(cr, 470, 115, 4, 0, 2 * M_PI);
  FillBall(cr, 470, 115, 4, Rgb{0.9, 0.8, 0.7}, Rgb{0.55, 0.45, 0.4}, Rgb{0.2, 0.15, 0.15});
  // mountain ranges, far to near
  struct Range {
    double base, height, scale;
    Rgb top, bottom;
    uint32_t seed;
  };
  const Range ranges[] = {
      {horizon, 70, 260, Rgb{0.45, 0.24, 0.25}, Rgb{0.55, 0.3, 0.25}, 1},
      {horizon + 30, 55, 170, Rgb{0.38, 0.17, 0.12}, Rgb{0.5, 0.24, 0.14}, 2},
      {horizon + 95, 60, 120, Rgb{0.58, 0.28, 0.13}, Rgb{0.42, 0.2, 0.1}, 3},
  };
  for (const Range& r : ranges) {
    cairo_move_to(cr, 0, H);
    for (int x = 0; x <= W; x += 4) {
      // Each range adds its own number to the seed, so the ridges differ from one another but come
      // out the same for the same c.seed.
      const double n = Fbm(x / r.scale, r.seed * 3.7, 5, c.seed + r.seed);
      // Higher noise lifts the ridge. For the farthest range, noise 0 gives y = 388 and noise 0.5
      // gives 332; the sky is painted down to 400 so that it still reaches behind the lowest dips.
      cairo_line_to(cr, x, r.base - n * r.height * 1.6 + r.height * 0.4);
    }
    cairo_line_to(cr, W, H);
    cairo_close_path(cr);
    FillVertical(cr, r.base - r.height, H, r.top, r.bottom);
  }
  // haze over the distance
  cairo_rectangle(cr, 0, horizon - 60, W, 140);
  cairo_pattern_t* haze = cairo_pattern_create_linear(0, horizon - 60, 0, horizon + 80);
  cairo_pattern_add_color_stop_rgba(haze, 0, 1, 0.7, 0.45, 0);
  cairo_pattern_add_color_stop_rgba(haze, 0.5, 1, 0.7, 0.45, 0.22);
  cairo_pattern_add_color_stop_rgba(haze, 1, 1, 0.7, 0.45, 0);
  cairo_set_source(cr, haze);
  cairo_fill(cr);
  cairo_pattern_destroy(haze);
  // foreground ground with texture
  cairo_move_to(cr, 0, H);
  // The edge lies at 463 for noise 0 subtracted from nothing but the 15, and at 478 for noise 0.5.
  // The textured area below starts at 440 to reach above it.
  for (int x = 0; x <= W; x += 4) cairo_line_to(cr, x, 478 + Fbm(x / 90.0, 9, 4, c.seed + 9) * 30 - 15);
  cairo_line_to(cr, W, H);
  cairo_close_path(cr);
  NoiseFill(cr, 0, 440, W, H - 440, Rgb{0.45, 0.22, 0.1}, Rgb{0.78, 0.45, 0.24}, 40, c.seed + 4, 5, 1, false, 1.3);
  // outpost on the right ridge: domes and a mast with a lamp
  auto dome = [&](double x, double y, double r) {
    // From pi to 2 pi is the upper half of the circle, and closing the path gives the dome a flat
    // floor at y.
    cairo_arc(cr, x, y, r, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    FillBall(cr, x, y - r * 0.3, r, Rgb{0.85, 0.8, 0.75}, Rgb{0.5, 0.45, 0.45}, Rgb{0.2, 0.15, 0.18}, true);
    Ink(cr, 1.2);
    cairo_arc(cr, x, y, r * 0.55, M_PI * 1.2, M_PI * 1.5);
    cairo_set_source_rgba(cr, 1, 0.8, 0.4, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  };
  dome(590, 452, 34);
  dome(650, 458, 22);
  dome(520, 458, 16);
  cairo_move_to(cr, 700, 460);
  cairo_line_to(cr, 700, 372);
  Ink(cr, 3);
  Glow(cr, 700, 372, 14, Rgb{1, 0.3, 0.15}, 0.9);
  // the crashed ship, nose down in the dune, smoke drifting from it
  for (int i = 0; i < 28; ++i) {
    // Dividing by 27 makes the last of the 28 puffs land on t = 1. Along the way the dark puff's
    // radius grows from 16 to 56 and its strength falls from 0.42 to about 0.1. The plume is
    // painted before the hull, which covers its root.
    const double t = i / 27.0;
    const double x = 150 + t * 150 + std::sin(t * 6) * 14, y = 430 - t * 290;
    Glow(cr, x, y, 16 + t * 40, Rgb{0.22, 0.18, 0.2}, 0.42 * (1 - t * 0.75));
    Glow(cr, x - 6, y - 4, 8 + t * 18, Rgb{0.55, 0.45, 0.45}, 0.18 * (1 - t));
  }
  Glow(cr, 150, 440, 22, Rgb{1, 0.5, 0.15}, 0.5);
  cairo_save(cr);
  cairo_translate(cr, 165, 440);
  // Hull, stripe, window and fin are all given in the ship's own coordinates, so this transform
  // moves and tilts them as one.
  cairo_rotate(cr, -0.38);
  cairo_move_to(cr, -95, -14);
  cairo_curve_to(cr, -40, -34, 40, -30, 78, -8);
  cairo_curve_to(cr, 90, -2, 90, 6, 78, 12);
  cairo_curve_to(cr, 40, 30, -40, 30, -95, 16);
  cairo_close_path(cr);
  FillVertical(cr, -34, 30, Rgb{0.92, 0.93, 0.96}, Rgb{0.35, 0.38, 0.45}, 1, true);
  Ink(cr, 2);
  cairo_move_to(cr, -60, -22);
  cairo_curve_to(cr, -20, -30, 30, -26, 60, -12);
  SetRgb(cr, pal::kSuitBlue);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  RoundedRect(cr, 30, -18, 32, 14, 7);
  FillVertical(cr, -18, -4, Shade(pal::kVisor, 1.3), Shade(pal::kVisor, 0.6), 1, true);
  Ink(cr, 1.5);
  cairo_move_to(cr, -70, 14);
  cairo_line_to(cr, -95, 48);
  cairo_line_to(cr, -50, 22);
  cairo_close_path(cr);
  FillVertical(cr, 14, 48, Rgb{0.7, 0.72, 0.78}, Rgb{0.3, 0.32, 0.38}, 1, true);
  Ink(cr, 1.5);
  cairo_restore(cr);
  // sand heaped against the hull
  cairo_move_to(cr, 60, 470);
  cairo_curve_to(cr, 120, 440, 200, 470, 260, 482);
  cairo_line_to(cr, 60, 490);
  cairo_close_path(cr);
  FillVertical(cr, 440, 490, Rgb{0.8, 0.48, 0.26}, Rgb{0.6, 0.32, 0.16});
  // the pilot, from behind, looking at the horizon
  cairo_save(cr);
  cairo_translate(cr, 352, 492);
  cairo_scale(cr, 1.0, 0.3);
  Glow(cr, 0, 0, 70, Rgb{0, 0, 0}, 0.55);
  cairo_restore(cr);
  cairo_move_to(cr, 292, 504);
  for (int i = 0; i <= 24; ++i) {
    const double t = i / 24.0;
    // The power below 1 makes the mound rise steeply at its ends and flatten out on top. t must
    // stay within 0 to 1: beyond that the sine turns negative and pow returns NaN.
    const double bump = std::pow(std::sin(t * M_PI), 0.45) * (24 + 12 * Fbm(t * 5, 2, 3, c.seed + 41));
    cairo_line_to(cr, 292 + t * 118, 504 - bump);
  }
  cairo_close_path(cr);
  NoiseFill(cr, 290, 455, 120, 50, Rgb{0.3, 0.14, 0.08}, Rgb{0.7, 0.4, 0.22}, 9, c.seed + 31, 4, 1, true, 1.5);
  Ink(cr, 1.5);
  cairo_save(cr);
  cairo_translate(cr, 306, 372);
  cairo_scale(cr, 1.9, 1.9);
  // The copy draws to the same cairo context, so the translation and scale above apply to it.
  // Phase 0 is the upright pose with both feet down, and the figure's middle, 306 + 24 * 1.9,
  // falls at about x = 352, over the shadow and the mound.
  Ctx pilot = c;
  DrawPilotFigure(pilot, "up", 0.0);
  cairo_restore(cr);
  // rocks in the foreground
  for (int i = 0; i < 24; ++i) {
    // The factor y / H makes rocks lower in the picture larger, as if they were nearer. Each rock
    // takes its x, y and size from the generator in that order.
    const double x = c.rng.Range(0, W), y = c.rng.Range(500, H), r = c.rng.Range(3, 10) * (y / H);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.4, 0.8);
    cairo_arc(cr, 2, 2, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    FillBall(cr, x, y, r * 1.4, Rgb{0.85, 0.55, 0.35}, Rgb{0.5, 0.25, 0.12}, Rgb{0.2, 0.08, 0.04});
  }
  // darker bands where the menus and the medal panel sit
  cairo_rectangle(cr, 520, 0, W - 520, H);
  cairo_pattern_t* side = cairo_pattern_create_linear(520, 0, W, 0);
  cairo_pattern_add_color_stop_rgba(side, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(side, 0.3, 0, 0, 0, 0.35);
  cairo_pattern_add_color_stop_rgba(side, 1, 0, 0, 0, 0.5);
  cairo_set_source(cr, side);
  cairo_fill(cr);
  cairo_pattern_destroy(side);
  cairo_rectangle(cr, 0, 520, W, H - 520);
  cairo_pattern_t* low = cairo_pattern_create_linear(0, 520, 0, H);
  cairo_pattern_add_color_stop_rgba(low, 0, 0, 0, 0, 0);
  cairo_pattern_add_color_stop_rgba(low, 1, 0, 0, 0, 0.55);
  cairo_set_source(cr, low);
  cairo_fill(cr);
  cairo_pattern_destroy(low);
  // the title
  const std::string title = c.Str("title", "Ferrodune");
  std::string upper = title;
  // toupper needs a value that fits in an unsigned char, and plain char may be negative, hence the
  // parameter type. The conversion goes byte by byte.
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return std::toupper(ch); });
  const double tx = 270, ty = 100, size = 74;
  cairo_save(cr);
  TextPath(cr, upper, tx + 4, ty + 6, size, true);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_fill(cr);
  Glow(cr, tx, ty, 260, Rgb{1, 0.45, 0.1}, 0.25);
  // One text path is kept through two strokes and a fill and then becomes a clip. Each layer hides
  // the inner part of the one before, which leaves a rust edge 1.75 wide with 1.75 of ink outside
  // it.
  TextPath(cr, upper, tx, ty, size, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 7);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  SetRgb(cr, Rgb{0.55, 0.22, 0.08});
  cairo_set_line_width(cr, 3.5);
  cairo_stroke_preserve(cr);
  cairo_pattern_t* metal = cairo_pattern_create_linear(0, ty - size * 0.42, 0, ty + size * 0.42);
  AddStop(metal, 0, Rgb{1, 0.97, 0.9});
  AddStop(metal, 0.45, Rgb{0.98, 0.75, 0.45});
  // The steep change between 0.45 and 0.52 puts a hard line across the middle of the letters, like
  // a reflection in polished metal.
  AddStop(metal, 0.52, Rgb{0.75, 0.35, 0.14});
  AddStop(metal, 1, Rgb{0.98, 0.6, 0.25});
  cairo_set_source(cr, metal);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(metal);
  // dust worn into the letters
  cairo_clip(cr);
  NoiseFill(cr, 0, 40, W, 130, Rgb{0.4, 0.15, 0.05}, Rgb{1, 0.8, 0.5}, 6, c.seed + 77, 3, 0.18, false, 1.5);
  cairo_restore(cr);
  // subtitle bar
  RoundedRect(cr, tx - 175, ty + 44, 350, 24, 4);
  SetRgb(cr, kInk, 0.55);
  cairo_fill(cr);
  TextPath(cr, "STRANDED  ON  MARS", tx, ty + 56, 15, true);
  SetRgb(cr, Rgb{0.95, 0.78, 0.5});
  cairo_fill(cr);
}

// ------------------------------------------------------------------ system parts

void Cursor(Ctx& c) {
  cairo_t* cr = c.cr;
  // The outline takes its context as a parameter so that SoftShadow and the cursor itself can be
  // drawn from one shape.
  auto arrow = [&](cairo_t* t) {
    cairo_move_to(t, 1.5, 1.5);
    cairo_line_to(t, 17.5, 8.5);
    cairo_line_to(t, 10.5, 11);
    cairo_line_to(t, 7.5, 18);
    cairo_close_path(t);
  };
  // Frame 0 is the arrow, frame 1 the busy ring, and any other frame the crosshair.
  if (c.frame == 0) {
    SoftShadow(cr, 35, 20, arrow, 1.5, 1.5, 1, 0.6);
    arrow(cr);
    FillVertical(cr, 1, 18, Rgb{1, 0.92, 0.7}, Rgb{1, 0.5, 0.15}, 1, true);
    Ink(cr, 1.2);
  } else if (c.frame == 1) {  // busy: a ring
    cairo_arc(cr, 9, 10, 6, 0, 1.5 * M_PI);
    SetRgb(cr, Rgb{1, 0.6, 0.2});
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  } else {  // crosshair
    cairo_arc(cr, 10, 10, 6, 0, 2 * M_PI);
    cairo_move_to(cr, 10, 1);
    cairo_line_to(cr, 10, 19);
    cairo_move_to(cr, 1, 10);
    cairo_line_to(cr, 19, 10);
    SetRgb(cr, Rgb{1, 0.6, 0.2});
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  }
}

void ConsoleBack(Ctx& c) {
  // seamless: noise with a period equal to the tile, fine scanlines and a faint grid
  const int W = c.w, H = c.h;
  // Pixels of this format are 32-bit words in native byte order with colour premultiplied by
  // alpha. Alpha is always 0xFF here, so the plain colour values can be stored as they are.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < H; ++y) {
    // The stride is in bytes and may be larger than W * 4, so the row is found on the byte pointer
    // before the cast.
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < W; ++x) {
      // A period of 4 noise cells at 32 pixels each repeats every 128 pixels. The scanlines, 4
      // apart, and the grid, 32 apart, also divide 128, so edges meet when the tile's sides are
      // multiples of it.
      const double n = Fbm(x / 32.0, y / 32.0, 4, c.seed, 4);
      Rgb col = Mix(Rgb{0.02, 0.05, 0.05}, Rgb{0.08, 0.17, 0.15}, n);
      if (y % 4 == 0) col = Shade(col, 0.75);
      if (x % 32 == 0 || y % 32 == 0) col = Shade(col, 1.35);
      // Clamping comes first because brightening can push a channel past 1, and the excess would
      // spill into the neighbouring channel's bits. Adding 0.5 rounds: 0.5 becomes 128.
      auto ch = [](double u) { return static_cast<uint32_t>(std::clamp(u, 0.0, 1.0) * 255 + 0.5); };
      row[x] = 0xFF000000u | (ch(col.r) << 16) | (ch(col.g) << 8) | ch(col.b);
    }
  }
  // Cairo must be told that the pixels were changed behind its back before the surface is used as
  // a source.
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(c.cr, s, 0, 0);
  cairo_paint(c.cr);
  cairo_surface_destroy(s);
}

void ConsoleTab(Ctx& c) {
  cairo_t* cr = c.cr;
  // The upper corners are square and only the lower ones curve, so the tab looks as if it hangs
  // from the edge above it.
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, 22, 0);
  cairo_line_to(cr, 22, 11);
  cairo_curve_to(cr, 22, 15, 20, 16.5, 16, 16.5);
  cairo_line_to(cr, 6, 16.5);
  cairo_curve_to(cr, 2, 16.5, 0, 15, 0, 11);
  cairo_close_path(cr);
  FillVertical(cr, 0, 17, Rgb{0.12, 0.22, 0.2}, Rgb{0.05, 0.1, 0.09}, 0.95, true);
  SetRgb(cr, pal::kUiGreen);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Triangle(cr, 11, 7.5, 4.5, false);
  SetRgb(cr, Rgb{0.5, 1, 0.6});
  cairo_fill(cr);
}

void GuiHeader(Ctx& c) {
  cairo_t* cr = c.cr;
  const double w = c.w, h = c.h;
  if (c.frame < 3) {  // left cap, middle, right cap of a title bar
    // An end that has to join the next piece is pushed 4 beyond the pattern's edge, so no rim is
    // drawn there. Frame 0 keeps its left end, frame 2 its right end, and frame 1 runs through on
    // both sides.
    const double x0 = c.frame == 0 ? 2 : -4, x1 = c.frame == 2 ? w - 2 : w + 4;
    RoundedRect(cr, x0, 2, x1 - x0, h - 3, 5);
    FillVertical(cr, 2, h - 1, Rgb{0.35, 0.18, 0.1}, Rgb{0.15, 0.07, 0.05}, 1, true);
    SetRgb(cr, kRim);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_move_to(cr, x0 + 3, 4.5);
    cairo_line_to(cr, x1 - 3, 4.5);
    cairo_set_source_rgba(cr, 1, 0.8, 0.6, 0.25);
    cairo_stroke(cr);
  } else {  // close button, normal and pressed
    const bool pressed = c.frame == 4;
    cairo_arc(cr, w / 2, h / 2, 8, 0, 2 * M_PI);
    FillBall(cr, w / 2, h / 2, 8, pressed ? Rgb{0.8, 0.3, 0.2} : Rgb{1, 0.6, 0.4}, Rgb{0.7, 0.2, 0.1},
             Rgb{0.3, 0.05, 0.02}, true);
    Ink(cr, 1.2);
    cairo_move_to(cr, w / 2 - 3.5, h / 2 - 3.5);
    cairo_line_to(cr, w / 2 + 3.5, h / 2 + 3.5);
    cairo_move_to(cr, w / 2 + 3.5, h / 2 - 3.5);
    cairo_line_to(cr, w / 2 - 3.5, h / 2 + 3.5);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

// Nine-slice frame: corners, edges and the centre, in reading order.
void GuiBorder(Ctx& c) {
  cairo_t* cr = c.cr;
  // Frame 5, for example, is column 2 and row 1, so the frame is shifted by -48 and -24 and its
  // right-hand edge shows. Rivets at 8 and 64 fall only in the four corner pieces.
  const int col = c.frame % 3, row = c.frame / 3;
  // draw the whole 72x72 frame shifted so this pattern shows its part
  cairo_translate(cr, -col * 24, -row * 24);
  RoundedRect(cr, 3, 3, 66, 66, 8);
  SetRgb(cr, Rgb{0.05, 0.05, 0.07}, 0.8);
  cairo_fill_preserve(cr);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke_preserve(cr);
  SetRgb(cr, kRim);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (double x : {8.0, 64.0})
    for (double y : {8.0, 64.0}) Rivet(cr, x, y);
}

void GuiScroll(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 0.5, 0.5, 13, 13, 3);
  FillVertical(cr, 0, 14, Rgb{0.45, 0.25, 0.15}, Rgb{0.2, 0.1, 0.06}, 1, true);
  SetRgb(cr, kRim);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Triangle(cr, 7, 7.5, 3.5, true);
  SetRgb(cr, Rgb{1, 0.85, 0.6});
  cairo_fill(cr);
}

void GuiScrollbar(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 1, 0.5, 10, 17, 3);
  FillVertical(cr, 0, 18, Rgb{0.85, 0.5, 0.3}, Rgb{0.45, 0.2, 0.1}, 1, true);
  Ink(cr, 1);
  // The grip lines lie at 6, 9 and 12, centred on the 18-high thumb.
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 3.5, 6 + i * 3);
    cairo_line_to(cr, 8.5, 6 + i * 3);
  }
  SetRgb(cr, kInk, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void FolderIcon(Ctx& c) {
  cairo_t* cr = c.cr;
  cairo_move_to(cr, 0.5, 2);
  cairo_line_to(cr, 5, 2);
  cairo_line_to(cr, 6.5, 3.5);
  cairo_line_to(cr, 12.5, 3.5);
  cairo_line_to(cr, 12.5, 11.5);
  cairo_line_to(cr, 0.5, 11.5);
  cairo_close_path(cr);
  FillVertical(cr, 2, 12, Rgb{1, 0.8, 0.45}, Rgb{0.8, 0.45, 0.15}, 1, true);
  Ink(cr, 1);
  // The crease reuses the line width of 1 left by Ink; at y = 5.5 and unscaled it fills exactly
  // one row of pixels.
  cairo_move_to(cr, 0.5, 5.5);
  cairo_line_to(cr, 12.5, 5.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
  cairo_stroke(cr);
}

void ConnectIcon(Ctx& c) {
  cairo_t* cr = c.cr;
  // dish antenna sending waves
  cairo_save(cr);
  cairo_translate(cr, 9, 15);
  cairo_rotate(cr, -0.7);
  cairo_scale(cr, 0.55, 1);
  cairo_arc(cr, 0, 0, 8, -M_PI / 2, M_PI / 2);
  cairo_close_path(cr);
  cairo_restore(cr);
  FillVertical(cr, 7, 23, Rgb{0.95, 0.95, 0.98}, Rgb{0.45, 0.5, 0.58}, 1, true);
  Ink(cr, 1.1);
  cairo_move_to(cr, 9, 16);
  cairo_line_to(cr, 6, 23);
  cairo_line_to(cr, 13, 23);
  cairo_close_path(cr);
  SetRgb(cr, pal::kSteelDark);
  cairo_fill(cr);
  // The three arcs share one centre, with radii 4, 8 and 12, and open to the upper right. Their
  // opacity drops from 1 to 0.75 and 0.5 as the wave travels out.
  for (int i = 0; i < 3; ++i) {
    cairo_arc(cr, 12, 12, 4 + i * 4, -M_PI * 0.45, -M_PI * 0.05);
    cairo_set_source_rgba(cr, 0.4, 1, 0.6, 1 - i * 0.25);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
  }
}

void MenuScrollButton(Ctx& c) {
  cairo_t* cr = c.cr;
  // Anything but "up" draws the arrow pointing down.
  const bool up = c.Str("direction", "up") == "up";
  const bool pressed = c.frame == 1;
  Plate(cr, 2, 2, c.w - 4, c.h - 4, 6, 1.0, pressed ? Rgb{1, 0.6, 0.25} : kRim, pressed);
  // A pressed button moves its arrow down by one pixel, on top of the brighter plate and rim.
  Triangle(cr, c.w / 2.0, c.h / 2.0 + (pressed ? 1 : 0), 6.5, up);
  FillVertical(cr, c.h / 2.0 - 6, c.h / 2.0 + 6, Rgb{1, 0.9, 0.6}, Rgb{1, 0.55, 0.2}, 1, true);
  Ink(cr, 1);
}

void MenuScrollThumb(Ctx& c) {
  cairo_t* cr = c.cr;
  const bool pressed = c.frame == 1;
  RoundedRect(cr, 5, 2, c.w - 10, c.h - 4, 6);
  FillVertical(cr, 2, c.h - 2, pressed ? Rgb{1, 0.7, 0.4} : Rgb{0.9, 0.5, 0.25}, Rgb{0.45, 0.18, 0.08}, 1, true);
  Ink(cr, 1.3);
  // i runs from -1 to 1, so the grip lines stay centred whatever height the pattern has.
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, 9, c.h / 2.0 + i * 5);
    cairo_line_to(cr, c.w - 9, c.h / 2.0 + i * 5);
  }
  SetRgb(cr, kInk, 0.6);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// The map selection window. The game places it so that its list area, title,
// scroll buttons and the "Show score" button land on the wells drawn here.
// The "Select map" window: title bar, list well, scroll groove, and the
// "Show score" plate low enough to sit under the scroll-down button and high
// enough that the frame ends clear of the menu's top button.
void MenuWindow(Ctx& c) {
  cairo_t* cr = c.cr;
  // Sets the lower edge of the frame, its gradient and the bottom rivets. The plate and status
  // strip below are at fixed positions ending at 252, so a smaller value has to leave room for
  // them.
  constexpr double kBottom = 258;
  auto body = [](cairo_t* t) { RoundedRect(t, 4, 4, 229, kBottom - 4, 10); };
  body(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 4, 0, kBottom);
  AddStop(p, 0, Rgb{0.16, 0.13, 0.13}, 0.95);
  AddStop(p, 1, Rgb{0.06, 0.05, 0.06}, 0.95);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke_preserve(cr);
  SetRgb(cr, kRim);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // title bar: dark enough for a light caption
  RoundedRect(cr, 10, 10, 188, 24, 5);
  FillVertical(cr, 10, 34, Rgb{0.24, 0.12, 0.07}, Rgb{0.12, 0.06, 0.04}, 1, true);
  SetRgb(cr, Shade(kRim, 1.2));
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // list well
  RoundedRect(cr, 14, 51, 188, 158, 4);
  SetRgb(cr, Rgb{0.02, 0.03, 0.03}, 0.97);
  cairo_fill_preserve(cr);
  SetRgb(cr, Rgb{0.3, 0.18, 0.12});
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // Faint row lines every 15 pixels, the first at 69 and the last at 204, all inside the well that
  // ends at 209.
  for (int i = 0; i < 10; ++i) {
    cairo_rectangle(cr, 16, 55 + i * 15 + 14, 184, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.03);
    cairo_fill(cr);
  }
  // scroll groove
  RoundedRect(cr, 207, 40, 17, 188, 6);
  SetRgb(cr, Rgb{0.02, 0.02, 0.03}, 0.95);
  cairo_fill_preserve(cr);
  SetRgb(cr, Rgb{0.3, 0.18, 0.12});
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // "Show score" plate and a status strip
  Plate(cr, 116, 230, 106, 22, 5, 1.0);
  RoundedRect(cr, 14, 230, 94, 22, 5);
  SetRgb(cr, Rgb{0.02, 0.03, 0.03}, 0.9);
  cairo_fill(cr);
  // Purely decorative lamps: the first three are always lit, whatever the frame or settings.
  for (int i = 0; i < 5; ++i) {
    cairo_arc(cr, 26 + i * 17, 241, 3.5, 0, 2 * M_PI);
    const bool on = i < 3;
    SetRgb(cr, on ? Rgb{0.3, 0.9, 0.45} : Rgb{0.1, 0.25, 0.15});
    cairo_fill(cr);
  }
  for (double x : {12.0, 225.0})
    for (double y : {12.0, kBottom - 7}) Rivet(cr, x, y, 2.2);
}

void MenuButton(Ctx& c) {
  cairo_t* cr = c.cr;
  const bool hot = c.frame == 1;
  // The hot rectangle is 180x33 at (8, 24), but the label is drawn 3 pixels
  // above its top, so the plate sits higher to frame the text.
  if (hot) {
    cairo_save(cr);
    // The glow is squashed to 0.3 of its height around the middle of the plate, so its radius of
    // 110 reaches about 33 up and down. It is painted first, so that only the part outside the
    // plate stays visible at full strength.
    cairo_translate(cr, 98, 32);
    cairo_scale(cr, 1.0, 0.3);
    Glow(cr, 0, 0, 110, Rgb{1, 0.5, 0.15}, 0.5);
    cairo_restore(cr);
  }
  // These numbers must match the Plate call below, or the shadow will not lie under the button.
  auto plate = [](cairo_t* t) { RoundedRect(t, 6, 15, 184, 33, 9); };
  SoftShadow(cr, c.w, c.h, plate, 3, 4, 3, 0.55);
  Plate(cr, 6, 15, 184, 33, 9, 1.0, hot ? Rgb{1, 0.62, 0.25} : kRim, hot);
  // slanted cut-outs on the ends, a light strip on the left
  for (int i = 0; i < 3; ++i) {
    cairo_move_to(cr, 160 + i * 7, 42);
    cairo_line_to(cr, 166 + i * 7, 21);
    SetRgb(cr, hot ? Rgb{1, 0.6, 0.2} : Rgb{0.45, 0.25, 0.15}, 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  RoundedRect(cr, 13, 22, 5, 19, 2);
  SetRgb(cr, hot ? Rgb{1, 0.75, 0.3} : Rgb{0.35, 0.2, 0.12});
  cairo_fill(cr);
  // Centred on the light strip, and drawn after it so the light spreads over the plate.
  if (hot) Glow(cr, 15.5, 31.5, 12, Rgb{1, 0.6, 0.2}, 0.7);
}

// ------------------------------------------------------------------ HUD

// Health gauge in the lower right corner; pattern = health. Three cells, plus
// extra pips for health above three. The socket on the left holds the lives icon.
void HealthGauge(Ctx& c) {
  cairo_t* cr = c.cr;
  const int health = c.frame;
  // panel: a sweeping plate from the right edge down to the bottom
  cairo_move_to(cr, 160, 40);
  cairo_curve_to(cr, 110, 46, 70, 70, 46, 100);
  cairo_curve_to(cr, 38, 110, 30, 120, 8, 124);
  cairo_line_to(cr, 8, 150);
  cairo_line_to(cr, 160, 150);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(40, 40, 140, 150);
  AddStop(p, 0, Rgb{0.2, 0.17, 0.17}, 0.92);
  AddStop(p, 1, Rgb{0.07, 0.06, 0.07}, 0.92);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_stroke_preserve(cr);
  SetRgb(cr, kRim);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // lives socket
  cairo_arc(cr, 28, 121, 17, 0, 2 * M_PI);
  FillVertical(cr, 104, 138, Rgb{0.06, 0.06, 0.08}, Rgb{0.16, 0.14, 0.15}, 1, true);
  SetRgb(cr, kRim);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // three health cells along the curve
  const double cx[] = {72, 104, 136}, cy[] = {104, 86, 76};
  for (int i = 0; i < 3; ++i) {
    const bool lit = health > i;
    // All lit cells share one colour that tells the level: red for one, amber for two, green
    // otherwise. At zero none is lit, so the colour does not show.
    const Rgb col = health == 1 ? Rgb{1, 0.25, 0.1} : health == 2 ? Rgb{1, 0.7, 0.15} : Rgb{0.3, 0.95, 0.35};
    if (lit) Glow(cr, cx[i], cy[i], 20, col, 0.55);
    cairo_save(cr);
    cairo_translate(cr, cx[i], cy[i]);
    cairo_rotate(cr, -0.35 + i * 0.12);
    RoundedRect(cr, -12, -9, 24, 18, 6);
    // Each cell's tilted outline survives the restore, so the glow and the shading stay in the
    // panel's own coordinates.
    cairo_restore(cr);
    if (lit) {
      FillBall(cr, cx[i], cy[i], 14, Shade(col, 1.6), col, Shade(col, 0.4), true);
    } else {
      FillVertical(cr, cy[i] - 9, cy[i] + 9, Rgb{0.12, 0.1, 0.1}, Rgb{0.05, 0.04, 0.05}, 1, true);
    }
    Ink(cr, 1.5);
  }
  // extra health beyond three: small pips
  for (int i = 3; i < health; ++i) {
    // Pips run from right to left: health 5 gives two, at x = 146 and 135.
    const double x = 146 - (i - 3) * 11, y = 108;
    Glow(cr, x, y, 8, Rgb{0.4, 1, 0.5}, 0.6);
    cairo_arc(cr, x, y, 3.5, 0, 2 * M_PI);
    FillBall(cr, x, y, 3.5, Rgb{0.9, 1, 0.9}, Rgb{0.3, 0.95, 0.35}, Rgb{0.05, 0.3, 0.1});
  }
  // a medical cross rather than a word: player 2's gauge is drawn mirrored
  const double mx = 118, my = 124;
  // Both bars go into one path that is stroked before it is filled, so the fill hides the ink
  // lines where the bars cross and only the outer edge of the cross remains.
  cairo_rectangle(cr, mx - 2.5, my - 7, 5, 14);
  cairo_rectangle(cr, mx - 7, my - 2.5, 14, 5);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke_preserve(cr);
  SetRgb(cr, Rgb{0.95, 0.3, 0.25});
  cairo_fill(cr);
}

void InventoryPanel(Ctx& c) {
  cairo_t* cr = c.cr;
  Plate(cr, 2, 2, 273, 143, 10, 0.92);
  RoundedRect(cr, 10, 9, 150, 22, 4);
  FillVertical(cr, 9, 31, Rgb{0.4, 0.2, 0.1}, Rgb{0.18, 0.08, 0.05}, 1, false);
  TextPath(cr, "INVENTORY", 85, 20, 13, true);
  SetRgb(cr, Rgb{1, 0.82, 0.55});
  cairo_fill(cr);
  // four slots; drawn at (515, 456) they fall on the game's slot positions (523 + 65 j, 531)
  for (int j = 0; j < 4; ++j) {
    // Slots are 64 wide at a pitch of 65, which leaves a gap of one pixel; the last one ends at
    // 267, inside the plate. This pitch has to stay equal to the game's.
    RoundedRect(cr, 8 + 65 * j, 75, 64, 64, 6);
    SetRgb(cr, Rgb{0.02, 0.02, 0.03}, 0.9);
    cairo_fill_preserve(cr);
    SetRgb(cr, kRim);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    TextPath(cr, std::to_string(j + 1), 8 + 65 * j + 8, 83, 9, true);
    SetRgb(cr, Shade(kRim, 1.3));
    cairo_fill(cr);
  }
  // the hand slot
  RoundedRect(cr, 205, 8, 64, 60, 6);
  SetRgb(cr, Rgb{0.02, 0.02, 0.03}, 0.9);
  cairo_fill_preserve(cr);
  SetRgb(cr, Rgb{1, 0.6, 0.25});
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

void IconKeys(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 1, 2, 38, 24, 4);
  FillVertical(cr, 2, 26, Rgb{0.9, 0.9, 0.92}, Rgb{0.5, 0.52, 0.56}, 1, true);
  Ink(cr, 1.2);
  // The first two rows have six keys. The third has four and is moved in by one key pitch of 5.5,
  // which centres it under the others.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 6 - (r == 2 ? 2 : 0); ++k) {
      RoundedRect(cr, 4 + k * 5.5 + (r == 2 ? 5.5 : 0), 5 + r * 6, 4.5, 4.5, 1);
      SetRgb(cr, Rgb{0.25, 0.26, 0.3});
      cairo_fill(cr);
    }
  RoundedRect(cr, 11, 23 - 2, 18, 3, 1);
  SetRgb(cr, Rgb{0.25, 0.26, 0.3});
  cairo_fill(cr);
}

void IconMouse(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 2, 6, 22, 32, 11);
  FillVertical(cr, 6, 38, Rgb{0.95, 0.95, 0.97}, Rgb{0.5, 0.52, 0.56}, 1, true);
  Ink(cr, 1.3);
  // The button lines are two separate pieces of one path and are stroked together.
  cairo_move_to(cr, 13, 6);
  cairo_line_to(cr, 13, 18);
  cairo_move_to(cr, 2, 18);
  cairo_line_to(cr, 24, 18);
  Ink(cr, 1);
  RoundedRect(cr, 11.5, 9, 3, 6, 1.5);
  SetRgb(cr, pal::kVisor);
  cairo_fill(cr);
  cairo_move_to(cr, 13, 6);
  cairo_curve_to(cr, 13, 2, 18, 2, 20, 0);
  Ink(cr, 1.2);
}

// A snapshot pinned up in the outpost: the pilot waving in front of the ship.
void CrewPhoto(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 1, 1, c.w - 2, c.h - 2, 3);
  FillVertical(cr, 0, c.h, Rgb{0.97, 0.95, 0.9}, Rgb{0.85, 0.82, 0.76});
  cairo_save(cr);
  // cairo_clip uses up the path, so the same rectangle is added again before it can be filled with
  // sky.
  cairo_rectangle(cr, 10, 10, c.w - 20, 170);
  cairo_clip(cr);
  cairo_rectangle(cr, 10, 10, c.w - 20, 170);
  FillVertical(cr, 10, 180, Rgb{0.3, 0.15, 0.25}, Rgb{0.95, 0.6, 0.35});
  cairo_rectangle(cr, 10, 130, c.w - 20, 50);
  FillVertical(cr, 130, 180, Rgb{0.75, 0.42, 0.22}, Rgb{0.5, 0.25, 0.12});
  Glow(cr, 120, 120, 60, Rgb{1, 0.85, 0.6}, 0.6);
  cairo_translate(cr, 34, 40);
  cairo_scale(cr, 2.0, 2.0);
  Ctx pilot = c;
  // Phase 0.25 is the widest swing of the front view: one boot is raised, by 8 pixels at this
  // scale, and the gloves are at different heights. The clip keeps the enlarged figure inside the
  // print.
  DrawPilotFigure(pilot, "down", 0.25);
  cairo_restore(cr);
  // a little sepia fade over the print
  cairo_rectangle(cr, 10, 10, c.w - 20, 170);
  cairo_set_source_rgba(cr, 0.6, 0.45, 0.25, 0.15);
  cairo_fill(cr);
  TextPath(cr, "Day 1 on Mars", c.w / 2.0, 205, 14, false);
  SetRgb(cr, Rgb{0.2, 0.2, 0.45});
  cairo_fill(cr);
}

}  // namespace

// The recipe functions are private to this source, so this map is the only way to reach them. A
// new recipe has to be entered here under the name by which it will be looked up.
void RegisterUiRecipes(RecipeMap& m) {
  m["crew_photo"] = CrewPhoto;
  m["key_hint"] = KeyHint;
  m["medal_sheet"] = MedalSheet;
  m["medal_icon"] = MedalIcon;
  m["menu_background"] = MenuBackground;
  m["cursor"] = Cursor;
  m["console_back"] = ConsoleBack;
  m["console_tab"] = ConsoleTab;
  m["gui_header"] = GuiHeader;
  m["gui_border"] = GuiBorder;
  m["gui_scroll"] = GuiScroll;
  m["gui_scrollbar"] = GuiScrollbar;
  m["folder_icon"] = FolderIcon;
  m["connect_icon"] = ConnectIcon;
  m["menu_scroll_button"] = MenuScrollButton;
  m["menu_scroll_thumb"] = MenuScrollThumb;
  m["menu_window"] = MenuWindow;
  m["menu_button"] = MenuButton;
  m["health_gauge"] = HealthGauge;
  m["inventory_panel"] = InventoryPanel;
  m["icon_keys"] = IconKeys;
  m["icon_mouse"] = IconMouse;
}

}  // namespace art
