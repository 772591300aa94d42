// The arena: floors, tile sets, destructible walls, gates, spike traps and scenery.
#include <algorithm>
#include <cmath>
#include <vector>

#include "recipes.h"

namespace art {
namespace {

const Rgb kInk{0.08, 0.06, 0.06};

// The palette of one mood. top_dark and top_light bound the noise on upper faces, front colours
// the side facing the viewer, crack draws surface lines, and accent goes on lamps and painted
// marks.
struct Mood {
  Rgb top_light, top_dark, front, crack, accent;
  double noise_scale;
};

// Ends in the sand palette, which also serves names not listed here. ArenaFloor and Block instead
// end in their ice branch, so a new mood needs its own case in each of them.
Mood MoodOf(const std::string& name) {
  if (name == "rock")
    return {Rgb{0.45, 0.36, 0.33}, Rgb{0.22, 0.18, 0.18}, Rgb{0.14, 0.11, 0.11},
            Rgb{0.08, 0.06, 0.06}, Rgb{1.0, 0.45, 0.12},  8};
  if (name == "base")
    return {Rgb{0.62, 0.65, 0.68}, Rgb{0.36, 0.39, 0.43}, Rgb{0.20, 0.22, 0.25},
            Rgb{0.12, 0.13, 0.15}, Rgb{1.0, 0.70, 0.10},  30};
  if (name == "ice")
    return {Rgb{0.86, 0.95, 1.0}, Rgb{0.45, 0.66, 0.86}, Rgb{0.22, 0.36, 0.56},
            Rgb{0.95, 1.0, 1.0},  Rgb{0.45, 0.95, 1.0},  14};
  return {Rgb{0.93, 0.70, 0.46}, Rgb{0.72, 0.45, 0.26}, Rgb{0.45, 0.24, 0.13},
          Rgb{0.38, 0.20, 0.10}, Rgb{0.95, 0.55, 0.20}, 10};
}

// ------------------------------------------------------------------ floors

struct Voronoi {
  // Distances to the nearest and second nearest point. They are equal on the border between two
  // cells, so f2 - f1 tells how far a pixel is from a crack.
  double f1, f2;
  // Hash of the nearest point, the same for every pixel of a cell, so it can give the whole slab
  // one tone.
  uint32_t id;
};

// Cuts the plane into squares of the given size, each holding one point placed by a hash, and
// finds the two points closest to (x, y). The 3 by 3 search is needed because a point in a
// neighbouring square can be closer than the one in the pixel's own square. The result depends on
// the arguments alone, so pixels can be computed in any order.
Voronoi Cells(double x, double y, double size, uint32_t seed) {
  // floor, not a cast, because ArenaFloor also asks for x - 1.5: at x = 0 that must fall in square
  // -1, where truncation would give 0.
  const int cx = static_cast<int>(std::floor(x / size)), cy = static_cast<int>(std::floor(y / size));
  Voronoi v{1e9, 1e9, 0};
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      const int gx = cx + i, gy = cy + j;
      uint32_t h = static_cast<uint32_t>(gx) * 73856093u ^ static_cast<uint32_t>(gy) * 19349663u ^ seed * 83492791u;
      h = (h ^ (h >> 13)) * 1274126177u;
      // Keeps the point between 0.1 and 0.9 of its square, so two points never coincide. Low bits
      // of 0x8000 give about 0.5, which with gx = 2 and size 62 puts px near 155.
      const double px = (gx + ((h & 0xFFFF) / 65535.0) * 0.8 + 0.1) * size;
      const double py = (gy + (((h >> 16) & 0xFFFF) / 65535.0) * 0.8 + 0.1) * size;
      const double d = std::hypot(x - px, y - py);
      if (d < v.f1) {
        v.f2 = v.f1;
        v.f1 = d;
        v.id = h;
      } else if (d < v.f2) {
        v.f2 = d;
      }
    }
  return v;
}

// Paints a full-size floor in two passes. The first computes each pixel from noise and writes it
// straight into an image surface, so it depends on c.seed and position alone; the second draws
// stones and craters over it from c.rng. Since c.rng is read in sequence, an extra draw shifts
// everything after it.
void ArenaFloor(Ctx& c) {
  const std::string mood = c.Str("mood", "sand");
  const int W = c.w, H = c.h;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const uint32_t seed = c.seed;
  for (int y = 0; y < H; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < W; ++x) {
      // Most layers add their own offset to the seed, so that they do not follow one another's
      // pattern; the divisor sets the size of the features in pixels.
      const double n = Fbm(x / 150.0, y / 150.0, 5, seed);
      const double fine = ValueNoise(x / 2.0, y / 2.0, seed + 7);
      Rgb col;
      if (mood == "sand") {
        const double warp = Fbm(x / 70.0, y / 70.0, 3, seed + 3);
        // Ripples run nearly level: the phase grows mostly with y and repeats about every 41
        // pixels (6.5 times 2 pi), and warp bends the lines.
        const double ripple = std::sin((x * 0.32 + y * 0.95) / 6.5 + warp * 9.0);
        col = Mix(pal::kSand, pal::kSandLight, std::clamp(n * 1.5 - 0.2, 0.0, 1.0));
        const double patch = Fbm(x / 260.0, y / 260.0, 3, seed + 11);
        // Rust starts where patch passes 0.55 and reaches its cap of 0.55 at 0.77, so some sand
        // always shows through.
        col = Mix(col, pal::kRust, std::clamp((patch - 0.55) * 2.5, 0.0, 0.55));
        col = Shade(col, 1.0 + ripple * 0.045 * (0.5 + warp) + (fine - 0.5) * 0.08);
      } else if (mood == "rock") {
        const Voronoi v = Cells(x, y, 62, seed);
        // 0 on the border between two slabs, 1 once the distances differ by 3 or more; the shade
        // below then runs from 0.55 to full.
        const double crack = std::clamp((v.f2 - v.f1) / 3.0, 0.0, 1.0);
        const double tone = (v.id & 255) / 255.0;
        col = Mix(Rgb{0.30, 0.17, 0.12}, Rgb{0.50, 0.30, 0.21}, std::clamp(n * 1.3 - 0.15 + tone * 0.25, 0.0, 1.0));
        col = Shade(col, 0.55 + 0.45 * crack);
        // lit upper lip of each crack
        const Voronoi v2 = Cells(x - 1.5, y - 1.5, 62, seed);
        if (v2.f2 - v2.f1 < 1.5 && crack > 0.6) col = Shade(col, 1.18);
        col = Shade(col, 1.0 + (fine - 0.5) * 0.12);
      } else if (mood == "base") {
        // Position inside a 48 pixel plate. The shifts of 8 and 12 match the arena cells of
        // WriteScenes, which start at 48 * c - 8 and 48 * r - 12, so seams run along tile edges: x
        // = 40 gives u = 0, just where column 1 begins.
        const int u = ((x + 8) % 48 + 48) % 48, v = ((y + 12) % 48 + 48) % 48;
        // One number per plate, spread by a multiplicative hash whose top byte gives plate a value
        // from 0 to 1. The upper left plate has cell 0 and plate 0, which falls below 0.08 and so
        // gets the hazard stripes.
        const int cell = ((x + 8) / 48) * 31 + ((y + 12) / 48) * 17;
        const double plate = ((cell * 2654435761u) >> 24) / 255.0;
        col = Mix(Rgb{0.30, 0.32, 0.35}, Rgb{0.44, 0.46, 0.49}, 0.35 + plate * 0.3 + (n - 0.5) * 0.5);
        // brushed metal
        col = Shade(col, 1.0 + (ValueNoise(x / 40.0, y / 1.5, seed + 5) - 0.5) * 0.10);
        // Tested from the seam inwards: two dark pixels, two lit ones, then a dim far edge at 46
        // and 47. The order settles corners, where u and v may match different cases.
        if (u < 2 || v < 2)
          col = Shade(col, 0.55);
        else if (u < 4 || v < 4)
          col = Shade(col, 1.18);
        else if (u > 45 || v > 45)
          col = Shade(col, 0.8);
        for (int rx : {7, 40})
          for (int ry : {7, 40}) {
            const double d = std::hypot(u - rx, v - ry);
            if (d < 2.4)
              col = Shade(Rgb{0.55, 0.57, 0.6}, d < 1.2 && u < rx ? 1.3 : 0.9);
            else if (d < 3.3 && u > rx && v > ry)
              col = Shade(col, 0.7);
          }
        // grating on some plates
        if (plate > 0.82 && u > 8 && u < 40 && v > 8 && v < 40 && ((u / 3) % 2 == 0)) col = Shade(col, 0.45);
        // hazard stripes along some seams
        if (plate < 0.08 && v > 40 && v < 46) col = (((u + v) / 5) % 2) ? Rgb{0.9, 0.68, 0.1} : Rgb{0.12, 0.12, 0.12};
        // drifted sand in the low spots
        const double drift = Fbm(x / 110.0, y / 110.0, 4, seed + 21);
        // Sand goes on after the rivets, gratings and stripes, so it covers them. It begins at a
        // drift of 0.52 and is capped at 0.75 from 0.77 upwards.
        col = Mix(col, pal::kSand, std::clamp((drift - 0.52) * 3.0, 0.0, 0.75) * (0.8 + fine * 0.2));
        col = Shade(col, 1.0 + (fine - 0.5) * 0.06);
      } else {  // ice
        const Voronoi v = Cells(x, y, 85, seed);
        const double crack = std::clamp((v.f2 - v.f1) / 2.2, 0.0, 1.0);
        const double depth = Fbm(x / 90.0, y / 90.0, 5, seed + 13);
        col = Mix(Rgb{0.20, 0.38, 0.60}, Rgb{0.70, 0.86, 0.96}, std::clamp(depth * 1.4 - 0.15, 0.0, 1.0));
        col = Mix(col, Rgb{0.93, 0.97, 1.0}, (1.0 - crack) * 0.7);
        const double snow = Fbm(x / 120.0, y / 120.0, 4, seed + 29);
        col = Mix(col, Rgb{0.94, 0.96, 0.99}, std::clamp((snow - 0.58) * 3.0, 0.0, 0.85));
        col = Shade(col, 1.0 + (fine - 0.5) * 0.07);
      }
      // warm key light from the upper left, darker corners
      const double dx = (x - W * 0.35) / W, dy = (y - H * 0.3) / H;
      // Brightest at 35 percent across and 30 percent down, with 1.08. In the far lower right
      // corner dx = 0.65 and dy = 0.7, giving 1.08 - 0.45 * 0.9125, about 0.67.
      const double light = 1.08 - 0.45 * (dx * dx + dy * dy);
      col = Shade(col, std::clamp(light, 0.6, 1.1));
      // Clamping comes first since shading can push a channel past 1, which would spill into its
      // neighbour when shifted; adding 0.5 rounds to nearest.
      auto ch = [](double u) { return static_cast<uint32_t>(std::clamp(u, 0.0, 1.0) * 255 + 0.5); };
      // Alpha is full, so the premultiplied form cairo expects equals the plain colour.
      row[x] = 0xFF000000u | (ch(col.r) << 16) | (ch(col.g) << 8) | ch(col.b);
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(c.cr, s, 0, 0);
  cairo_paint(c.cr);
  cairo_surface_destroy(s);
  cairo_t* cr = c.cr;
  // loose stones with a shadow on their lower right
  if (mood != "base") {
    const int stones = mood == "ice" ? 40 : 140;
    for (int i = 0; i < stones; ++i) {
      const double x = c.rng.Range(0, W), y = c.rng.Range(0, H), r = c.rng.Range(1.2, mood == "rock" ? 4.5 : 3.2);
      Rgb base = mood == "ice" ? Rgb{0.55, 0.65, 0.75} : mood == "rock" ? pal::kBasaltLight : pal::kRust;
      cairo_save(cr);
      cairo_translate(cr, x + r * 0.4, y + r * 0.45);
      cairo_scale(cr, 1.2, 0.8);
      cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      cairo_fill(cr);
      cairo_restore(cr);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1.2, 0.85);
      cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
      FillBall(cr, 0, 0, r, Shade(base, 1.35), base, Shade(base, 0.55));
      cairo_restore(cr);
    }
  }
  if (mood == "sand" || mood == "rock") {
    // a few shallow craters
    for (int i = 0; i < 5; ++i) {
      // The margin of 60 keeps a crater whole inside the floor, as its outline reaches at most 34
      // * 1.25 = 42.5 from the centre. It needs a pattern wider and higher than 120.
      const double x = c.rng.Range(60, W - 60), y = c.rng.Range(60, H - 60), r = c.rng.Range(14, 34);
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1.0, 0.8);
      // The inner circle is shifted to the upper left, so the darkest part sits under the wall
      // nearest the light, as in a hollow. The light ring at 0.8 falls at about radius r, and the
      // last stop is transparent, so the outline leaves no hard edge.
      cairo_pattern_t* p = cairo_pattern_create_radial(-r * 0.25, -r * 0.25, r * 0.1, 0, 0, r * 1.25);
      cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.28);
      cairo_pattern_add_color_stop_rgba(p, 0.7, 0, 0, 0, 0.12);
      cairo_pattern_add_color_stop_rgba(p, 0.8, 1, 0.9, 0.7, 0.18);
      cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.7, 0);
      cairo_set_source(cr, p);
      cairo_arc(cr, 0, 0, r * 1.25, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      cairo_restore(cr);
    }
  }
}

// ------------------------------------------------------------------ blocks

// A raised block filling the cell: lit top face, darker front face below it.
void Block(Ctx& c, const Mood& m, const std::string& mood, int variant, bool cracked) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  // The top face is 46 - 9 - 2 = 35 high and starts at 2, so it ends at 37 and leaves the lower
  // part of the first rectangle showing as the front face.
  const double front_h = 9;
  RoundedRect(cr, 0.5, 0.5, 47, 47, 4);
  FillVertical(cr, 30, 48, Shade(m.front, 1.2), Shade(m.front, 0.7), 1, true);
  SetRgb(cr, kInk, 0.9);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  RoundedRect(cr, 2, 2, 44, 46 - front_h - 2, 3.5);
  // variant * 13 moves the noise seed, so blocks of one file differ in grain. The path has to
  // survive this call, as the light gradient and the outline below reuse it.
  NoiseFill(cr, 0, 0, 48, 48, m.top_dark, m.top_light, m.noise_scale, c.seed + variant * 13, 4, 1.0, true, 1.6);
  // light from the upper left
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 48, 40);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.85, 0.25);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.25);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, kInk, 0.7);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // bevel highlight
  cairo_move_to(cr, 4, 36);
  cairo_line_to(cr, 4, 5);
  cairo_curve_to(cr, 4, 4, 4, 4, 5, 4);
  cairo_line_to(cr, 43, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, mood == "ice" ? 0.7 : 0.35);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  if (mood == "sand") {
    // strata bands of the sandstone
    for (int i = 0; i < 3; ++i) {
      // Bands start 9 apart and stray by at most 2 + 1.2 each, so neighbours keep at least 2.6
      // pixels between their centres.
      double y = 10 + i * 9 + rng.Range(-2, 2);
      cairo_move_to(cr, 3, y);
      for (int x = 3; x <= 45; x += 6) cairo_line_to(cr, x, y + rng.Range(-1.2, 1.2));
      SetRgb(cr, m.crack, 0.35);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }
    for (int y = 40; y < 47; y += 3) {
      cairo_move_to(cr, 2, y);
      cairo_line_to(cr, 46, y + rng.Range(-0.5, 0.5));
      SetRgb(cr, m.crack, 0.3);
      cairo_set_line_width(cr, 0.8);
      cairo_stroke(cr);
    }
  } else if (mood == "rock") {
    // facets of a basalt column top
    double cx = 24 + rng.Range(-4, 4), cy = 19 + rng.Range(-3, 3);
    // All five rays go into one path and are stroked once, so the translucent colour does not
    // build up where they meet.
    for (int i = 0; i < 5; ++i) {
      double a = i * 2 * M_PI / 5 + rng.Range(-0.3, 0.3);
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + std::cos(a) * 30, cy + std::sin(a) * 30);
    }
    SetRgb(cr, m.crack, 0.45);
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
      cairo_arc(cr, rng.Range(6, 42), rng.Range(6, 34), rng.Range(0.6, 1.4), 0, 2 * M_PI);
      SetRgb(cr, Rgb{0.9, 0.4, 0.2}, 0.35);
      cairo_fill(cr);
    }
  } else if (mood == "base") {
    RoundedRect(cr, 7, 7, 34, 25, 2);
    SetRgb(cr, kInk, 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (double rx : {6.0, 42.0})
      for (double ry : {6.0, 33.0}) {
        cairo_arc(cr, rx, ry, 1.8, 0, 2 * M_PI);
        FillBall(cr, rx, ry, 1.8, Rgb{0.9, 0.9, 0.92}, Rgb{0.55, 0.57, 0.6}, Rgb{0.25, 0.26, 0.3});
      }
    // Variants 1, 5 and 9, and also the pipes of Special, which ask for variant 5.
    if (variant % 4 == 1) {  // hazard band on the front face
      cairo_save(cr);
      cairo_rectangle(cr, 2, 40, 44, 6);
      cairo_clip(cr);
      for (int x = -10; x < 50; x += 8) {
        cairo_move_to(cr, x, 46);
        cairo_line_to(cr, x + 4, 46);
        cairo_line_to(cr, x + 10, 40);
        cairo_line_to(cr, x + 6, 40);
        cairo_close_path(cr);
      }
      SetRgb(cr, Rgb{0.95, 0.72, 0.1});
      cairo_fill(cr);
      cairo_restore(cr);
    }
    if (variant % 4 == 2) {  // vent slots
      for (int i = 0; i < 4; ++i) {
        RoundedRect(cr, 12, 11 + i * 5, 24, 2.5, 1);
        SetRgb(cr, kInk, 0.7);
        cairo_fill(cr);
      }
    }
  } else {  // ice
    for (int i = 0; i < 3; ++i) {
      double x = rng.Range(8, 40);
      cairo_move_to(cr, x, 5);
      cairo_line_to(cr, x - rng.Range(4, 10), 35);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
      cairo_set_line_width(cr, rng.Range(1.5, 3.5));
      cairo_stroke(cr);
    }
    cairo_move_to(cr, 6, 10);
    cairo_line_to(cr, 14, 6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  if (cracked) {
    double x = rng.Range(14, 34), y = 4;
    cairo_move_to(cr, x, y);
    // Walks down from y = 4 in steps of 4 to 8, so the crack takes five to ten steps and ends
    // somewhere from 44 to 52.
    while (y < 44) {
      x += rng.Range(-5, 5);
      y += rng.Range(4, 8);
      cairo_line_to(cr, x, y);
    }
    SetRgb(cr, mood == "ice" ? Rgb{1, 1, 1} : kInk, 0.8);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  }
  // chipped corners
  if (variant % 2 == 0 && mood != "base") {
    double x = rng.Range(8, 38);
    cairo_move_to(cr, x, 2);
    cairo_line_to(cr, x + 4, 5);
    cairo_line_to(cr, x + 7, 2);
    SetRgb(cr, kInk, 0.6);
    cairo_fill(cr);
  }
}

// Something standing on the floor: boulder, machine or ice spire (corners stay clear).
void Tank(Ctx& c) {
  cairo_t* cr = c.cr;
  auto round = [](cairo_t* t) { cairo_arc(t, 24, 24, 20, 0, 2 * M_PI); };
  // The shadow takes the outline as a function and is laid first; the same outline is then built
  // again on cr for the body.
  SoftShadow(cr, 48, 48, round, 3, 4, 3, 0.5);
  cairo_arc(cr, 24, 24, 20, 0, 2 * M_PI);
  FillBall(cr, 24, 24, 20, Rgb{0.95, 0.95, 0.97}, Rgb{0.62, 0.65, 0.7}, Rgb{0.25, 0.27, 0.3}, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  cairo_arc(cr, 24, 24, 14, 0, 2 * M_PI);
  SetRgb(cr, Rgb{0.85, 0.55, 0.1});
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_arc(cr, 24, 24, 5, 0, 2 * M_PI);
  FillBall(cr, 24, 24, 5, pal::kSteel, pal::kSteelDark, kInk, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  cairo_move_to(cr, 24, 19);
  cairo_line_to(cr, 24, 29);
  cairo_move_to(cr, 19, 24);
  cairo_line_to(cr, 29, 24);
  SetRgb(cr, Rgb{0.8, 0.15, 0.1});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

void Generator(Ctx& c, const Mood& m) {
  cairo_t* cr = c.cr;
  auto box = [](cairo_t* t) { RoundedRect(t, 3, 3, 42, 43, 5); };
  SoftShadow(cr, 48, 48, box, 3, 4, 3, 0.5);
  RoundedRect(cr, 3, 3, 42, 43, 5);
  FillVertical(cr, 3, 46, Shade(m.top_light, 1.05), m.front, 1, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_arc(cr, 24, 22, 14, 0, 2 * M_PI);
  SetRgb(cr, Rgb{0.05, 0.05, 0.06});
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {  // fan blades
    // Blades are 0.7 wide at a spacing of about 1.26 radians, which leaves gaps a little narrower
    // than the blades; the frame number sets how far the fan is turned.
    const double a = i * 2 * M_PI / 5 + c.frame * 0.4;
    cairo_move_to(cr, 24, 22);
    cairo_arc(cr, 24, 22, 12, a, a + 0.7);
    cairo_close_path(cr);
  }
  SetRgb(cr, pal::kSteel);
  cairo_fill(cr);
  cairo_arc(cr, 24, 22, 3, 0, 2 * M_PI);
  SetRgb(cr, m.accent);
  cairo_fill(cr);
  cairo_arc(cr, 24, 22, 14, 0, 2 * M_PI);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  Glow(cr, 39, 40, 5, Rgb{0.3, 1, 0.4}, 0.8);
}

// Draws a standing object with its shadow. On base, variant % 3 chooses between the console drawn
// here (0), Tank (1) and Generator (2); the other moods always get a boulder, and there variant
// changes the noise and the number of cracks.
void Obstacle(Ctx& c, const Mood& m, const std::string& mood, int variant) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  if (mood == "base" && variant % 3 == 1) return Tank(c);
  if (mood == "base" && variant % 3 == 2) return Generator(c, m);
  // Used for the shadow and again for the body, so it works from mood and variant alone: a random
  // draw here would give the two different outlines.
  auto shape = [&](cairo_t* t) {
    if (mood == "base") {
      RoundedRect(t, 3, 3, 42, 43, 5);
    } else {
      cairo_save(t);
      cairo_translate(t, 24, 25);
      cairo_scale(t, 1.0, 0.92);
      cairo_new_sub_path(t);
      for (int i = 0; i < 12; ++i) {
        double a = i * 2 * M_PI / 12;
        double r = 21.5 + ((variant * 7 + i * 5) % 5) * 0.5;
        cairo_line_to(t, std::cos(a) * r, std::sin(a) * r);
      }
      cairo_close_path(t);
      cairo_restore(t);
    }
  };
  SoftShadow(cr, 48, 48, shape, 3, 4, 3, 0.5);
  shape(cr);
  if (mood == "base") {
    FillVertical(cr, 3, 46, Shade(m.top_light, 1.05), m.front, 1, true);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // machine face: screen, lights, grille
    RoundedRect(cr, 9, 8, 30, 15, 2);
    FillVertical(cr, 8, 23, Rgb{0.05, 0.18, 0.16}, Rgb{0.02, 0.08, 0.08}, 1, true);
    SetRgb(cr, kInk);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
      cairo_move_to(cr, 12, 12 + i * 4);
      cairo_line_to(cr, 12 + rng.Range(8, 24), 12 + i * 4);
      cairo_set_source_rgba(cr, 0.3, 1.0, 0.6, 0.8);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
    }
    const Rgb lights[] = {Rgb{1, 0.3, 0.2}, Rgb{1, 0.8, 0.2}, Rgb{0.3, 1, 0.4}};
    for (int i = 0; i < 3; ++i) {
      Glow(cr, 13 + i * 6, 29, 4, lights[(i + variant) % 3], 0.6);
      cairo_arc(cr, 13 + i * 6, 29, 1.6, 0, 2 * M_PI);
      SetRgb(cr, lights[(i + variant) % 3]);
      cairo_fill(cr);
    }
    for (int i = 0; i < 4; ++i) {
      cairo_rectangle(cr, 31, 27 + i * 3, 8, 1.5);
      SetRgb(cr, kInk, 0.7);
      cairo_fill(cr);
    }
  } else {
    NoiseFill(cr, 0, 0, 48, 48, mood == "ice" ? m.top_dark : m.front, m.top_light, m.noise_scale,
              c.seed + 100 + variant, 4, 1.0, true, 1.5);
    if (mood == "ice") {  // frozen boulder: a dark stone seen through the ice
      cairo_save(cr);
      cairo_clip_preserve(cr);
      cairo_arc(cr, 26, 28, 12, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 0.15, 0.2, 0.3, 0.45);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(16, 14, 2, 24, 26, 28);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.85, mood == "ice" ? 0.45 : 0.3);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetRgb(cr, kInk, 0.85);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // a few cracks or facets
    for (int i = 0; i < 2 + variant % 3; ++i) {
      double x = rng.Range(12, 36), y = rng.Range(10, 34);
      cairo_move_to(cr, x, y);
      cairo_rel_line_to(cr, rng.Range(-7, 7), rng.Range(-7, 7));
      cairo_rel_line_to(cr, rng.Range(-5, 5), rng.Range(-5, 5));
      SetRgb(cr, mood == "ice" ? Rgb{1, 1, 1} : kInk, 0.55);
      cairo_set_line_width(cr, 1.1);
      cairo_stroke(cr);
    }
  }
}

// Flat marks on the floor, with kinds 0 to 8 by case and the rest drawn as an arrow. Nothing fills
// the whole cell, so the floor beneath shows round the mark.
void Decoration(Ctx& c, const Mood& m, const std::string& mood, int kind) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  const Rgb dark = mood == "ice" ? Rgb{0.15, 0.3, 0.5} : Rgb{0.15, 0.08, 0.05};
  switch (kind) {
    case 0: {  // crack
      double x = 6, y = rng.Range(14, 34);
      cairo_move_to(cr, x, y);
      while (x < 42) {
        x += rng.Range(4, 8);
        y += rng.Range(-5, 5);
        cairo_line_to(cr, x, y);
        if (rng.Int(3) == 0) {
          cairo_rel_line_to(cr, rng.Range(-4, 4), rng.Range(3, 7));
          // Returns from the tip of the side branch, so the main crack goes on from its own line.
          cairo_move_to(cr, x, y);
        }
      }
      SetRgb(cr, mood == "ice" ? Rgb{1, 1, 1} : dark, 0.75);
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
      break;
    }
    case 1:  // pebbles
      for (int i = 0; i < 9; ++i) {
        double x = rng.Range(8, 40), y = rng.Range(8, 40), r = rng.Range(1.5, 4);
        cairo_arc(cr, x + 1, y + 1.2, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        FillBall(cr, x, y, r, Shade(m.top_light, 1.2), m.top_dark, m.front);
      }
      break;
    case 2: {  // small crater
      cairo_save(cr);
      cairo_translate(cr, 24, 24);
      cairo_scale(cr, 1, 0.8);
      cairo_pattern_t* p = cairo_pattern_create_radial(-4, -4, 1, 0, 0, 20);
      cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.45);
      cairo_pattern_add_color_stop_rgba(p, 0.7, 0, 0, 0, 0.2);
      cairo_pattern_add_color_stop_rgba(p, 0.82, 1, 0.95, 0.85, 0.3);
      cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
      cairo_set_source(cr, p);
      cairo_arc(cr, 0, 0, 20, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      cairo_restore(cr);
      break;
    }
    case 3:  // boot prints walking across
      for (int i = 0; i < 4; ++i) {
        double x = 6 + i * 11, y = 20 + (i % 2) * 9;
        RoundedRect(cr, x, y, 7, 4.5, 2);
        SetRgb(cr, dark, 0.35);
        cairo_fill(cr);
      }
      break;
    case 4: {  // stain
      cairo_save(cr);
      cairo_translate(cr, 24, 24);
      // Six discs filled one by one at 0.18, so overlaps darken: where all six meet, 1 - 0.82^6
      // gives about 0.70.
      for (int i = 0; i < 6; ++i) {
        cairo_arc(cr, rng.Range(-9, 9), rng.Range(-7, 7), rng.Range(5, 11), 0, 2 * M_PI);
        SetRgb(cr, mood == "base" ? Rgb{0.05, 0.05, 0.07} : mood == "ice" ? Rgb{0.3, 0.55, 0.8} : pal::kRustDark, 0.18);
        cairo_fill(cr);
      }
      cairo_restore(cr);
      break;
    }
    case 5: {  // floor grate
      RoundedRect(cr, 8, 8, 32, 32, 3);
      FillVertical(cr, 8, 40, pal::kSteel, pal::kSteelDark, 1, true);
      SetRgb(cr, kInk);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, 11, 11 + i * 5, 26, 2.5);
        SetRgb(cr, Rgb{0.03, 0.03, 0.04});
        cairo_fill(cr);
      }
      break;
    }
    case 6: {  // cable
      cairo_move_to(cr, 0, 18);
      cairo_curve_to(cr, 14, 8, 22, 38, 48, 28);
      SetRgb(cr, kInk, 0.9);
      cairo_set_line_width(cr, 4.5);
      cairo_stroke_preserve(cr);
      SetRgb(cr, Rgb{0.2, 0.22, 0.25});
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      break;
    }
    case 7:  // scrap bolts and plates
      for (int i = 0; i < 5; ++i) {
        double x = rng.Range(8, 38), y = rng.Range(8, 38);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rng.Range(0, M_PI));
        cairo_rectangle(cr, -3, -2, rng.Range(5, 9), 4);
        FillVertical(cr, -2, 2, pal::kSteel, pal::kSteelDark, 1, true);
        SetRgb(cr, kInk, 0.8);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
      break;
    case 8: {  // painted landing mark
      cairo_arc(cr, 24, 24, 17, 0, 2 * M_PI);
      SetRgb(cr, m.accent, 0.45);
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      cairo_move_to(cr, 17, 14);
      cairo_line_to(cr, 17, 34);
      cairo_move_to(cr, 31, 14);
      cairo_line_to(cr, 31, 34);
      cairo_move_to(cr, 17, 24);
      cairo_line_to(cr, 31, 24);
      // Still uses the colour and width set for the ring, since stroking clears only the path.
      cairo_stroke(cr);
      break;
    }
    default: {  // arrow
      cairo_move_to(cr, 10, 20);
      cairo_line_to(cr, 26, 20);
      cairo_line_to(cr, 26, 12);
      cairo_line_to(cr, 40, 24);
      cairo_line_to(cr, 26, 36);
      cairo_line_to(cr, 26, 28);
      cairo_line_to(cr, 10, 28);
      cairo_close_path(cr);
      SetRgb(cr, m.accent, 0.45);
      cairo_fill(cr);
      break;
    }
  }
}

// Draws the one-off tiles. Kinds 0 to 3 build on a Block and paint over its top; the rest stand
// alone on a transparent cell. The Block variants are fixed numbers, chosen for the extras that
// Block adds or leaves out.
void Special(Ctx& c, const Mood& m, const std::string& mood, int kind) {
  cairo_t* cr = c.cr;
  switch (kind) {
    case 0:  // block with a lamp
      Block(c, m, mood, 0, false);
      Glow(cr, 24, 20, 20, m.accent, 0.55);
      cairo_arc(cr, 24, 20, 5, 0, 2 * M_PI);
      FillBall(cr, 24, 20, 5, Rgb{1, 1, 0.9}, m.accent, Shade(m.accent, 0.5), true);
      SetRgb(cr, kInk);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      break;
    case 1:  // hazard block
      // Variant 3 is odd and matches neither metal extra, so no chip, band or vents disturb the
      // stripes.
      Block(c, m, mood, 3, false);
      cairo_save(cr);
      RoundedRect(cr, 6, 6, 36, 28, 2);
      // Keeping the path lets one rectangle serve both as the clip and as the black ground.
      cairo_clip_preserve(cr);
      SetRgb(cr, Rgb{0.1, 0.1, 0.1});
      cairo_fill(cr);
      // Each stripe moves 30 pixels to the right on its way up, so the first starts at -30 to
      // cover the left side; 5 wide every 10 gives equal black and yellow.
      for (int x = -30; x < 50; x += 10) {
        cairo_move_to(cr, x, 40);
        cairo_line_to(cr, x + 5, 40);
        cairo_line_to(cr, x + 35, 0);
        cairo_line_to(cr, x + 30, 0);
        cairo_close_path(cr);
      }
      SetRgb(cr, Rgb{0.95, 0.72, 0.1});
      cairo_fill(cr);
      cairo_restore(cr);
      break;
    case 2:
    case 3: {  // pipe, horizontal or vertical, on a low plinth
      Block(c, m, mood, 5, false);
      const bool h = kind == 2;
      // The horizontal pipe spans the full 48 pixels, so pipes in neighbouring cells join; the
      // vertical one ends at 40, above the lower edge of the front face.
      if (h)
        cairo_rectangle(cr, 0, 12, 48, 14);
      else
        cairo_rectangle(cr, 17, 0, 14, 40);
      cairo_pattern_t* p = h ? cairo_pattern_create_linear(0, 12, 0, 26) : cairo_pattern_create_linear(17, 0, 31, 0);
      AddStop(p, 0, Rgb{0.35, 0.37, 0.4});
      AddStop(p, 0.35, Rgb{0.85, 0.87, 0.9});
      AddStop(p, 1, Rgb{0.18, 0.2, 0.23});
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      // Collars stand out 2 pixels on each side of the 14 pixel pipe; t - 4 puts the vertical ones
      // at 6 and 32.
      for (double t : {10.0, 36.0}) {
        if (h)
          cairo_rectangle(cr, t, 10, 4, 18);
        else
          cairo_rectangle(cr, 15, t - 4, 18, 4);
        SetRgb(cr, pal::kRust);
        cairo_fill(cr);
      }
      break;
    }
    case 4: {  // pit: a dark hole in the ground
      cairo_arc(cr, 24, 24, 21, 0, 2 * M_PI);
      cairo_pattern_t* p = cairo_pattern_create_radial(24, 30, 2, 24, 24, 21);
      cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
      cairo_pattern_add_color_stop_rgba(p, 0.75, 0.05, 0.03, 0.02, 1);
      cairo_pattern_add_color_stop_rgba(p, 1, m.front.r, m.front.g, m.front.b, 1);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      // y grows downwards, so angles from pi to 2 pi trace the upper half of the rim.
      cairo_arc(cr, 24, 24, 21, M_PI, 2 * M_PI);
      SetRgb(cr, Shade(m.top_light, 0.9), 0.8);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      break;
    }
    case 5: {  // crystal cluster
      const Rgb cc = mood == "ice" ? Rgb{0.6, 0.9, 1} : mood == "base" ? Rgb{0.4, 1, 0.7} : Rgb{1, 0.45, 0.3};
      Glow(cr, 24, 30, 22, cc, 0.35);
      const double xs[] = {14, 24, 33, 20, 29};
      const double hs[] = {22, 32, 20, 14, 12};
      for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, xs[i] - 5, 42);
        cairo_line_to(cr, xs[i] - 4, 42 - hs[i] + 4);
        cairo_line_to(cr, xs[i], 42 - hs[i]);
        cairo_line_to(cr, xs[i] + 4, 42 - hs[i] + 4);
        cairo_line_to(cr, xs[i] + 5, 42);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(xs[i] - 5, 0, xs[i] + 5, 0);
        AddStop(p, 0, Shade(cc, 1.5));
        AddStop(p, 0.5, cc);
        AddStop(p, 1, Shade(cc, 0.45));
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        SetRgb(cr, kInk, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
      break;
    }
    case 6: {  // antenna mast
      auto foot = [](cairo_t* t) { cairo_arc(t, 24, 40, 9, 0, 2 * M_PI); };
      SoftShadow(cr, 48, 48, foot, 2, 2, 2, 0.5);
      cairo_arc(cr, 24, 40, 8, 0, 2 * M_PI);
      FillBall(cr, 24, 40, 8, pal::kSteel, pal::kSteelDark, kInk);
      cairo_move_to(cr, 24, 40);
      cairo_line_to(cr, 24, 6);
      SetRgb(cr, kInk);
      cairo_set_line_width(cr, 3.5);
      cairo_stroke_preserve(cr);
      SetRgb(cr, pal::kSteel);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
      for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, 17 + i, 12 + i * 8);
        cairo_line_to(cr, 31 - i, 12 + i * 8);
        SetRgb(cr, pal::kSteel);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
      }
      Glow(cr, 24, 6, 8, Rgb{1, 0.2, 0.1}, 0.8);
      break;
    }
    case 7: {  // fuel barrel seen from above
      auto barrel = [](cairo_t* t) { cairo_arc(t, 24, 24, 18, 0, 2 * M_PI); };
      SoftShadow(cr, 48, 48, barrel, 3, 4, 3, 0.55);
      cairo_arc(cr, 24, 24, 18, 0, 2 * M_PI);
      FillBall(cr, 24, 24, 18, Rgb{1, 0.55, 0.3}, Rgb{0.75, 0.25, 0.1}, Rgb{0.3, 0.08, 0.04}, true);
      SetRgb(cr, kInk);
      cairo_set_line_width(cr, 1.3);
      cairo_stroke(cr);
      cairo_arc(cr, 24, 24, 13, 0, 2 * M_PI);
      SetRgb(cr, kInk, 0.5);
      cairo_set_line_width(cr, 1.2);
      cairo_stroke(cr);
      cairo_arc(cr, 18, 20, 3, 0, 2 * M_PI);
      FillBall(cr, 18, 20, 3, pal::kSteel, pal::kSteelDark, kInk);
      break;
    }
    case 8: {  // computer console
      // Passes the base palette and name whatever the mood, and variant 3 because 3 % 3 = 0
      // selects the console rather than Tank or Generator.
      Obstacle(c, MoodOf("base"), "base", 3);
      break;
    }
    default: {  // supply crate, too sturdy to break
      auto crate = [](cairo_t* t) { RoundedRect(t, 4, 4, 40, 40, 3); };
      SoftShadow(cr, 48, 48, crate, 3, 4, 3, 0.5);
      RoundedRect(cr, 4, 4, 40, 40, 3);
      FillVertical(cr, 4, 44, Rgb{0.45, 0.5, 0.35}, Rgb{0.25, 0.28, 0.18}, 1, true);
      SetRgb(cr, kInk);
      cairo_set_line_width(cr, 1.3);
      cairo_stroke(cr);
      RoundedRect(cr, 8, 8, 32, 32, 2);
      SetRgb(cr, kInk, 0.5);
      cairo_stroke(cr);
      cairo_move_to(cr, 8, 8);
      cairo_line_to(cr, 40, 40);
      cairo_move_to(cr, 40, 8);
      cairo_line_to(cr, 8, 40);
      SetRgb(cr, Rgb{0.55, 0.6, 0.42});
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      break;
    }
  }
}

void Tileset(Ctx& c) {
  const std::string mood = c.Str("mood", "sand");
  const Mood m = MoodOf(mood);
  // The pattern number is read as two digits: 25 is group 2, kind 5, the floor grate. Patterns
  // from 40 on fall to the default and repeat the specials by their last digit. Moving a kind
  // changes the meaning of a pattern number for whoever uses the sheet.
  const int group = c.frame / 10, k = c.frame % 10;
  switch (group) {
    case 0: Block(c, m, mood, k, k == 4 || k == 5 || k == 9); break;
    case 1: Obstacle(c, m, mood, k); break;
    case 2: Decoration(c, m, mood, k); break;
    default: Special(c, m, mood, k); break;
  }
}

// ------------------------------------------------------------------ destructible walls

void WallRock(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  // a heap of loose sandstone slabs (ice floes in the ice mood): it should look like it would crumble
  const bool ice = c.Str("mood", "sand") == "ice";
  const Rgb light = ice ? Rgb{0.88, 0.95, 1.00} : Rgb{0.90, 0.63, 0.40};
  const Rgb dark = ice ? Rgb{0.38, 0.60, 0.80} : Rgb{0.55, 0.30, 0.16};
  struct Slab {
    double x, y, w, h, a;
  };
  std::vector<Slab> slabs;
  // Order is depth: a wide slab at the bottom, two on it, and on odd frames a fourth on top.
  slabs.push_back({4, 22, 40, 22, rng.Range(-0.05, 0.05)});
  slabs.push_back({3 + rng.Range(0, 4), 6 + rng.Range(0, 3), 22, 20, rng.Range(-0.12, 0.12)});
  slabs.push_back({23 + rng.Range(-2, 2), 5 + rng.Range(0, 3), 21, 19, rng.Range(-0.12, 0.12)});
  if (c.frame % 2) slabs.push_back({14, 14, 20, 14, rng.Range(-0.2, 0.2)});
  auto heap = [&](cairo_t* t) {
    for (const Slab& s : slabs) RoundedRect(t, s.x, s.y, s.w, s.h, 4);
  };
  SoftShadow(cr, 48, 48, heap, 3, 3, 2, 0.45);
  for (const Slab& s : slabs) {
    cairo_save(cr);
    // Turns the slab about its centre, then moves the origin to its corner, so the rest of the
    // loop draws in coordinates from 0 to s.w and s.h.
    cairo_translate(cr, s.x + s.w / 2, s.y + s.h / 2);
    cairo_rotate(cr, s.a);
    cairo_translate(cr, -s.w / 2, -s.h / 2);
    RoundedRect(cr, 0, 0, s.w, s.h, 4);
    // Adding 1 after the cast covers the last part pixel of a slab. The seed mixes in the frame
    // and the slab's x, which varies the grain; x is at least 3, so the cast to unsigned does not
    // wrap.
    NoiseFill(cr, 0, 0, static_cast<int>(s.w) + 1, static_cast<int>(s.h) + 1, dark, light, 7,
              c.seed + c.frame * 7 + static_cast<uint32_t>(s.x), 4, 1, true, 1.6);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, s.h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.8, 0.25);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.4);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    SetRgb(cr, kInk, 0.9);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // crack through the slab
    cairo_move_to(cr, s.w * rng.Range(0.3, 0.7), 1);
    // Both legs together descend 0.9 of the height from y = 1, so even the thinnest slab, 14 high,
    // ends its crack at 13.6, inside the slab.
    cairo_rel_line_to(cr, rng.Range(-4, 4), s.h * 0.4);
    cairo_rel_line_to(cr, rng.Range(-4, 4), s.h * 0.5);
    SetRgb(cr, ice ? Rgb{1, 1, 1} : kInk, ice ? 0.8 : 0.55);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // crumbs at the foot
  for (int i = 0; i < 6; ++i) {
    double x = rng.Range(4, 44), y = rng.Range(40, 46), r = rng.Range(1, 2.2);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    FillBall(cr, x, y, r, light, dark, kInk);
  }
}

void WallCrate(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  // a dented cargo container, rivets and scuffed paint
  const Rgb paints[] = {Rgb{0.62, 0.30, 0.14}, Rgb{0.28, 0.42, 0.55}, Rgb{0.55, 0.55, 0.25}, Rgb{0.50, 0.25, 0.20}};
  // Paint goes by frame % 4 and the face by frame % 2, so the first and third paints come with the
  // stencil band and the second and fourth with the crossed braces.
  const Rgb paint = paints[c.frame % 4];
  auto box = [](cairo_t* t) { RoundedRect(t, 2, 2, 44, 44, 3); };
  SoftShadow(cr, 48, 48, box, 3, 3, 2, 0.45);
  RoundedRect(cr, 2, 2, 44, 44, 3);
  NoiseFill(cr, 0, 0, 48, 48, Shade(paint, 0.7), Shade(paint, 1.15), 9, c.seed + c.frame, 3, 1, true, 1.2);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  // lid with a bevel
  RoundedRect(cr, 6, 6, 36, 30, 2);
  cairo_pattern_t* p = cairo_pattern_create_linear(6, 6, 42, 36);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.3);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  SetRgb(cr, kInk, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // front face
  cairo_rectangle(cr, 3, 38, 42, 7);
  SetRgb(cr, Shade(paint, 0.5));
  cairo_fill(cr);
  for (int i = 0; i < 5; ++i) {
    cairo_rectangle(cr, 6 + i * 8, 39, 4, 5);
    SetRgb(cr, Shade(paint, 0.35));
    cairo_fill(cr);
  }
  // stencil band
  if (c.frame % 2 == 0) {
    cairo_rectangle(cr, 6, 17, 36, 8);
    SetRgb(cr, Rgb{0.95, 0.85, 0.6}, 0.6);
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
      cairo_rectangle(cr, 9 + i * 6.5, 19, 4, 4);
      SetRgb(cr, kInk, 0.6);
      cairo_fill(cr);
    }
  } else {
    cairo_move_to(cr, 6, 6);
    cairo_line_to(cr, 42, 36);
    cairo_move_to(cr, 42, 6);
    cairo_line_to(cr, 6, 36);
    SetRgb(cr, Shade(paint, 0.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  // Rivets follow the braces, which end in the same corners, so they stay on top.
  for (double rx : {5.5, 42.5})
    for (double ry : {5.5, 34.5}) {
      cairo_arc(cr, rx, ry, 1.7, 0, 2 * M_PI);
      FillBall(cr, rx, ry, 1.7, Rgb{0.95, 0.95, 0.95}, pal::kSteel, kInk);
    }
  // scratches and rust
  for (int i = 0; i < 5; ++i) {
    double x = rng.Range(8, 40), y = rng.Range(8, 34);
    cairo_move_to(cr, x, y);
    cairo_rel_line_to(cr, rng.Range(-6, 6), rng.Range(-2, 2));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_arc(cr, rng.Range(6, 42), rng.Range(6, 42), rng.Range(1, 3), 0, 2 * M_PI);
    SetRgb(cr, pal::kRustDark, 0.5);
    cairo_fill(cr);
  }
}

// ------------------------------------------------------------------ gates and traps

// Blast door: two leaves that slide apart over 12 patterns (0 shut, 11 open).
void GateDoor(Ctx& c) {
  cairo_t* cr = c.cr;
  // Needs 12 patterns: 11 is the last index, so open runs from 0 to exactly 1.
  const double open = c.frame / 11.0;
  // frame and dark opening
  RoundedRect(cr, 1, 1, 46, 46, 3);
  SetRgb(cr, Rgb{0.05, 0.04, 0.04});
  cairo_fill(cr);
  // The leaves are 21 wide but slide only 20, so at frame 11 the left one covers -17 to 4 and a
  // strip of one pixel stays visible inside the opening at 3.
  const double gap = open * 20;
  for (int side = 0; side < 2; ++side) {
    const double x = side == 0 ? 3 - gap : 24 + gap;
    cairo_save(cr);
    // Clips to the opening, so a sliding leaf disappears into the wall instead of running over the
    // frame.
    cairo_rectangle(cr, 3, 3, 42, 42);
    cairo_clip(cr);
    cairo_rectangle(cr, x, 3, 21, 42);
    FillVertical(cr, 3, 45, Rgb{0.55, 0.57, 0.6}, Rgb{0.28, 0.3, 0.33}, 1, true);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // hazard chevrons on the meeting edge
    cairo_rectangle(cr, side == 0 ? x + 15 : x, 3, 6, 42);
    // Narrows the first clip to the 6 pixel edge; clips intersect, and the restore at the end of
    // the loop removes both.
    cairo_clip(cr);
    SetRgb(cr, Rgb{0.1, 0.1, 0.1});
    cairo_paint(cr);
    for (int y = -10; y < 50; y += 8) {
      cairo_move_to(cr, x - 5, y);
      cairo_line_to(cr, x + 26, y + 14);
      cairo_line_to(cr, x + 26, y + 18);
      cairo_line_to(cr, x - 5, y + 4);
      cairo_close_path(cr);
    }
    SetRgb(cr, Rgb{0.95, 0.72, 0.1});
    cairo_fill(cr);
    cairo_restore(cr);
  }
  // door frame on top
  cairo_rectangle(cr, 1.5, 1.5, 45, 45);
  SetRgb(cr, pal::kSteelDark);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  // Red only at frame 0 and green only at frame 11; the patterns in between are amber.
  const Rgb lamp = c.frame == 11 ? Rgb{0.3, 1, 0.4} : c.frame == 0 ? Rgb{1, 0.2, 0.1} : Rgb{1, 0.75, 0.1};
  Glow(cr, 24, 4, 7, lamp, 0.9);
  cairo_arc(cr, 24, 4, 1.8, 0, 2 * M_PI);
  SetRgb(cr, Shade(lamp, 1.5));
  cairo_fill(cr);
}

// Force barrier: glowing bars that sink into the floor (0 up, 11 gone).
void GateBars(Ctx& c) {
  cairo_t* cr = c.cr;
  const double open = c.frame / 11.0;
  for (double px : {4.0, 44.0}) {  // posts
    cairo_arc(cr, px, 24, 4.5, 0, 2 * M_PI);
    FillBall(cr, px, 24, 4.5, Rgb{0.8, 0.82, 0.85}, pal::kSteelDark, kInk, true);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  const double alpha = 1.0 - open;
  // At frame 11 alpha is 0 and only the posts remain; frame 10 still draws at 0.09.
  if (alpha <= 0.01) return;
  for (int i = 0; i < 5; ++i) {
    const double y = 8 + i * 8;
    // The bars shrink toward the middle as they fade, from 36 pixels to about 16 at frame 10.
    const double len = 36 * (1.0 - open * 0.6);
    cairo_move_to(cr, 24 - len / 2, y);
    cairo_line_to(cr, 24 + len / 2, y);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 0.2, 0.8, 1.0, 0.35 * alpha);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0.8, 0.97, 1.0, 0.95 * alpha);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  Glow(cr, 24, 24, 22, Rgb{0.3, 0.8, 1.0}, 0.25 * alpha);
}

// Spike trap: a plate with holes, the spikes rising over patterns 0..9.
void SpikeTrap(Ctx& c) {
  cairo_t* cr = c.cr;
  const double rise = c.frame / 9.0;
  RoundedRect(cr, 3, 3, 42, 42, 4);
  FillVertical(cr, 3, 45, Rgb{0.42, 0.4, 0.38}, Rgb{0.22, 0.2, 0.2}, 1, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  for (double rx : {6.5, 41.5})
    for (double ry : {6.5, 41.5}) {
      cairo_arc(cr, rx, ry, 1.5, 0, 2 * M_PI);
      SetRgb(cr, pal::kSteel);
      cairo_fill(cr);
    }
  // Rows go from top to bottom because a full spike is 13 high and the rows are 12 apart: each one
  // reaches over the row above and has to be drawn later.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const double x = 12 + i * 12, y = 13 + j * 12;
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, 1, 0.7);
      cairo_arc(cr, 0, 0, 3.5, 0, 2 * M_PI);
      // The scale shapes the path alone; restoring before the fill leaves the flattened circle in
      // place.
      cairo_restore(cr);
      SetRgb(cr, Rgb{0.03, 0.03, 0.03});
      cairo_fill(cr);
      if (rise > 0) {
        const double h = 13 * rise;
        cairo_move_to(cr, x - 3, y);
        cairo_line_to(cr, x, y - h);
        cairo_line_to(cr, x + 3, y);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(x - 3, 0, x + 3, 0);
        AddStop(p, 0, Rgb{0.95, 0.95, 0.97});
        AddStop(p, 0.5, Rgb{0.65, 0.67, 0.7});
        AddStop(p, 1, Rgb{0.25, 0.26, 0.3});
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        SetRgb(cr, kInk, 0.9);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // True for frames 8 and 9, as 7 / 9 is 0.78 and 8 / 9 is 0.89.
        if (rise > 0.8) {
          cairo_arc(cr, x, y - h + 1.5, 0.9, 0, 2 * M_PI);
          SetRgb(cr, Rgb{0.7, 0.1, 0.05});
          cairo_fill(cr);
        }
      }
    }
}

// ------------------------------------------------------------------ scenery pictures

// Outpost flag on a pole; 16 patterns of a wave that loops.
void Flag(Ctx& c) {
  cairo_t* cr = c.cr;
  // One full turn over the sheet's frames, so the step from the last pattern back to the first is
  // as large as any other.
  const double ph = c.Phase() * 2 * M_PI;
  cairo_save(cr);
  cairo_translate(cr, 8, 92);
  cairo_scale(cr, 1, 0.35);
  Glow(cr, 0, 0, 10, Rgb{0, 0, 0}, 0.6);
  cairo_restore(cr);
  cairo_rectangle(cr, 6, 8, 3.5, 84);
  cairo_pattern_t* p = cairo_pattern_create_linear(6, 0, 9.5, 0);
  AddStop(p, 0, Rgb{0.9, 0.9, 0.92});
  AddStop(p, 1, pal::kSteelDark);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_arc(cr, 7.75, 7, 3, 0, 2 * M_PI);
  SetRgb(cr, pal::kGold);
  cairo_fill(cr);
  // cloth: a strip of columns whose height follows a travelling wave
  const int cols = 26;
  const double x0 = 9.5, len = 50, top = 12, hgt = 30;
  for (int i = 0; i < cols; ++i) {
    // Each column's right edge u1 is the next one's left edge, so the strips meet in one
    // continuous outline.
    const double u0 = static_cast<double>(i) / cols, u1 = static_cast<double>(i + 1) / cols;
    // The factor u makes the wave zero at the pole and up to 4 pixels at the free end, so the
    // cloth stays attached.
    auto wave = [&](double u) { return std::sin(u * 7.0 - ph) * 4.0 * u; };
    auto slope = [&](double u) { return std::cos(u * 7.0 - ph); };
    const double xa = x0 + u0 * len, xb = x0 + u1 * len;
    cairo_move_to(cr, xa, top + wave(u0));
    cairo_line_to(cr, xb, top + wave(u1));
    cairo_line_to(cr, xb, top + hgt + wave(u1) - u1 * 3);
    cairo_line_to(cr, xa, top + hgt + wave(u0) - u0 * 3);
    cairo_close_path(cr);
    // Shading follows the slope of the wave and grows with u: a steady 0.8 at the pole, about 0.55
    // to 1.05 toward the free end.
    const double light = 0.8 + 0.25 * slope(u0 + 0.02) * u0;
    // blue field with a white band and an orange stripe: the outpost's colours
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top + wave(u0), 0, top + hgt + wave(u0));
    // Stops in pairs 0.01 apart make sharp bands, and starting the gradient at top + wave(u0)
    // makes the bands ride the wave.
    AddStop(g, 0, Shade(pal::kSuitBlue, light));
    AddStop(g, 0.38, Shade(pal::kSuitBlue, light));
    AddStop(g, 0.39, Shade(pal::kSuitWhite, light));
    AddStop(g, 0.61, Shade(pal::kSuitWhite, light));
    AddStop(g, 0.62, Shade(pal::kVisor, light));
    AddStop(g, 1, Shade(pal::kVisor, light * 0.9));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
  }
}

void Crater(Ctx& c) {
  cairo_t* cr = c.cr;
  // Grows by 4 per frame. With the centre at 48, frame 5 gives 46; frame 6 would give 50 and pass
  // the edge of a 96 pixel cell.
  const double r = 26 + c.frame * 4;
  cairo_save(cr);
  cairo_translate(cr, 48, 48);
  cairo_scale(cr, 1, 0.82);
  cairo_pattern_t* p = cairo_pattern_create_radial(-r * 0.3, -r * 0.3, r * 0.1, 0, 0, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.04, 0.02, 0.55);
  cairo_pattern_add_color_stop_rgba(p, 0.72, 0.2, 0.08, 0.04, 0.35);
  cairo_pattern_add_color_stop_rgba(p, 0.82, 1.0, 0.8, 0.6, 0.35);
  cairo_pattern_add_color_stop_rgba(p, 1, 1.0, 0.8, 0.6, 0.0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void DefaultTexture(Ctx& c) {
  cairo_t* cr = c.cr;
  RoundedRect(cr, 0, 0, c.w, c.h, 0);
  NoiseFill(cr, 0, 0, c.w, c.h, pal::kRust, pal::kSandLight, 20, c.seed, 4, 1.0, false, 1.3);
  // The grid is fixed at 32 pixel steps up to 128, while the noise fills c.w by c.h.
  for (int i = 0; i <= 4; ++i) {
    cairo_move_to(cr, i * 32, 0);
    cairo_line_to(cr, i * 32, 128);
    cairo_move_to(cr, 0, i * 32);
    cairo_line_to(cr, 128, i * 32);
  }
  SetRgb(cr, pal::kRustDark, 0.5);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

}  // namespace

// Adds this group's recipes under the names by which they are looked up. Plain assignment is used,
// so a name already in the map is replaced without notice, and the last group registered wins.
void RegisterArenaRecipes(RecipeMap& m) {
  m["arena_floor"] = ArenaFloor;
  m["tileset"] = Tileset;
  m["wall_rock"] = WallRock;
  m["wall_crate"] = WallCrate;
  m["gate_door"] = GateDoor;
  m["gate_bars"] = GateBars;
  m["spike_trap"] = SpikeTrap;
  m["flag"] = Flag;
  m["crater"] = Crater;
  m["default_texture"] = DefaultTexture;
}

}  // namespace art
