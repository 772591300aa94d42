// Effects: fire, smoke, debris, stains, weather, bombs and their shrapnel.
#include <algorithm>
#include <cmath>
#include <vector>

#include "recipes.h"

namespace art {
namespace {

// Draws the effect pictures, one pattern per call, onto the cairo context carried by Ctx.
// RegisterFxRecipes puts the recipes into a map by name, and the one that is called reads its
// size, frame number, named parameters, noise seed and random stream from the Ctx. Fire, smoke,
// fog and light are computed pixel by pixel through Pixels, while solid things are built from
// cairo paths at mostly fixed coordinates. Paths are painted back to front, so the order of the
// drawing calls decides what covers what.
const Rgb kInk{0.07, 0.06, 0.06};

// Eases from 0 at a to 1 at b, flat at both ends, by clamping the position to 0..1 before the
// cubic. SmoothStep(0.02, 0.15, 0.085) sits halfway and gives 0.5. Keep a below b, because b - a
// is the divisor.
double SmoothStep(double a, double b, double x) {
  double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Fire colour ramp: 0 dark red smoke edge .. 1 white-hot.
Rgb FireRamp(double v) {
  if (v > 0.8) return Mix(pal::kFireHot, Rgb{1, 1, 0.95}, (v - 0.8) / 0.2);
  if (v > 0.5) return Mix(pal::kFire, pal::kFireHot, (v - 0.5) / 0.3);
  if (v > 0.2) return Mix(pal::kEmber, pal::kFire, (v - 0.2) / 0.3);
  return Mix(Rgb{0.35, 0.05, 0.02}, pal::kEmber, v / 0.2);
}

// Per-pixel painter: f(x, y) gives colour and alpha.
template <typename F>
void Pixels(Ctx& c, F f) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.w, c.h);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < c.h; ++y) {
    // The stride is in bytes and may exceed w * 4, so the row offset is added to the byte pointer
    // before the cast.
    uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < c.w; ++x) {
      double a = 0;
      // Sampling at pixel centres keeps shapes built around w / 2 and h / 2 symmetric.
      Rgb col = f(x + 0.5, y + 0.5, a);
      // Recipes may return more than 1 here, and several do on purpose to get a solid core.
      a = std::clamp(a, 0.0, 1.0);
      auto ch = [&](double u) { return static_cast<uint32_t>(std::clamp(u, 0.0, 1.0) * a * 255 + 0.5); };
      // ARGB32 wants colour already multiplied by alpha. Full red at alpha 0.5 stores 128 in both
      // the alpha and the red byte. Colour is clamped before the multiplication, so no channel can
      // exceed its alpha.
      row[x] = (static_cast<uint32_t>(a * 255 + 0.5) << 24) | (ch(col.r) << 16) | (ch(col.g) << 8) | ch(col.b);
    }
  }
  // Cairo has to be told that the pixels were written behind its back before the surface is used
  // as a source.
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(c.cr, s, 0, 0);
  cairo_paint(c.cr);
  cairo_surface_destroy(s);
}

// Pattern 0 is the fireball the blasts show. The flash particle steps on through
// the rest while it grows and fades: the core burns out into a ring of tongues
// that tears apart and cools.
void Explosion(Ctx& c) {
  const double cx = c.w / 2.0, cy = c.h / 2.0, R = c.w * 0.48;
  // Runs from 0 on the first pattern to 1 on the last; a single pattern stays at 0, which avoids
  // dividing by zero.
  const double u = c.frames > 1 ? static_cast<double>(c.frame) / (c.frames - 1) : 0.0;
  const double hole = 0.55 * u;  // where the hottest ring sits, as a share of the edge
  Pixels(c, [&](double x, double y, double& a) {
    const double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy) / R;
    const double ang = std::atan2(dy, dx);
    // Seven whole waves fit round the circle, so the outline meets itself where atan2 jumps from
    // pi to -pi. A fractional count would leave a visible cut on the left.
    const double tongues = 0.5 + 0.5 * std::sin(ang * 7 + Fbm(x / 10, y / 10, 2, c.seed) * 4);
    const double n = Fbm(x / 13.0, y / 13.0, 4, c.seed + 3);
    const double edge = (0.62 + 0.25 * n + 0.13 * tongues) * (1.0 + 0.2 * u);
    const double r = d / edge;
    // Heat peaks at the ring and falls off both ways. At u = 0 the hole is 0 and v is simply 1 -
    // r. At u = 1 the ring sits at r = 0.55, and v drops to 0 both at the centre and at r = 1.
    double v = r >= hole ? 1.0 - (r - hole) / (1.0 - hole) : 1.0 - u * (hole - r) / hole;
    v = std::clamp(v, 0.0, 1.0);
    const double rags = Fbm(x / 9.0, y / 9.0, 3, c.seed + 11);
    // Tears gaps that widen with age. At u = 0 the factor is 1 and nothing is lost; at u = 1 noise
    // below 0.5 wipes the pixel out and noise above 0.9 leaves it whole.
    v *= 1.0 - u * (1.0 - SmoothStep(0.2 + 0.3 * u, 0.6 + 0.3 * u, rags));
    v *= 1.0 - 0.4 * u;
    // The upper limit widens as the line above cools v. On the last pattern v peaks at 0.6 and the
    // limit is 0.6 as well, so the hottest parts still reach alpha 0.8.
    a = SmoothStep(0.0, 0.3 + 0.3 * u, v) * 0.8;
    // drawn additively several times over: keep the core orange so the stack stays fiery
    return FireRamp(std::clamp(v * 0.8 + (n - 0.5) * 0.35, 0.0, 0.72 - 0.3 * u));
  });
}

void Flame(Ctx& c) {
  // noise scrolls up through one period over the 16 patterns, so the cycle loops
  const double t = c.Phase();
  // Used both as the scroll distance and as the repeat length handed to Fbm. The two must stay
  // equal, or the last pattern would jump when the cycle returns to the first.
  const int period = 4;
  Pixels(c, [&](double x, double y, double& a) {
    const double u = (x - c.w / 2.0) / (c.w * 0.5), v = (c.h - y) / c.h;  // v = 0 at the bottom
    const double n = Fbm(x / 32.0, y / 32.0 + t * period, 3, c.seed, period);
    // The flame narrows towards the top, and noise widens or pinches it. The added 0.02 keeps the
    // width above zero near the tip, where it becomes a divisor two lines down.
    const double width = 0.55 * std::pow(std::max(0.0, 1.0 - v), 0.7) * (0.6 + 0.8 * n) + 0.02;
    const double base = SmoothStep(0.02, 0.15, v);
    // Gives 1 on the flame's centre line, 0 at its edge and less outside. The sideways shift is
    // scaled by v, so the root stays put while the tip wanders.
    const double inside = 1.0 - std::fabs(u + (n - 0.5) * 0.5 * v) / width;
    // The last factor cools the flame with height, from 1.15 at the bottom to 0.25 at the top.
    const double heat = std::clamp(inside * 1.1 * base * (1.15 - v * 0.9), 0.0, 1.0);
    a = SmoothStep(0.0, 0.2, heat);
    return FireRamp(heat);
  });
}

void Smoke(Ctx& c) {
  Pixels(c, [&](double x, double y, double& a) {
    const double d = std::hypot(x - c.w / 2.0, y - c.h / 2.0) / (c.w * 0.5);
    const double n = Fbm(x / 10.0, y / 10.0, 4, c.seed);
    // Noise moves the edge of the puff. With n = 0 the body ends at 0.8 of the half width, with n
    // = 0.5 at about 0.98, which gives the billowed outline.
    const double body = std::clamp(1.0 - d * (1.25 - 0.45 * n), 0.0, 1.0);
    a = std::pow(body, 1.4) * (0.45 + 0.55 * n) * 1.2;
    return Mix(Rgb{0.35, 0.33, 0.32}, Rgb{0.88, 0.85, 0.82}, n);
  });
}

void LightGlow(Ctx& c) {
  const bool warm = c.Num("warm", 0) != 0;
  const Rgb col = warm ? Rgb{1.0, 0.78, 0.45} : Rgb{1, 1, 1};
  Pixels(c, [&](double x, double y, double& a) {
    const double d = std::hypot(x - c.w / 2.0, y - c.h / 2.0) / (c.w * 0.5);
    // The clamp comes before pow because d passes 1 in the corners, and a negative base with a
    // fractional power gives NaN. Halfway out the alpha is about 0.29.
    a = std::pow(std::clamp(1.0 - d, 0.0, 1.0), 1.8);
    return col;
  });
}

// Adds up Gaussian falloffs in coordinates that reach 1 at the picture's edges, so the shape
// stretches with w and h. Sums pass 1 in the middle, 1.5 for a streak and 2.8 for a star, and
// Pixels clamps them into a solid white core. Any other shape name gives a plain round spot.
void Ray(Ctx& c) {
  const std::string shape = c.Str("shape", "streak");
  const double cx = c.w / 2.0, cy = c.h / 2.0;
  Pixels(c, [&](double x, double y, double& a) {
    const double dx = (x - cx) / cx, dy = (y - cy) / cy;
    if (shape == "streak") {
      // The weights make the beam long and thin: at 0.2 sideways the first term is still 0.92, at
      // 0.2 up or down it is only 0.09.
      a = std::exp(-dx * dx * 2.0 - dy * dy * 60.0) + 0.5 * std::exp(-(dx * dx + dy * dy) * 12);
    } else if (shape == "star") {
      a = std::exp(-dx * dx * 1.5 - dy * dy * 90.0) + std::exp(-dy * dy * 1.5 - dx * dx * 90.0) +
          0.8 * std::exp(-(dx * dx + dy * dy) * 10);
    } else {
      a = std::exp(-(dx * dx + dy * dy) * 7.0);
    }
    return Rgb{1, 1, 1};
  });
}

void RainDrop(Ctx& c) {
  cairo_t* cr = c.cr;
  // The gradient follows the stroke, so the drop fades in from a clear tail at the top to a nearly
  // opaque tip at the bottom.
  cairo_pattern_t* p = cairo_pattern_create_linear(28, 8, 36, 56);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(p, 0.8, 0.9, 0.95, 1, 0.75);
  cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.95);
  cairo_move_to(cr, 29, 8);
  cairo_line_to(cr, 35, 56);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 1.8);
  cairo_set_source(cr, p);
  cairo_stroke(cr);
  cairo_pattern_destroy(p);
}

void FogBank(Ctx& c) {
  Pixels(c, [&](double x, double y, double& a) {
    const double d = std::hypot((x - c.w / 2.0) / (c.w * 0.5), (y - c.h / 2.0) / (c.h * 0.5));
    const double n = Fbm(x / 40.0, y / 40.0, 5, c.seed);
    // Two masks are multiplied: an oval that is full out to d = 0.375, and noise that is clear
    // below about 0.16 and full above about 0.78. Both have to be high for dense fog, which leaves
    // holes inside the bank.
    a = std::clamp((1.0 - d) * 1.6, 0.0, 1.0) * std::clamp(n * 1.6 - 0.25, 0.0, 1.0) * 0.8;
    return Rgb{0.95, 0.95, 0.95};
  });
}

// Blobby stain; drawn tinted by the game (red blood, green ooze, dark oil), so the base is a light warm red.
void Splat(Ctx& c) {
  cairo_t* cr = c.cr;
  // The whole stain comes from this one random stream, so adding or removing a draw changes every
  // shape drawn after it.
  Rng& rng = c.rng;
  const Rgb base{0.86, 0.42, 0.37};
  const double cx = 24 + rng.Range(-3, 3), cy = 24 + rng.Range(-3, 3);
  const int blobs = 4 + rng.Int(4);
  for (int i = 0; i < blobs; ++i) {
    cairo_arc(cr, cx + rng.Range(-8, 8), cy + rng.Range(-8, 8), rng.Range(5, 11), 0, 2 * M_PI);
    SetRgb(cr, Shade(base, rng.Range(0.75, 1.0)), 0.9);
    cairo_fill(cr);
  }
  const int drops = 5 + rng.Int(8);
  for (int i = 0; i < drops; ++i) {
    const double a = rng.Range(0, 2 * M_PI), d = rng.Range(12, 21), r = rng.Range(1, 3);
    cairo_move_to(cr, cx + std::cos(a) * (d - 6), cy + std::sin(a) * (d - 6));
    cairo_line_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    SetRgb(cr, base, 0.85);
    cairo_set_line_width(cr, r);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The drop at the end of the streak takes its colour from the SetRgb before the stroke, as the
    // source stays set between drawing calls.
    cairo_arc(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, r * 0.9, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_arc(cr, cx - 3, cy - 3, 3, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 0.9, 0.9, 0.35);
  cairo_fill(cr);
}

// Leaves a closed polygon on the context for the caller to fill and stroke. The n corners sit at
// equal angles, each at a random distance between r * (1 - jag) and r, so with jag in 0..1 nothing
// sticks out past r. With r = 5 and jag = 0.4 the corners lie 3 to 5 from the centre.
void IrregularPath(cairo_t* cr, Rng& rng, double cx, double cy, double r, int n, double jag) {
  // Without this the first line would start from whatever point an earlier path left behind.
  cairo_new_sub_path(cr);
  for (int i = 0; i < n; ++i) {
    const double a = i * 2 * M_PI / n;
    const double rr = r * rng.Range(1.0 - jag, 1.0);
    cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
  }
  cairo_close_path(cr);
}

void Gibs(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  const int pieces = 1 + c.frame % 3;
  for (int i = 0; i < pieces; ++i) {
    // Later pieces are smaller: the third is divided by 1.6, so a draw of 8 becomes 5.
    const double x = 12 + rng.Range(-4, 4), y = 12 + rng.Range(-4, 4), r = rng.Range(4, 8) / (1 + i * 0.3);
    IrregularPath(cr, rng, x, y, r, 7, 0.4);
    // In these recipes the fill calls that end in true are the ones whose outline is stroked next
    // from the same path.
    FillBall(cr, x, y, r, Rgb{1, 0.55, 0.5}, Rgb{0.7, 0.12, 0.1}, Rgb{0.3, 0.03, 0.03}, true);
    SetRgb(cr, Rgb{0.2, 0.02, 0.02});
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  if (c.frame % 4 == 0) {  // a bit of bone
    cairo_move_to(cr, 7, 16);
    cairo_line_to(cr, 17, 9);
    SetRgb(cr, Rgb{0.95, 0.9, 0.8});
    cairo_set_line_width(cr, 2.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

void RockChunk(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  const Rgb col = c.Col("colour", pal::kSand);
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * rng.Range(0.28, 0.42);
  IrregularPath(cr, rng, cx, cy, r, 5 + rng.Int(4), 0.45);
  FillBall(cr, cx, cy, r, Shade(col, 1.4), col, Shade(col, 0.45), true);
  SetRgb(cr, kInk, 0.9);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void MetalShard(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  cairo_translate(cr, 8, 8);
  // Each pattern turns the shard by a further 67 degrees or so. The outline and its shading are
  // both drawn in the turned coordinates.
  cairo_rotate(cr, c.frame * M_PI / 2.7);
  cairo_move_to(cr, -6, -2);
  cairo_line_to(cr, 5, -4);
  cairo_line_to(cr, 6, 2 + rng.Range(0, 2));
  cairo_line_to(cr, -4, 4);
  cairo_close_path(cr);
  FillVertical(cr, -4, 4, Rgb{0.85, 0.87, 0.9}, pal::kSteelDark, 1, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
}

void Dropping(Ctx& c) {
  cairo_t* cr = c.cr;
  const Rgb brown{0.40, 0.24, 0.12};
  cairo_save(cr);
  cairo_translate(cr, 24, 34);
  cairo_scale(cr, 1, 0.4);
  Glow(cr, 0, 0, 16, Rgb{0, 0, 0}, 0.5);
  cairo_restore(cr);
  const int tiers = c.frame == 0 ? 3 : 2;
  for (int i = 0; i < tiers; ++i) {
    // The tiers shrink and climb: half widths 13, 9.5 and 6 at heights 30, 24 and 18. Patterns
    // after the first have two tiers and shift the upper one 2 pixels right.
    const double w = 13 - i * 3.5, y = 30 - i * 6;
    // Cairo transforms points as they are added to a path, and restore does not touch the path.
    // Squashing only while the arc is added gives an ellipse that is later stroked with an even
    // line width. The same trick is used for the bomb's band and shine and for the Martian.
    cairo_save(cr);
    cairo_translate(cr, 24 + (c.frame ? i * 2 : 0), y);
    cairo_scale(cr, 1, 0.62);
    cairo_arc(cr, 0, 0, w, 0, 2 * M_PI);
    cairo_restore(cr);
    FillBall(cr, 24, y, w, Shade(brown, 1.5), brown, Shade(brown, 0.4), true);
    SetRgb(cr, kInk, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
}

void Worm(Ctx& c) {
  cairo_t* cr = c.cr;
  const double ph = c.Phase() * 2 * M_PI;
  const int segs = 7;
  // Runs from tail to head, so the head at i = 0 is painted last and lies on top.
  for (int i = segs - 1; i >= 0; --i) {
    const double x = 2.5 + i * 1.8, y = 8 + std::sin(ph + i * 0.9) * 2.0;
    const double r = i == 0 ? 1.6 : 1.9 - i * 0.08;
    cairo_arc(cr, 15 - x, y, r, 0, 2 * M_PI);
    FillBall(cr, 15 - x, y, r, Rgb{1, 0.75, 0.7}, Rgb{0.85, 0.4, 0.38}, Rgb{0.45, 0.15, 0.15});
  }
  // Uses the same sine as the segment at i = 0, so the eye rides up and down with the head.
  cairo_arc(cr, 12.8, 7.2 + std::sin(ph) * 2.0, 0.5, 0, 2 * M_PI);
  SetRgb(cr, kInk);
  cairo_fill(cr);
}

// Round bomb with a fuse: `stages` fuse stages burn down, then `critical` stages with
// the fuse gone (a sheet whose bombs outlast the fuse), then three remote-bomb patterns.
void BombBody(Ctx& c, Rgb shell, double swell, double heat) {
  cairo_t* cr = c.cr;
  const double cx = 23, cy = 29.5, r = 15 * swell;
  cairo_save(cr);
  cairo_translate(cr, 25, 44);
  cairo_scale(cr, 1, 0.35);
  Glow(cr, 0, 0, 17, Rgb{0, 0, 0}, 0.7);
  cairo_restore(cr);
  if (heat > 0) Glow(cr, cx, cy, r + 7, Rgb{1, 0.25, 0.05}, 0.5 * heat);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillBall(cr, cx, cy, r, Shade(shell, 1.75), shell, Shade(shell, 0.2), true);
  SetRgb(cr, Rgb{0.02, 0.02, 0.03});
  cairo_set_line_width(cr, 1.4);
  cairo_stroke(cr);
  if (heat > 0) {  // the casing glows from inside as the fuse runs out
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx + 3, cy + 4, 1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.35, 0.1, 0.55 * heat);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.2, 0.05, 0.1 * heat);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  // band and rivets
  cairo_save(cr);
  // Clipping to the casing stops the thick band from spilling over its rim. The outer save and
  // restore pair is there to lift the clip again before the shine and cap are drawn.
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_save(cr);
  cairo_translate(cr, cx, cy + 3);
  cairo_scale(cr, 1, 0.35);
  cairo_arc(cr, 0, 0, r, 0, M_PI);
  cairo_restore(cr);
  SetRgb(cr, Rgb{0.02, 0.02, 0.03}, 0.6);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  cairo_restore(cr);
  // shine
  cairo_save(cr);
  cairo_translate(cr, cx - 6, cy - 7);
  cairo_rotate(cr, -0.6);
  cairo_scale(cr, 1, 0.55);
  cairo_arc(cr, 0, 0, 4.5, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
  cairo_fill(cr);
  // cap
  RoundedRect(cr, cx - 5, cy - r - 3.5, 10, 6, 1.5);
  FillVertical(cr, cy - r - 3.5, cy - r + 2.5, Rgb{0.8, 0.8, 0.82}, Rgb{0.3, 0.31, 0.34}, 1, true);
  SetRgb(cr, Rgb{0.02, 0.02, 0.03});
  cairo_set_line_width(cr, 1.1);
  cairo_stroke(cr);
}

// Past the fuse: a flare on the cap, the casing swelling and glowing, warning rings.
void CriticalBomb(Ctx& c, Rgb shell, int step, int steps) {
  cairo_t* cr = c.cr;
  const double k = static_cast<double>(step) / steps;  // (0, 1]
  BombBody(c, shell, 1.08 + 0.05 * k, 1.0 + 0.4 * k);
  const double fx = 23, fy = 12;
  Glow(cr, fx, fy, 13 + 5 * k, Rgb{1, 0.4, 0.05}, 0.95);
  Glow(cr, fx, fy, 7 + 2 * k, Rgb{1, 1, 0.75}, 1.0);
  for (int i = 0; i < 8; ++i) {
    const double a = c.rng.Range(0, 2 * M_PI), d = c.rng.Range(5, 11 + 4 * k);
    cairo_move_to(cr, fx, fy);
    cairo_line_to(cr, fx + std::cos(a) * d, fy + std::sin(a) * d);
    cairo_set_source_rgba(cr, 1, 0.9, 0.4, 0.9);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }
  // Draws step + 1 rings, each 2.5 further out and fainter. For step 2 the radii are 19, 21.5 and
  // 24 with alpha 0.75, 0.55 and 0.35. The fourth would have 0.15, and beyond it cairo clamps the
  // negative alpha to 0.
  for (int i = 0; i <= step; ++i) {
    cairo_arc(cr, 23, 29.5, 19 + 2.5 * i, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.3 + 0.2 * k, 0.1, 0.75 - 0.2 * i);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

void Bomb(Ctx& c) {
  cairo_t* cr = c.cr;
  const Rgb shell = c.Col("shell", Rgb{0.22, 0.25, 0.29});
  // These two numbers split the frame range and have to match the sheet's layout. With 6 and 0,
  // frames 0 to 5 burn the fuse and 6 to 8 are remote bombs; with critical at 2, frames 6 and 7
  // are critical and the remote ones move to 8 to 10.
  const int stages = static_cast<int>(c.Num("stages", 6));
  const int critical = static_cast<int>(c.Num("critical", 0));
  if (c.frame >= stages && c.frame < stages + critical) {
    CriticalBomb(c, shell, c.frame - stages + 1, critical);
  } else if (c.frame < stages) {
    // Needs at least two stages, since the divisor is stages - 1.
    const double burn = static_cast<double>(c.frame) / (stages - 1);  // 0 fresh .. 1 about to blow
    const bool last = c.frame == stages - 1;
    // Squaring holds the glow back until late: frame 3 of 6 has burn 0.6 but heat 0.36.
    BombBody(c, shell, last ? 1.08 : 1.0 + 0.015 * c.frame, burn * burn);
    // fuse: a curl that gets shorter every stage
    const double len = 1.0 - burn * 0.85;
    const double x0 = 23, y0 = 12;
    const int steps = 20;
    double ex = x0, ey = y0;
    cairo_move_to(cr, x0, y0);
    // Walks the same curve each time but stops sooner, after 20 segments on a fresh fuse and 3 on
    // the last stage. ex and ey keep the final point, which is where the spark is drawn.
    for (int i = 1; i <= steps * len; ++i) {
      const double t = static_cast<double>(i) / steps;
      ex = x0 + t * 17 + std::sin(t * 5.5) * 2.5;
      ey = y0 - std::sin(t * 2.4) * 7 + t * 1.5;
      cairo_line_to(cr, ex, ey);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetRgb(cr, Rgb{0.1, 0.07, 0.05});
    cairo_set_line_width(cr, 3.2);
    // Keeps the path so that the thinner light stroke can run over the dark one and leave a dark
    // rim.
    cairo_stroke_preserve(cr);
    SetRgb(cr, Rgb{0.78, 0.66, 0.45});
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // the spark grows hotter and bigger stage by stage
    const double spark = 4 + burn * 8;
    Glow(cr, ex, ey, spark + 4, Rgb{1, 0.45, 0.05}, 0.9);
    Glow(cr, ex, ey, spark * 0.6, Rgb{1, 1, 0.7}, 1.0);
    for (int i = 0; i < 5; ++i) {
      const double a = c.rng.Range(0, 2 * M_PI), d = c.rng.Range(2, spark);
      cairo_move_to(cr, ex, ey);
      cairo_line_to(cr, ex + std::cos(a) * d, ey + std::sin(a) * d);
      cairo_set_source_rgba(cr, 1, 0.9, 0.4, 0.9);
      cairo_set_line_width(cr, 0.9);
      cairo_stroke(cr);
    }
    if (last) {  // warning flash ring
      // Same centre and radius as the innermost ring in CriticalBomb, so the warning carries on in
      // place when critical stages follow.
      cairo_arc(cr, 23, 29.5, 19, 0, 2 * M_PI);
      cairo_set_source_rgba(cr, 1, 0.35, 0.1, 0.6);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  } else {
    // remote bomb: antenna and a blinking light instead of a fuse
    const int blink = c.frame - stages - critical;  // 0, 1, 2
    // The remote bomb has its own blue casing and ignores the shell parameter.
    BombBody(c, Rgb{0.16, 0.27, 0.45}, 1.0, 0);
    cairo_move_to(cr, 26, 13);
    cairo_line_to(cr, 33, 4.5);
    SetRgb(cr, Rgb{0.05, 0.05, 0.06});
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // The light is dim, then bright, then half faded over the three patterns, while the signal
    // arcs grow from none to one to two.
    const double on = blink == 1 ? 1.0 : blink == 2 ? 0.45 : 0.1;
    Glow(cr, 33, 5, 8, Rgb{0.2, 1.0, 0.35}, on);
    cairo_arc(cr, 33, 5, 2, 0, 2 * M_PI);
    SetRgb(cr, Mix(Rgb{0.1, 0.3, 0.15}, Rgb{0.7, 1, 0.75}, on));
    cairo_fill(cr);
    if (blink >= 1)
      for (int i = 1; i <= blink; ++i) {
        // Angles run clockwise on screen because y points down, so this arc opens up and to the
        // right of the lamp.
        cairo_arc(cr, 33, 5, 4 + i * 4, -M_PI * 0.45, M_PI * 0.05);
        cairo_set_source_rgba(cr, 0.4, 1, 0.5, 0.8 / i);
        cairo_set_line_width(cr, 1.3);
        cairo_stroke(cr);
      }
    // a small panel with an LED strip on the casing
    RoundedRect(cr, 16, 27.5, 14, 6, 1.5);
    SetRgb(cr, Rgb{0.05, 0.06, 0.08});
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
      cairo_rectangle(cr, 18 + i * 4, 29.5, 2, 2);
      SetRgb(cr, i == blink ? Rgb{0.4, 1, 0.5} : Rgb{0.1, 0.3, 0.15});
      cairo_fill(cr);
    }
  }
}

void BombChunk(Ctx& c) {
  cairo_t* cr = c.cr;
  const Rgb shell = c.Col("shell", Rgb{0.22, 0.25, 0.29});
  const bool flat = c.Num("shape", 0) != 0;
  cairo_translate(cr, 16, 16);
  // Twelve patterns make one full turn, 30 degrees each.
  cairo_rotate(cr, c.frame * 2 * M_PI / 12);
  if (flat) {
    cairo_move_to(cr, -9, -3);
    cairo_line_to(cr, 7, -6);
    cairo_line_to(cr, 9, 2);
    cairo_line_to(cr, -2, 6);
    cairo_line_to(cr, -8, 3);
    cairo_close_path(cr);
  } else {
    cairo_arc(cr, 0, 8, 12, M_PI * 1.2, M_PI * 1.8);
    // Runs back along a smaller circle round the same centre, so the two arcs close into a curved
    // strip of casing. A plain cairo_arc would go the long way round.
    cairo_arc_negative(cr, 0, 8, 6, M_PI * 1.75, M_PI * 1.25);
    cairo_close_path(cr);
  }
  FillVertical(cr, -6, 6, Shade(shell, 2.4), Shade(shell, 0.5), 1, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // hot edge
  cairo_move_to(cr, -7, -2);
  cairo_line_to(cr, 5, -4);
  cairo_set_source_rgba(cr, 1, 0.6, 0.2, 0.8);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
}

void FreezeOverlay(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  // a jagged ice shell around a monster, translucent so the monster shows through
  const double cx = 48, cy = 50;
  // The corners lie between about 34 and 42 from the centre.
  IrregularPath(cr, rng, cx, cy, 42, 14, 0.18);
  cairo_pattern_t* p = cairo_pattern_create_linear(10, 10, 86, 90);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.85, 0.97, 1, 0.6);
  cairo_pattern_add_color_stop_rgba(p, 0.5, 0.5, 0.8, 1, 0.35);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.25, 0.5, 0.85, 0.55);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr, 0.95, 1, 1, 0.9);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  for (int i = 0; i < 7; ++i) {
    const double a = rng.Range(0, 2 * M_PI), d = rng.Range(5, 30);
    cairo_move_to(cr, cx + std::cos(a) * d, cy + std::sin(a) * d);
    cairo_rel_line_to(cr, rng.Range(-12, 12), rng.Range(-12, 12));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_set_line_width(cr, rng.Range(0.8, 2));
    cairo_stroke(cr);
  }
  cairo_move_to(cr, 22, 24);
  cairo_line_to(cr, 36, 14);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void IceShard(Ctx& c) {
  cairo_t* cr = c.cr;
  Rng& rng = c.rng;
  cairo_translate(cr, 16, 16);
  // Four patterns make a full turn, and the 0.3 keeps the shard off the axes. Only its upper
  // corner is random.
  cairo_rotate(cr, c.frame * M_PI / 2 + 0.3);
  cairo_move_to(cr, -10, 2);
  cairo_line_to(cr, -2, -7 - rng.Range(0, 3));
  cairo_line_to(cr, 10, -1);
  cairo_line_to(cr, 2, 6);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(-10, -7, 10, 6);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.35, 0.65, 0.95, 0.8);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr, 0.15, 0.35, 0.6, 0.9);
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
}

// A little Martian peeking up from the bottom edge and waving.
void RarePeek(Ctx& c) {
  cairo_t* cr = c.cr;
  const Rgb skin{0.45, 0.82, 0.35};
  const double cx = 64, cy = 62;
  // body
  cairo_save(cr);
  cairo_translate(cr, cx, 118);
  cairo_scale(cr, 1, 0.9);
  // From pi to 2 pi is the upper half of the circle with y pointing down. The lines after it carry
  // the sides straight down to y = 136, past the end of the shading at 128.
  cairo_arc(cr, 0, 0, 34, M_PI, 2 * M_PI);
  cairo_line_to(cr, 34, 20);
  cairo_line_to(cr, -34, 20);
  cairo_close_path(cr);
  cairo_restore(cr);
  FillVertical(cr, 85, 128, skin, Shade(skin, 0.5), 1, true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // waving arm
  cairo_move_to(cr, cx + 26, 100);
  cairo_curve_to(cr, cx + 40, 92, cx + 44, 74, cx + 48, 60);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 9);
  // The dark stroke of 9 under a skin stroke of 6 leaves an outline 1.5 wide on each side. The
  // fingers repeat this with 5 and 3.
  cairo_stroke_preserve(cr);
  SetRgb(cr, skin);
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  for (int i = -1; i <= 1; ++i) {
    cairo_move_to(cr, cx + 48, 60);
    cairo_line_to(cr, cx + 48 + i * 5, 50);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 5);
    cairo_stroke_preserve(cr);
    SetRgb(cr, skin);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  // head with antennae
  for (int s = -1; s <= 1; s += 2) {
    // The antennae start inside the head's outline, so the head painted next covers their roots.
    cairo_move_to(cr, cx + s * 10, cy - 22);
    cairo_curve_to(cr, cx + s * 14, cy - 34, cx + s * 18, cy - 40, cx + s * 22, cy - 44);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_arc(cr, cx + s * 22, cy - 44, 4, 0, 2 * M_PI);
    FillBall(cr, cx + s * 22, cy - 44, 4, Rgb{1, 0.9, 0.6}, pal::kVisor, pal::kRust);
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 1.15, 1);
  cairo_arc(cr, 0, 0, 27, 0, 2 * M_PI);
  cairo_restore(cr);
  FillBall(cr, cx, cy, 30, Shade(skin, 1.5), skin, Shade(skin, 0.45), true);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  for (int s = -1; s <= 1; s += 2) {
    cairo_save(cr);
    cairo_translate(cr, cx + s * 11, cy - 2);
    cairo_scale(cr, 0.8, 1.1);
    cairo_arc(cr, 0, 0, 8, 0, 2 * M_PI);
    cairo_restore(cr);
    SetRgb(cr, Rgb{0.05, 0.05, 0.08});
    cairo_fill(cr);
    // The highlight shifts left in both eyes instead of being mirrored, so they look lit from the
    // same side.
    cairo_arc(cr, cx + s * 11 - 2, cy - 5, 2.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
  }
  cairo_arc(cr, cx, cy + 12, 7, 0.15 * M_PI, 0.85 * M_PI);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace

// The recipes sit in an unnamed namespace, so this map is the only way to reach them from outside,
// and a new one has to be added here. BombBody and CriticalBomb are left out because they take
// extra arguments and only serve Bomb.
void RegisterFxRecipes(RecipeMap& m) {
  m["explosion"] = Explosion;
  m["flame"] = Flame;
  m["smoke"] = Smoke;
  m["light_glow"] = LightGlow;
  m["ray"] = Ray;
  m["rain_drop"] = RainDrop;
  m["fog_bank"] = FogBank;
  m["splat"] = Splat;
  m["gibs"] = Gibs;
  m["rock_chunk"] = RockChunk;
  m["metal_shard"] = MetalShard;
  m["dropping"] = Dropping;
  m["worm"] = Worm;
  m["bomb"] = Bomb;
  m["bomb_chunk"] = BombChunk;
  m["freeze_overlay"] = FreezeOverlay;
  m["ice_shard"] = IceShard;
  m["rare_peek"] = RarePeek;
}

}  // namespace art
