// Bonus items: glowing icons, each with its own shape as well as its own colour.
#include <algorithm>
#include <cmath>

#include "recipes.h"

namespace art {
namespace {

// Draws the animated bonus icons with cairo, one animation frame per call. Each recipe reads
// c.Phase() as its place in the cycle, paints the halo first, then lays down paths that are filled
// and outlined from back to front. Nothing is kept between frames, so motion comes from the phase
// alone and usually runs whole sine periods to make the loop close. Within a frame the steps share
// cairo's current path, line width and line cap, so the order of calls matters. BonusScore scales
// with the canvas, while the other recipes use fixed pixel coordinates. RegisterItemRecipes
// publishes them by name.
const Rgb kInk{0.06, 0.05, 0.08};

// Strokes whatever path is current and, as cairo_stroke does, clears it, so the fill before it
// must leave the path in place. Width and round join stay set on the context afterwards; the line
// cap is not set here and carries over from earlier drawing.
void Ink(cairo_t* cr, double w = 1.4) {
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, w);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// Soft coloured halo behind every item so it reads as a pickup.
void Halo(Ctx& c, Rgb col, double strength = 0.55) { Glow(c.cr, c.w / 2.0, c.h / 2.0, c.w * 0.5, col, strength); }

// Needs an empty current path, because cairo_arc draws a joining line from any existing point. The
// plus stays inside the disc: with s = 7 each arm reaches 3.85, and the round cap of the 2.66 wide
// stroke adds 1.33, giving 5.18.
void PlusBadge(cairo_t* cr, double x, double y, double s, Rgb col) {
  cairo_arc(cr, x, y, s, 0, 2 * M_PI);
  FillBall(cr, x, y, s, Shade(col, 1.6), col, Shade(col, 0.5), true);
  Ink(cr, 1.1);
  cairo_move_to(cr, x - s * 0.55, y);
  cairo_line_to(cr, x + s * 0.55, y);
  cairo_move_to(cr, x, y - s * 0.55);
  cairo_line_to(cr, x, y + s * 0.55);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, s * 0.38);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

void FlamePath(cairo_t* cr, double cx, double base, double w, double h, double sway) {
  cairo_move_to(cr, cx, base);
  cairo_curve_to(cr, cx - w, base, cx - w * 1.05, base - h * 0.45, cx - w * 0.35 + sway * 0.5, base - h * 0.7);
  cairo_curve_to(cr, cx - w * 0.2 + sway, base - h * 0.82, cx + sway, base - h * 0.9, cx + sway * 1.3, base - h);
  cairo_curve_to(cr, cx + w * 0.5 + sway, base - h * 0.75, cx + w * 1.05, base - h * 0.45, cx + w, base - h * 0.2);
  cairo_curve_to(cr, cx + w, base - h * 0.05, cx + w * 0.5, base, cx, base);
  cairo_close_path(cr);
}

void BonusFire(Ctx& c) {
  cairo_t* cr = c.cr;
  const double ph = c.Phase() * 2 * M_PI;
  Halo(c, pal::kFire, 0.45);
  // Whole multiples of the phase angle bring both sines back to their start at the end of the
  // cycle. Using 2 for sway and 3 for stretch keeps the two motions out of step, so the flicker
  // looks less regular.
  const double sway = std::sin(ph * 2) * 2.5, stretch = 1 + 0.06 * std::sin(ph * 3);
  FlamePath(cr, 23, 42, 14, 34 * stretch, sway);
  FillVertical(cr, 8, 42, Rgb{1, 0.85, 0.2}, Rgb{0.9, 0.2, 0.05}, 1, true);
  Ink(cr);
  FlamePath(cr, 23, 41, 7.5, 20 * stretch, sway * 0.6);
  FillVertical(cr, 20, 41, Rgb{1, 1, 0.85}, Rgb{1, 0.75, 0.2});
  PlusBadge(cr, 36, 36, 7, Rgb{0.9, 0.25, 0.1});
}

// Path only, mirrored about cx. The point sits at cy + 0.9s and the notch at cy - 0.45s, so cy 25
// and s 16 put them at 39.4 and 17.8.
void Heart(cairo_t* cr, double cx, double cy, double s) {
  cairo_move_to(cr, cx, cy + s * 0.9);
  cairo_curve_to(cr, cx - s * 1.3, cy, cx - s * 1.0, cy - s * 1.05, cx, cy - s * 0.45);
  cairo_curve_to(cr, cx + s * 1.0, cy - s * 1.05, cx + s * 1.3, cy, cx, cy + s * 0.9);
  cairo_close_path(cr);
}

void BonusHealth(Ctx& c) {
  cairo_t* cr = c.cr;
  // One beat takes the first 15% of the cycle, then the heart rests. The half sine is zero at both
  // ends, so the size does not jump; at phase 0.075 beat is 1 and s becomes 17.92.
  const double beat = c.Phase() < 0.15 ? std::sin(c.Phase() / 0.15 * M_PI) : 0;
  const double s = 16 * (1 + 0.12 * beat);
  Halo(c, Rgb{1, 0.3, 0.35}, 0.45 + 0.3 * beat);
  Heart(cr, 24, 25, s);
  FillBall(cr, 24, 22, s, Rgb{1, 0.6, 0.6}, Rgb{0.9, 0.1, 0.15}, Rgb{0.4, 0.02, 0.05}, true);
  Ink(cr);
  // Both bars go into one path and run the same way round, so cairo's default winding rule fills
  // the square where they cross. An even-odd rule would leave a hole there.
  cairo_rectangle(cr, 24 - s * 0.12, 22 - s * 0.42, s * 0.24, s * 0.84);
  cairo_rectangle(cr, 24 - s * 0.42, 22 - s * 0.12, s * 0.84, s * 0.24);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_arc(cr, 24 - s * 0.5, 22 - s * 0.4, s * 0.14, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_fill(cr);
}

// Nearly everything is a fraction of r, so one routine serves the large bomb and the row of small
// ones. The fuse ends at (cx + 0.7r, cy - 1.7r), and the spark glow must use that same point: for
// r 13 at (21, 27) it is (30.1, 4.9).
void MiniBomb(cairo_t* cr, double cx, double cy, double r, Rgb shell, double spark) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillBall(cr, cx, cy, r, Shade(shell, 2.8), shell, Shade(shell, 0.3), true);
  Ink(cr, 1.2);
  RoundedRect(cr, cx - r * 0.3, cy - r - r * 0.25, r * 0.6, r * 0.4, 1);
  SetRgb(cr, pal::kSteel);
  cairo_fill(cr);
  cairo_move_to(cr, cx, cy - r * 1.1);
  cairo_curve_to(cr, cx + r * 0.2, cy - r * 1.5, cx + r * 0.6, cy - r * 1.4, cx + r * 0.7, cy - r * 1.7);
  SetRgb(cr, Rgb{0.8, 0.68, 0.45});
  // Keeps the fuse visible on small bombs: r 6.5 would give 0.845 and is raised to 1, while r 13
  // gives 1.69.
  cairo_set_line_width(cr, std::max(1.0, r * 0.13));
  cairo_stroke(cr);
  // A spark of zero or less means an unlit fuse. Above zero it scales only part of the glow
  // radius; the fixed 2 keeps a weak spark visible.
  if (spark > 0) {
    Glow(cr, cx + r * 0.7, cy - r * 1.7, r * 0.5 * spark + 2, Rgb{1, 0.8, 0.3}, 1.0);
  }
  cairo_arc(cr, cx - r * 0.35, cy - r * 0.35, r * 0.22, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  cairo_fill(cr);
}

void BonusBomb(Ctx& c) {
  cairo_t* cr = c.cr;
  const double ph = c.Phase() * 2 * M_PI;
  Halo(c, Rgb{0.5, 0.65, 1}, 0.45);
  const double bob = std::sin(ph) * 1.5;
  // The spark value runs between 0.3 and 1.3, four flickers per cycle, so it stays above zero and
  // the fuse never goes out.
  MiniBomb(cr, 21, 27 + bob, 13, Rgb{0.22, 0.25, 0.3}, 0.8 + 0.5 * std::sin(ph * 4));
  PlusBadge(cr, 36, 35, 7, Rgb{0.2, 0.45, 0.95});
}

void BonusSpeed(Ctx& c) {
  cairo_t* cr = c.cr;
  const double t = c.Phase();
  Halo(c, Rgb{0.4, 1, 0.5}, 0.45);
  // speed lines streaming left
  for (int i = 0; i < 4; ++i) {
    const double y = 20 + i * 8;
    // Over one cycle t * 40 adds exactly one wrap length, so every line ends where it began. The i
    // * 13 offset staggers the rows: for i = 2, x is 26 at t = 0 and 46 at t = 0.5, after
    // wrapping.
    const double x = 52 - std::fmod(t * 40 + i * 13, 40);
    cairo_move_to(cr, x - 8, y);
    cairo_line_to(cr, x - 22, y);
    cairo_set_source_rgba(cr, 0.8, 1, 0.85, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
  // a lightning bolt
  const double j = std::sin(t * 2 * M_PI * 2) * 0.8;
  // Every corner carries the same j, so the bolt shivers sideways as a whole without changing
  // shape. A new corner needs the offset too.
  cairo_move_to(cr, 38 + j, 8);
  cairo_line_to(cr, 20 + j, 34);
  cairo_line_to(cr, 31 + j, 34);
  cairo_line_to(cr, 24 + j, 56);
  cairo_line_to(cr, 46 + j, 26);
  cairo_line_to(cr, 35 + j, 26);
  cairo_line_to(cr, 42 + j, 8);
  cairo_close_path(cr);
  FillVertical(cr, 8, 56, Rgb{0.85, 1, 0.5}, Rgb{0.1, 0.7, 0.2}, 1, true);
  Ink(cr, 1.6);
}

void BonusRemote(Ctx& c) {
  cairo_t* cr = c.cr;
  const double t = c.Phase();
  Halo(c, Rgb{0.3, 0.9, 1}, 0.4);
  // radio waves leaving the antenna
  for (int i = 0; i < 3; ++i) {
    // The three waves are a third of a cycle apart, with radii 3, 9 and 15 at t = 0. Each grows
    // towards 21, where the alpha 1 - r / 21 reaches zero, so its jump back to 3 is not seen as a
    // ring vanishing.
    const double r = std::fmod(t + i / 3.0, 1.0) * 18 + 3;
    // Cairo's y axis points down, so these negative angles trace the arc above the antenna tip.
    cairo_arc(cr, 31, 10, r, -M_PI * 0.85, -M_PI * 0.15);
    cairo_set_source_rgba(cr, 0.5, 1, 1, 1.0 - r / 21);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
  }
  // The mast runs down to y 22, one pixel below the top of the box. The box is drawn later and
  // covers the joint, so this order must stay.
  cairo_move_to(cr, 31, 12);
  cairo_line_to(cr, 31, 22);
  Ink(cr, 2.2);
  cairo_arc(cr, 31, 11, 2, 0, 2 * M_PI);
  SetRgb(cr, Rgb{1, 0.3, 0.2});
  cairo_fill(cr);
  // the detonator box
  RoundedRect(cr, 12, 21, 26, 22, 4);
  FillVertical(cr, 21, 43, Rgb{0.9, 0.88, 0.3}, Rgb{0.55, 0.45, 0.05}, 1, true);
  Ink(cr);
  cairo_arc(cr, 25, 32, 6, 0, 2 * M_PI);
  // Four blinks per cycle, lit for the first half of each: t = 0.1 gives 0.4 and is lit, t = 0.2
  // gives 0.8 and is dark.
  const bool lit = std::fmod(t * 4, 1.0) < 0.5;
  FillBall(cr, 25, 32, 6, Rgb{1, 0.7, 0.6}, lit ? Rgb{1, 0.15, 0.1} : Rgb{0.6, 0.05, 0.05}, Rgb{0.3, 0, 0}, true);
  Ink(cr, 1.1);
}

// Appends separate line segments to the current path and strokes nothing, leaving colour and width
// to the caller. Each arm has twig pairs at 45% and 72% of its length, angled 0.8 radians to
// either side; with r 25 they start at 11.25 and 18 and are 6.5 long.
void Snowflake(cairo_t* cr, double cx, double cy, double r, double rot) {
  for (int i = 0; i < 6; ++i) {
    const double a = rot + i * M_PI / 3;
    const double ca = std::cos(a), sa = std::sin(a);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + ca * r, cy + sa * r);
    for (double f : {0.45, 0.72}) {
      const double bx = cx + ca * r * f, by = cy + sa * r * f, b = r * 0.26;
      for (int s = -1; s <= 1; s += 2) {
        cairo_move_to(cr, bx, by);
        cairo_line_to(cr, bx + std::cos(a + s * 0.8) * b, by + std::sin(a + s * 0.8) * b);
      }
    }
  }
}

void BonusFreeze(Ctx& c) {
  cairo_t* cr = c.cr;
  Halo(c, pal::kIce, 0.6);
  const double rot = c.Phase() * M_PI / 3;  // one sixth turn per cycle: the flake looks the same again
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // The whole flake is stroked wide and dark, then again narrow and light, which leaves a 1.4
  // border on each side. Finishing the dark pass first stops one arm's border from covering
  // another arm. The path is built twice because cairo_stroke clears it.
  Snowflake(cr, 32, 32, 25, rot);
  SetRgb(cr, Rgb{0.1, 0.25, 0.5});
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  Snowflake(cr, 32, 32, 25, rot);
  SetRgb(cr, Rgb{0.85, 0.97, 1});
  cairo_set_line_width(cr, 3.2);
  cairo_stroke(cr);
  cairo_arc(cr, 32, 32, 5, 0, 2 * M_PI);
  FillBall(cr, 32, 32, 5, Rgb{1, 1, 1}, pal::kIce, Rgb{0.2, 0.45, 0.8});
}

void BonusPush(Ctx& c) {
  cairo_t* cr = c.cr;
  const double t = c.Phase();
  Halo(c, Rgb{1, 0.5, 0.9}, 0.45);
  const double kick = std::sin(t * 2 * M_PI) * 3;
  // The bomb moves half as far as the boot, so the gap closes on the kick: their origins are 18.5
  // apart at kick 3 and 21.5 at kick -3.
  MiniBomb(cr, 30 + kick * 0.5, 28, 10, Rgb{0.22, 0.25, 0.3}, 0.6);
  // boot kicking from the left
  cairo_save(cr);
  // The boot is drawn in its own coordinates, with the ankle at the origin. The matching restore
  // must come before the arrow, which is placed in icon coordinates.
  cairo_translate(cr, 10 + kick, 34);
  RoundedRect(cr, -6, -14, 9, 14, 3);
  FillVertical(cr, -14, 0, pal::kSuitWhite, Shade(pal::kSuitWhite, 0.7), 1, true);
  Ink(cr, 1.2);
  RoundedRect(cr, -7, -3, 15, 8, 3.5);
  FillVertical(cr, -3, 5, Shade(pal::kSuitBlue, 1.3), pal::kSuitBlueDark, 1, true);
  Ink(cr, 1.2);
  cairo_restore(cr);
  // motion arrow
  cairo_move_to(cr, 14, 12);
  cairo_line_to(cr, 34, 12);
  cairo_line_to(cr, 34, 7);
  cairo_line_to(cr, 43, 14);
  cairo_line_to(cr, 34, 21);
  cairo_line_to(cr, 34, 16);
  cairo_line_to(cr, 14, 16);
  cairo_close_path(cr);
  FillVertical(cr, 7, 21, Rgb{1, 0.7, 1}, Rgb{0.8, 0.2, 0.7}, 1, true);
  Ink(cr, 1.1);
}

void BonusLife(Ctx& c) {
  cairo_t* cr = c.cr;
  const double t = c.Phase();
  Halo(c, Rgb{0.4, 0.7, 1}, 0.5);
  // Helmet, stripe, visor and glint all add this offset to y so they move as one piece. The badge
  // leaves it out and stays still.
  const double bob = std::sin(t * 2 * M_PI) * 1.2;
  // pilot helmet
  cairo_arc(cr, 23, 22 + bob, 15, 0, 2 * M_PI);
  FillBall(cr, 23, 22 + bob, 15, Rgb{1, 1, 1}, pal::kSuitWhite, Shade(pal::kSuitWhite, 0.55), true);
  Ink(cr, 1.5);
  cairo_arc(cr, 23, 22 + bob, 15, M_PI * 1.12, M_PI * 1.88);
  SetRgb(cr, pal::kSuitBlue);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  RoundedRect(cr, 11, 18 + bob, 24, 13, 6);
  FillVertical(cr, 18 + bob, 31 + bob, Shade(pal::kVisor, 1.35), Shade(pal::kVisor, 0.6), 1, true);
  Ink(cr, 1.4);
  // glint sweeping across the visor
  const double gx = 8 + std::fmod(t * 2, 1.0) * 40;
  // The clip keeps the glint on the visor and hides its wrap: at gx 8 the stroke lies left of the
  // visor's edge at 11, and at gx 48 it lies right of the edge at 35. Only the restore lifts the
  // clip; without it the badge would be cut away.
  cairo_save(cr);
  RoundedRect(cr, 11, 18 + bob, 24, 13, 6);
  cairo_clip(cr);
  cairo_move_to(cr, gx, 16 + bob);
  cairo_line_to(cr, gx - 6, 33 + bob);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_restore(cr);
  PlusBadge(cr, 37, 37, 7.5, Rgb{0.1, 0.75, 0.3});
}

// The value, outlined so it reads on any colour; sx squeezes it for a coin seen edge-on.
void ScoreText(cairo_t* cr, int value, double cx, double cy, double size, double line, double sx = 1.0) {
  // The squeeze applies only while the glyph path is built. Cairo keeps the path across restore,
  // so the outline is then stroked unscaled and has even width on a narrow coin.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, sx, 1.0);
  TextPath(cr, std::to_string(value), 0, 0, size, true);
  cairo_restore(cr);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, line);
  // The stroke is centred on the glyph edge and the white fill then covers its inner half, so a
  // line of 2.4 shows as about 1.2 of ink. Filling first would thin the digits.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
}

// A glint band that sweeps once across the current clip early in the cycle and
// is gone well before the end, so the loop closes on a quiet frame.
void SweepGlint(Ctx& c, double t, double r) {
  // Maps the first 40% of the cycle to 0..1. The band's centre travels from 1.4r left to 1.4r
  // right of the middle, and its alpha is zero at both ends: t = 0.2 gives u = 0.5, a centred band
  // at alpha 0.7.
  const double u = t / 0.4;
  if (u >= 1.0) return;
  const double gx = c.w / 2.0 - r * 1.4 + u * r * 2.8;
  cairo_t* cr = c.cr;
  cairo_move_to(cr, gx - r * 0.2, c.h / 2.0 - r);
  cairo_line_to(cr, gx + r * 0.15, c.h / 2.0 - r);
  cairo_line_to(cr, gx - r * 0.25, c.h / 2.0 + r);
  cairo_line_to(cr, gx - r * 0.6, c.h / 2.0 + r);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7 * std::sin(u * M_PI));
  cairo_fill(cr);
}

// A four-pointed twinkle that flares and fades over `span` of the cycle from `at`.
void Twinkle(cairo_t* cr, double x, double y, double size, double t, double at, double span) {
  // With at 0.45 and span 0.2 the twinkle lives from 0.45 to 0.65 and peaks at 0.55. Span must be
  // above zero, and at + span should stay within 1 or the loop cuts the fade short.
  const double u = (t - at) / span;
  if (u <= 0 || u >= 1) return;
  const double k = std::sin(u * M_PI);
  Glow(cr, x, y, size * 0.9 * k, Rgb{1, 1, 1}, 0.8 * k);
  StarPath(cr, x, y, 4, size * k, size * 0.16 * k, u * 0.8);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95 * k);
  cairo_fill(cr);
}

// Score items turn over their whole pattern cycle: the coin spins once, the
// gem and the star turn by one of their own symmetries, so the last pattern
// leads straight back into the first.
void BonusScore(Ctx& c) {
  cairo_t* cr = c.cr;
  // The value picks the shape as well as the text: 50 is the coin, 100 the gem, and anything else
  // the star.
  const int value = static_cast<int>(c.Num("value", 50));
  const Rgb gem = c.Col("gem", pal::kGold);
  // Sizes are written for a 48 pixel icon; a 96 pixel canvas gives s = 2 and a coin radius of 38.
  const double s = c.w / 48.0;
  const double cx = c.w / 2.0, cy = c.h / 2.0;
  const double t = c.Phase();
  Halo(c, gem, 0.4);
  if (value == 50) {  // a coin spinning about its upright axis
    const double turn = std::cos(2 * M_PI * t);
    // The floor keeps the coin a thin sliver when edge-on. At t = 0.25 turn is about 0, and
    // scaling x by zero would give cairo a matrix it cannot invert and put the context into an
    // error state.
    const double face = std::max(std::fabs(turn), 0.12);
    // The rim offset is zero when the coin is face-on and 2.6 * s when edge-on. Its side flips
    // with the sign of turn, which happens at the edge-on moment when the face is thinnest.
    const double r = 19 * s, rim = 2.6 * s * (1 - std::fabs(turn));
    const double side = turn >= 0 ? 1 : -1;
    // the rim shows beside the face as the coin turns away
    cairo_save(cr);
    cairo_translate(cr, cx - side * rim, cy);
    cairo_scale(cr, face, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    SetRgb(cr, Shade(gem, 0.45));
    cairo_fill_preserve(cr);
    Ink(cr, 1.0);
    // the face darkens as it turns from the light
    const double light = 0.55 + 0.45 * face;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, face, 1);
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    cairo_restore(cr);
    FillBall(cr, cx, cy, r, Shade(gem, 1.6 * light), Shade(gem, light), Shade(gem, 0.45 * light), true);
    Ink(cr, 1.2);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, face, 1);
    cairo_arc(cr, 0, 0, 14 * s, 0, 2 * M_PI);
    cairo_restore(cr);
    SetRgb(cr, Shade(gem, 0.6 * light));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The digits are dropped while the coin is too narrow to read, roughly t 0.20 to 0.30 and
    // again half a turn later. Because face is never negative, the back shows the same unmirrored
    // value.
    if (face > 0.3) ScoreText(cr, value, cx, cy + 1, 13 * s * 1.35, 2.4 * s, face);
    Twinkle(cr, cx + 8 * s, cy - 10 * s, 8 * s, t, 0.45, 0.2);
    return;
  }
  const double pulse = 1.0 + 0.04 * std::sin(2 * M_PI * t);
  if (value == 100) {  // a cut gem turning by one facet
    const double rot = t * 2 * M_PI / 6;
    PolygonPath(cr, cx, cy, 6, 20 * s * pulse, rot);
    FillBall(cr, cx, cy, 20 * s, Shade(gem, 1.7), gem, Shade(gem, 0.35), true);
    Ink(cr, 1.5);
    // facets from the table to the girdle catch the light in turn
    for (int i = 0; i < 6; ++i) {
      const double a0 = rot + 2 * M_PI * i / 6 - M_PI / 2, a1 = a0 + 2 * M_PI / 6;
      cairo_move_to(cr, cx + 11 * s * std::cos(a0), cy + 11 * s * std::sin(a0));
      cairo_line_to(cr, cx + 20 * s * pulse * std::cos(a0), cy + 20 * s * pulse * std::sin(a0));
      cairo_line_to(cr, cx + 20 * s * pulse * std::cos(a1), cy + 20 * s * pulse * std::sin(a1));
      cairo_line_to(cr, cx + 11 * s * std::cos(a1), cy + 11 * s * std::sin(a1));
      cairo_close_path(cr);
      // Brightest for a facet whose middle points up and to the left, zero for the opposite one.
      // Squaring tightens the highlight: a facet at right angles to the light has lit 0.5 and
      // alpha 0.07, against 0.28 at the peak.
      const double lit = 0.5 + 0.5 * std::cos((a0 + a1) / 2 + M_PI * 0.75);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.28 * lit * lit);
      cairo_fill(cr);
    }
    PolygonPath(cr, cx, cy, 6, 11 * s, rot);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill_preserve(cr);
    SetRgb(cr, Shade(gem, 0.5), 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_save(cr);
    PolygonPath(cr, cx, cy, 6, 20 * s * pulse, rot);
    cairo_clip(cr);
    SweepGlint(c, t, 20 * s);
    cairo_restore(cr);
    ScoreText(cr, value, cx, cy + 1, 12.5 * s, 2.4 * s);
    Twinkle(cr, cx - 13 * s, cy - 12 * s, 9 * s, t, 0.5, 0.22);
  } else {  // a star crystal turning by one point
    const double rot = t * 2 * M_PI / 5;
    StarPath(cr, cx, cy, 5, 21 * s * pulse, 10 * s * pulse, rot);
    FillBall(cr, cx, cy, 21 * s, Shade(gem, 1.7), gem, Shade(gem, 0.35), true);
    Ink(cr, 1.4);
    // a ridge from the heart to every point
    for (int i = 0; i < 5; ++i) {
      const double a = rot + 2 * M_PI * i / 5 - M_PI / 2;
      cairo_move_to(cr, cx, cy);
      cairo_line_to(cr, cx + 19 * s * pulse * std::cos(a), cy + 19 * s * pulse * std::sin(a));
    }
    SetRgb(cr, Shade(gem, 1.8), 0.45);
    cairo_set_line_width(cr, 1.2 * s);
    // All five ridges are one path and one stroke, so the translucent colour does not build up
    // where they meet at the centre.
    cairo_stroke(cr);
    cairo_save(cr);
    StarPath(cr, cx, cy, 5, 21 * s * pulse, 10 * s * pulse, rot);
    cairo_clip(cr);
    SweepGlint(c, t, 21 * s);
    cairo_restore(cr);
    ScoreText(cr, value, cx, cy + 1, 12.5 * s, 2.4 * s);
    // the point at the top flashes as it passes
    Twinkle(cr, cx + 21 * s * std::cos(rot - M_PI / 2), cy + 21 * s * std::sin(rot - M_PI / 2), 9 * s, t, 0.45, 0.25);
  }
}

void BonusStop(Ctx& c) {
  cairo_t* cr = c.cr;
  const double t = c.Phase();
  const double pulse = 0.5 + 0.5 * std::sin(t * 2 * M_PI);
  Halo(c, Rgb{1, 0.2, 0.15}, 0.35 + 0.3 * pulse);
  PolygonPath(cr, 24, 24, 8, 19, M_PI / 8);
  FillBall(cr, 24, 24, 19, Rgb{1, 0.55, 0.5}, Rgb{0.85, 0.08, 0.08}, Rgb{0.35, 0.02, 0.02}, true);
  Ink(cr, 1.5);
  PolygonPath(cr, 24, 24, 8, 15.5, M_PI / 8);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // a raised hand: halt!
  RoundedRect(cr, 16, 17, 16, 15, 4);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  for (int i = 0; i < 4; ++i) {
    // The outer two fingers start 2 pixels lower to look shorter. All four reach below y 17, the
    // top of the palm, so they merge with it, and they reuse the white source set for the palm.
    RoundedRect(cr, 16.5 + i * 4, 10 + (i == 0 || i == 3 ? 2 : 0), 3.2, 10, 1.6);
    cairo_fill(cr);
  }
  RoundedRect(cr, 30, 21, 4, 8, 2);
  cairo_fill(cr);
}

void BonusLine(Ctx& c) {
  cairo_t* cr = c.cr;
  Halo(c, Rgb{1, 0.4, 0.4}, 0.45);
  // Only the last bomb gets a spark; the zero passed for the others skips the glow in MiniBomb.
  for (int i = 0; i < 3; ++i) MiniBomb(cr, 10 + i * 14, 28, 6.5, Rgb{0.22, 0.25, 0.3}, i == 2 ? 1 : 0);
  cairo_move_to(cr, 6, 40);
  cairo_line_to(cr, 42, 40);
  cairo_set_source_rgba(cr, 1, 0.85, 0.4, 0.9);
  cairo_set_line_width(cr, 2);
  const double dash[] = {4, 3};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_stroke(cr);
  // The dash pattern is context state, so it is cleared here to keep later strokes on this context
  // solid.
  cairo_set_dash(cr, nullptr, 0, 0);
}

void BonusLemon(Ctx& c) {
  cairo_t* cr = c.cr;
  const double t = c.Phase();
  Halo(c, Rgb{1, 0.95, 0.3}, 0.45);
  cairo_save(cr);
  cairo_translate(cr, 24, 25);
  cairo_rotate(cr, std::sin(t * 2 * M_PI) * 0.25 - 0.35);
  // This inner save limits the squash to the body's ellipse, 17 wide and 12.24 high from the
  // centre. The tilt from the outer save stays active for the tips, leaf and shine until the last
  // restore.
  cairo_save(cr);
  cairo_scale(cr, 1.0, 0.72);
  cairo_arc(cr, 0, 0, 17, 0, 2 * M_PI);
  cairo_restore(cr);
  // pointed ends of the lemon
  cairo_move_to(cr, -16, -3);
  cairo_line_to(cr, -21, 0);
  cairo_line_to(cr, -16, 3);
  // The tips join the body's path, so one fill and one outline cover the whole fruit. They are
  // left open: filling closes them, but the outline draws no line across their base.
  cairo_move_to(cr, 16, -3);
  cairo_line_to(cr, 21, 0);
  cairo_line_to(cr, 16, 3);
  FillBall(cr, 0, 0, 18, Rgb{1, 1, 0.75}, Rgb{1, 0.85, 0.1}, Rgb{0.65, 0.45, 0.0}, true);
  Ink(cr, 1.4);
  // leaf
  cairo_move_to(cr, 8, -11);
  cairo_curve_to(cr, 12, -20, 20, -20, 23, -17);
  cairo_curve_to(cr, 19, -12, 13, -10, 8, -11);
  FillVertical(cr, -20, -10, Rgb{0.5, 0.95, 0.3}, Rgb{0.1, 0.5, 0.1}, 1, true);
  Ink(cr, 1.1);
  // shine moving across
  const double sx = -12 + std::fmod(t, 1.0) * 24;
  cairo_save(cr);
  cairo_scale(cr, 1.0, 0.72);
  cairo_arc(cr, sx * 0.6, -8, 3.5, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

// The recipes have internal linkage, so this map is how other code reaches them. The keys are the
// lookup names and must match what callers ask for; assigning to a name already present replaces
// its recipe.
void RegisterItemRecipes(RecipeMap& m) {
  m["bonus_fire"] = BonusFire;
  m["bonus_health"] = BonusHealth;
  m["bonus_bomb"] = BonusBomb;
  m["bonus_speed"] = BonusSpeed;
  m["bonus_remote"] = BonusRemote;
  m["bonus_freeze"] = BonusFreeze;
  m["bonus_push"] = BonusPush;
  m["bonus_life"] = BonusLife;
  m["bonus_score"] = BonusScore;
  m["bonus_stop"] = BonusStop;
  m["bonus_line"] = BonusLine;
  m["bonus_lemon"] = BonusLemon;
}

}  // namespace art
