// The monsters, seen from above: each creature is drawn facing up around its
// centre and turned for the other facings, while its shadow and the light (from
// the top left, as on the pilot) stay put. Silhouette and colour say what a
// creature does: green sacs spit slime, red glows burn, claws hunt, a round
// pack bombs, and the big ones fill their cells.
#include <algorithm>
#include <cmath>
#include <string>

#include "recipes.h"

namespace art {
namespace {

const Rgb kInk{0.07, 0.06, 0.07};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Ramp(double a, double b, double x) {
  const double t = Clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}
double Wave(double t, double shift = 0) { return std::sin(2 * M_PI * (t + shift)); }

// The light's direction (towards the highlight) in the current user space,
// so a turned or squashed shape keeps its highlight at the top left.
void LightIn(cairo_t* cr, double& lx, double& ly) {
  lx = -0.6;
  ly = -0.8;
  cairo_device_to_user_distance(cr, &lx, &ly);
  const double n = std::hypot(lx, ly);
  if (n > 0) {
    lx /= n;
    ly /= n;
  }
}

void Ink(cairo_t* cr, double w, double a = 1.0) {
  if (w <= 0) {
    cairo_new_path(cr);
    return;
  }
  SetRgb(cr, kInk, a);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

// A lit ellipse at (x, y), turned by `rot`, with an ink rim.
void Oval(cairo_t* cr, double x, double y, double rx, double ry, Rgb c, double ink = 1.2, double rot = 0,
          double alpha = 1.0) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, rot);
  cairo_scale(cr, rx, ry);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  double lx, ly;
  LightIn(cr, lx, ly);
  cairo_pattern_t* p = cairo_pattern_create_radial(lx * 0.45, ly * 0.45, 0.05, 0, 0, 1.08);
  AddStop(p, 0, Shade(c, 1.5), alpha);
  AddStop(p, 0.5, c, alpha);
  AddStop(p, 1, Shade(c, 0.45), alpha);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  Ink(cr, ink, alpha);
}

// A jointed limb through a knee, ink under colour, as the pilot's limbs.
void Leg(cairo_t* cr, double x0, double y0, double kx, double ky, double x1, double y1, double w, Rgb c) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, kx, ky);
  cairo_line_to(cr, x1, y1);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, w + 2.0);
  cairo_stroke_preserve(cr);
  SetRgb(cr, c);
  cairo_set_line_width(cr, w);
  cairo_stroke_preserve(cr);
  SetRgb(cr, Shade(c, 1.45), 0.45);
  cairo_set_line_width(cr, w * 0.35);
  cairo_stroke(cr);
}

void Shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double a = 0.45) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, a);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 0, 0, 0, a * 0.65);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void Dot(cairo_t* cr, double x, double y, double r, Rgb c, double a = 1.0) {
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  SetRgb(cr, c, a);
  cairo_fill(cr);
}

// A glowing eye: dark socket, coloured lens, white glint.
void Eye(cairo_t* cr, double x, double y, double r, Rgb c, double glow = 0) {
  if (glow > 0) Glow(cr, x, y, r * 3.5, c, 0.6 * glow);
  Dot(cr, x, y, r + 0.6, kInk);
  Dot(cr, x, y, r, c);
  Dot(cr, x - r * 0.35, y - r * 0.35, std::max(0.5, r * 0.35), Rgb{1, 1, 1}, 0.9);
}

// The state of one pattern: where in the walk cycle, how far into an attack.
struct Pose {
  double t = 0;      // walk phase 0..1, seamless over the sheet
  double act = 0;    // attack build-up 0..1
  double burst = 0;  // 1 on the patterns where the attack leaves the creature
  bool walking = true;
  bool dead = false;  // legs curled, as on a corpse
  int frame = 0, frames = 1;
  Rng* rng = nullptr;
};

// ------------------------------------------------------------------ insects
// One body plan for the many-legged creatures: head, thorax and abdomen along
// the y axis (head up), legs in alternating tripods.
struct Bug {
  Rgb shell, belly, accent;
  double head = 5, thorax_rx = 6, thorax_ry = 5, abd_rx = 7, abd_ry = 9;
  double head_y = -10, thorax_y = -2, abd_y = 9;
  int legs = 3;  // pairs
  double leg_len = 10, leg_w = 1.6, stride = 3;
  double ink = 1.1;
};

void BugLegs(cairo_t* cr, const Bug& b, const Pose& p, double curl = 0) {
  if (p.dead) curl = 0.8;
  for (int i = 0; i < b.legs; ++i) {
    const double base_y = b.thorax_y - b.thorax_ry * 0.6 + i * (b.thorax_ry * 1.2 / std::max(1, b.legs - 1));
    const double spread = (i - (b.legs - 1) / 2.0) * 0.55;  // front legs reach forward, back legs back
    for (int side = -1; side <= 1; side += 2) {
      const double ph = p.t + (i % 2) * 0.5 + (side > 0 ? 0.5 : 0.0);
      const double swing = p.walking ? Wave(ph) * b.stride : 0;
      const double lift = p.walking ? std::max(0.0, std::cos(2 * M_PI * ph)) * 0.25 : 0;
      const double len = b.leg_len * (1 - lift) * (1 - 0.55 * curl);
      const double x0 = side * b.thorax_rx * 0.7, y0 = base_y;
      const double ang = spread + (1 - curl) * 0.0;
      const double fx = x0 + side * len * std::cos(ang * 0.8) * (1 - 0.4 * curl);
      const double fy = y0 + len * std::sin(ang) * 1.2 + swing + curl * 3;
      const double kx = x0 + side * len * 0.55, ky = (y0 + fy) / 2 - len * 0.3;
      Leg(cr, x0, y0, kx, ky, fx, fy, b.leg_w, Shade(b.shell, 0.7));
    }
  }
}

void BugBody(cairo_t* cr, const Bug& b, const Pose& p, double abd_scale = 1.0) {
  Oval(cr, 0, b.abd_y, b.abd_rx * abd_scale, b.abd_ry * abd_scale, b.shell, b.ink);
  // segment bands on the abdomen
  cairo_save(cr);
  cairo_translate(cr, 0, b.abd_y);
  cairo_scale(cr, b.abd_rx * abd_scale, b.abd_ry * abd_scale);
  for (int k = 1; k <= 3; ++k) {
    const double yy = -0.3 + k * 0.28;
    const double half = std::sqrt(std::max(0.0, 1 - yy * yy)) * 0.92;
    cairo_move_to(cr, -half, yy);
    cairo_curve_to(cr, -half * 0.4, yy + 0.12, half * 0.4, yy + 0.12, half, yy);
  }
  cairo_restore(cr);
  Ink(cr, 0.8, 0.6);
  Oval(cr, 0, b.thorax_y, b.thorax_rx, b.thorax_ry, Shade(b.shell, 1.05), b.ink);
  Oval(cr, 0, b.head_y, b.head, b.head * 0.9, Shade(b.shell, 0.9), b.ink);
  (void)p;
}

// ------------------------------------------------------------------ the kinds
// Each draws facing up around (0, 0) in its sheet's pixels.

// The wanderer: a fat pale grub on stubby legs, slow and harmless-looking.
void Wanderer(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.86, 0.80, 0.62}, Rgb{0.7, 0.6, 0.45}, Rgb{0.5, 0.4, 0.3}};
  b.legs = 3;
  b.leg_len = 5;
  b.leg_w = 1.8;
  b.stride = 1.6;
  b.thorax_rx = 7;
  b.thorax_y = -4;
  cairo_scale(cr, 1.2, 1.2);
  BugLegs(cr, b, p);
  // a soft body that squeezes and stretches as it crawls
  const double s = p.walking ? Wave(p.t * 2) : 0;
  for (int k = 3; k >= 0; --k) {
    const double y = 9 - k * 5.2 + s * (k - 1.5) * 0.5;
    const double r = 8.5 - std::fabs(k - 1.2) * 0.9;
    Oval(cr, 0, y + 3, r + s * 0.3, 4.8, Mix(b.shell, b.accent, k * 0.05), 1.0);
  }
  Oval(cr, 0, -10 + s * 0.8, 5.2, 4.4, Shade(b.shell, 0.85), 1.0);
  Dot(cr, -2, -12 + s * 0.8, 1.0, kInk);
  Dot(cr, 2, -12 + s * 0.8, 1.0, kInk);
  // feelers
  cairo_move_to(cr, -2, -13 + s);
  cairo_curve_to(cr, -4, -15, -6, -15, -7.5, -15.5 + s);
  cairo_move_to(cr, 2, -13 + s);
  cairo_curve_to(cr, 4, -15, 6, -15, 7.5, -15.5 + s);
  Ink(cr, 0.9);
}

// The shooting robot: a tracked steel box with a turret gun and a red eye.
void Robot(cairo_t* cr, const Pose& p) {
  const Rgb steel = pal::kSteel, dark = pal::kSteelDark;
  // treads with moving cleats
  for (int side = -1; side <= 1; side += 2) {
    RoundedRect(cr, side * 13 - 4.5, -15, 9, 30, 3);
    SetRgb(cr, Rgb{0.13, 0.13, 0.15});
    cairo_fill_preserve(cr);
    Ink(cr, 1.1);
    const double off = p.walking ? std::fmod(p.t * 4 * 5.0, 5.0) : 0;
    for (double y = -15 + off; y < 15; y += 5) {
      cairo_move_to(cr, side * 13 - 3.5, y);
      cairo_line_to(cr, side * 13 + 3.5, y);
    }
    SetRgb(cr, Rgb{0.45, 0.45, 0.48});
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  }
  // hull
  RoundedRect(cr, -10, -12, 20, 25, 4);
  FillVertical(cr, -12, 13, Shade(steel, 1.3), dark, 1, true);
  Ink(cr, 1.2);
  for (double y : {-6.0, 7.0}) {
    cairo_move_to(cr, -8, y);
    cairo_line_to(cr, 8, y);
  }
  Ink(cr, 0.8, 0.6);
  Dot(cr, -7, 10, 1, Rgb{0.9, 0.7, 0.2});
  Dot(cr, 7, 10, 1, Rgb{0.9, 0.7, 0.2});
  // turret and barrel, kicked back when it fires
  const double kick = p.burst * 3;
  cairo_save(cr);
  if (p.dead) cairo_rotate(cr, 0.7);  // the wreck's gun hangs askew
  RoundedRect(cr, -2.2, -22 + kick, 4.4, 16, 1.2);
  FillVertical(cr, -22, -6, Shade(steel, 1.2), dark, 1, true);
  Ink(cr, 1.0);
  cairo_restore(cr);
  Oval(cr, 0, 0, 7.5, 7.5, Shade(steel, 1.05), 1.2);
  if (p.dead)
    Eye(cr, 0, -2.5, 2.4, Rgb{0.22, 0.18, 0.18});
  else
    Eye(cr, 0, -2.5, 2.4, Rgb{1.0, 0.15, 0.1}, 0.6 + 0.4 * p.act);
  if (p.burst > 0) {
    Glow(cr, 0, -20 + kick, 7, Rgb{1, 0.5, 0.1}, 0.9);
    Glow(cr, 0, -20 + kick, 3.5, Rgb{1, 1, 0.8}, 1.0);
  }
}

// The spitters: hunched bugs with swollen throat sacs (green slime or red embers).
void Spitter(cairo_t* cr, const Pose& p, bool ember) {
  Bug b;
  b.shell = ember ? Rgb{0.30, 0.12, 0.10} : Rgb{0.42, 0.55, 0.20};
  b.accent = ember ? Rgb{1.0, 0.45, 0.08} : Rgb{0.55, 0.95, 0.25};
  b.legs = 3;
  b.leg_len = 11;
  b.stride = 3.2;
  b.head = 5;
  b.head_y = -11;
  b.thorax_y = -3;
  b.abd_y = 9;
  b.abd_rx = 8;
  b.abd_ry = 10;
  const double rear = p.act * 1.5;  // rears back while the sacs fill
  cairo_translate(cr, 0, rear);
  BugLegs(cr, b, p);
  BugBody(cr, b, p);
  // back spots of the slime glands
  for (int k = 0; k < 3; ++k) Dot(cr, (k - 1) * 3.6, 8 + (k % 2) * 3, 1.6, Shade(b.accent, 0.85), 0.85);
  // throat sacs on both sides of the head, swelling with the attack
  const double sac = 3.2 + 2.5 * p.act;
  for (int side = -1; side <= 1; side += 2) {
    if (ember) Glow(cr, side * 4.5, -8, sac * 2, b.accent, 0.35 + 0.4 * p.act);
    Oval(cr, side * 4.5, -8, sac, sac * 0.9, b.accent, 1.0);
  }
  // mandibles open to spit
  const double open = 0.25 + 0.6 * std::max(p.act, p.burst);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, side * 2, -14);
    cairo_curve_to(cr, side * (3 + open * 3), -17, side * (3 + open * 2), -19, side * (1 + open), -20);
    Ink(cr, 2.2);
    cairo_move_to(cr, side * 2, -14);
    cairo_curve_to(cr, side * (3 + open * 3), -17, side * (3 + open * 2), -19, side * (1 + open), -20);
    SetRgb(cr, Shade(b.shell, 1.4));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
  }
  Eye(cr, -2.4, -12.5, 1.3, b.accent);
  Eye(cr, 2.4, -12.5, 1.3, b.accent);
  if (p.burst > 0) {
    if (ember) {
      Glow(cr, 0, -21, 8, pal::kFire, 0.9);
      Oval(cr, 0, -21, 3.2, 3.6, pal::kFireHot, 0.8);
    } else {
      Oval(cr, 0, -21, 3.2, 3.8, b.accent, 0.9);
    }
  }
}

// The ray hunter: a long-necked stalker with one big lens that charges red.
void RayHunter(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.64, 0.24, 0.40}, Rgb{0.3, 0.1, 0.18}, Rgb{1.0, 0.2, 0.15}};
  b.legs = 2;
  b.leg_len = 12;
  b.leg_w = 1.8;
  b.stride = 3.5;
  b.thorax_rx = 6;
  b.thorax_ry = 6;
  b.thorax_y = 1;
  b.abd_rx = 6.5;
  b.abd_ry = 7;
  b.abd_y = 10;
  BugLegs(cr, b, p);
  Oval(cr, 0, b.abd_y, b.abd_rx, b.abd_ry, b.shell, 1.1);
  // dorsal fins
  for (int k = 0; k < 3; ++k) {
    const double y = 4 + k * 4.5;
    cairo_move_to(cr, -2, y);
    cairo_line_to(cr, 0, y - 5);
    cairo_line_to(cr, 2, y);
    cairo_close_path(cr);
    SetRgb(cr, Shade(b.accent, 0.55));
    cairo_fill_preserve(cr);
    Ink(cr, 0.8);
  }
  Oval(cr, 0, b.thorax_y, b.thorax_rx, b.thorax_ry, Shade(b.shell, 1.1), 1.1);
  // the neck sways as it walks
  const double sway = p.walking ? Wave(p.t * 2) * 1.2 : 0;
  Leg(cr, 0, -2, sway, -7, sway * 0.5, -11, 3.0, Shade(b.shell, 0.9));
  const double hx = sway * 0.5, hy = -13;
  Oval(cr, hx, hy, 6.2, 5.4, Shade(b.shell, 0.95), 1.2);
  const double charge = p.act;
  Eye(cr, hx, hy - 1, 3.2 + charge * 0.8, Mix(Rgb{0.75, 0.15, 0.1}, Rgb{1, 0.6, 0.5}, charge), 0.3 + 0.6 * charge);
  if (p.burst > 0) {
    Glow(cr, hx, hy - 2, 10, Rgb{1, 0.15, 0.1}, 0.9);
    Glow(cr, hx, hy - 2, 5, Rgb{1, 0.9, 0.85}, 1.0);
  }
}

// The hunter: lean and quick, big forward pincers.
void Hunter(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.66, 0.30, 0.16}, Rgb{0.4, 0.2, 0.1}, Rgb{1.0, 0.85, 0.3}};
  b.legs = 3;
  b.leg_len = 9;
  b.leg_w = 1.3;
  b.stride = 3;
  b.head = 4;
  b.head_y = -8;
  b.thorax_rx = 4.5;
  b.thorax_ry = 4.5;
  b.thorax_y = -1;
  b.abd_rx = 5;
  b.abd_ry = 7.5;
  b.abd_y = 9;
  b.ink = 1.0;
  BugLegs(cr, b, p);
  BugBody(cr, b, p);
  const double snap = p.walking ? 0.5 + 0.5 * Wave(p.t * 2) : 0.3;
  for (int side = -1; side <= 1; side += 2) {
    const double ax = side * 7, ay = -13;
    Leg(cr, side * 3, -8, side * 7, -9, ax, ay, 1.8, Shade(b.shell, 0.9));
    // the pincer: two hooked jaws that snap
    cairo_move_to(cr, ax, ay);
    cairo_curve_to(cr, ax + side * 1, ay - 4, ax - side * (1 + snap), ay - 6, ax - side * (3 + snap), ay - 5);
    cairo_move_to(cr, ax, ay);
    cairo_curve_to(cr, ax + side * 3, ay - 3, ax + side * 2, ay - 6, ax + side * (0.5 - snap), ay - 7);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 2.6);
    cairo_stroke_preserve(cr);
    SetRgb(cr, Shade(b.shell, 1.35));
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
  }
  Eye(cr, -1.8, -9.5, 1.0, b.accent);
  Eye(cr, 1.8, -9.5, 1.0, b.accent);
}

// The broodling: a small soft larva in the brood mother's purples.
void Broodling(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.62, 0.40, 0.66}, Rgb{0.4, 0.2, 0.4}, Rgb{0.95, 0.75, 0.9}};
  b.legs = 3;
  b.leg_len = 6.5;
  b.leg_w = 1.2;
  b.stride = 2.5;
  b.head = 3.8;
  b.head_y = -8;
  b.thorax_rx = 4.5;
  b.thorax_ry = 3.8;
  b.thorax_y = -3;
  b.abd_rx = 6;
  b.abd_ry = 7;
  b.abd_y = 5;
  b.ink = 1.0;
  BugLegs(cr, b, p);
  const double pulse = p.walking ? 1 + 0.06 * Wave(p.t * 2) : 1;
  BugBody(cr, b, p, pulse);
  Dot(cr, -1.5, -9, 0.9, kInk);
  Dot(cr, 1.5, -9, 0.9, kInk);
}

// The tough hunter: armoured plates, heavy claws, glowing seams.
void ToughHunter(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.30, 0.32, 0.38}, Rgb{0.2, 0.2, 0.24}, Rgb{1.0, 0.55, 0.12}};
  b.legs = 3;
  b.leg_len = 15;
  b.leg_w = 2.6;
  b.stride = 4;
  b.head = 7;
  b.head_y = -15;
  b.thorax_rx = 10;
  b.thorax_ry = 8;
  b.thorax_y = -3;
  b.abd_rx = 11;
  b.abd_ry = 13;
  b.abd_y = 14;
  b.ink = 1.5;
  BugLegs(cr, b, p);
  // claws
  const double snap = p.walking ? 0.5 + 0.5 * Wave(p.t) : 0.3;
  for (int side = -1; side <= 1; side += 2) {
    const double ax = side * 14, ay = -22;
    Leg(cr, side * 7, -8, side * 15, -12, ax, ay, 3.5, Shade(b.shell, 0.9));
    Oval(cr, ax, ay - 4, 5, 6.5, Shade(b.shell, 1.1), 1.3, side * 0.3);
    cairo_move_to(cr, ax - side * 2, ay - 8);
    cairo_line_to(cr, ax - side * (5 + 2 * snap), ay - 14);
    cairo_move_to(cr, ax + side * 2, ay - 9);
    cairo_line_to(cr, ax + side * 0.5, ay - 16);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke_preserve(cr);
    SetRgb(cr, Shade(b.shell, 1.5));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
  }
  BugBody(cr, b, p);
  // overlapping armour plates with hot seams
  for (int k = 0; k < 3; ++k) {
    const double y = 6 + k * 6;
    cairo_move_to(cr, -9 + k, y);
    cairo_curve_to(cr, -4, y + 3, 4, y + 3, 9 - k, y);
    SetRgb(cr, b.accent, 0.85);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  }
  for (int side = -1; side <= 1; side += 2)
    for (int k = 0; k < 2; ++k) Dot(cr, side * (4 + k * 2), -4 + k * 3, 1.4, Shade(b.shell, 1.6));
  Eye(cr, -3, -17, 1.5, b.accent, 0.3);
  Eye(cr, 3, -17, 1.5, b.accent, 0.3);
}

// The brood mother: a plump, egg-filled abdomen on short legs, a small head.
void BroodMother(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.70, 0.42, 0.62}, Rgb{0.5, 0.25, 0.45}, Rgb{0.98, 0.88, 0.72}};
  b.legs = 4;
  b.leg_len = 14;
  b.leg_w = 2.6;
  b.stride = 3;
  b.thorax_rx = 13;
  b.thorax_ry = 9;
  b.thorax_y = -24;
  b.ink = 1.6;
  // the legs stick out from under the swollen body
  Bug under = b;
  under.thorax_y = 6;
  under.thorax_rx = 42;
  under.thorax_ry = 22;
  under.leg_len = 22;
  under.stride = 4;
  BugLegs(cr, under, p);
  const double breathe = 1 + 0.03 * Wave(p.t * 2);
  Oval(cr, 0, 8, 34 * breathe, 36 * breathe, b.shell, 1.8);
  // eggs glimpsed through the stretched skin
  Rng rng(7);
  for (int k = 0; k < 16; ++k) {
    const double a = rng.Range(0, 2 * M_PI), d = std::sqrt(rng.Uniform()) * 24;
    const double ex = std::cos(a) * d, ey = 10 + std::sin(a) * d * 1.05;
    Oval(cr, ex, ey, 4.2, 3.4, Mix(b.accent, b.shell, 0.35), 0.0, a, 0.75);
    Dot(cr, ex - 1.2, ey - 1, 1.0, Rgb{1, 1, 1}, 0.5);
  }
  // skin folds
  for (int k = 0; k < 4; ++k) {
    const double y = -12 + k * 12;
    const double half = 30 * std::sqrt(std::max(0.0, 1 - std::pow((y - 8) / 36.0, 2)));
    cairo_move_to(cr, -half, y);
    cairo_curve_to(cr, -half * 0.4, y + 5, half * 0.4, y + 5, half, y);
  }
  Ink(cr, 1.0, 0.45);
  Oval(cr, 0, b.thorax_y, b.thorax_rx, b.thorax_ry, Shade(b.shell, 0.95), 1.6);
  Oval(cr, 0, -34, 8, 6.5, Shade(b.shell, 0.8), 1.5);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, side * 3, -39);
    cairo_curve_to(cr, side * 6, -46, side * 11, -46, side * 14 + Wave(p.t) * 1.5, -50);
    Ink(cr, 1.3);
    Eye(cr, side * 3.2, -36, 1.6, Rgb{0.2, 0.9, 0.5});
  }
}

// The mine layer: a squat armoured boar with tusks and mines on its back.
void Mine(cairo_t* cr);

// `carry` 0..1 moves the middle mine from its back over its head to the ground ahead; -1 none.
void MineLayer(cairo_t* cr, const Pose& p, int mines_on_back, double carry) {
  Bug b{Rgb{0.42, 0.46, 0.24}, Rgb{0.3, 0.3, 0.18}, Rgb{1.0, 0.2, 0.1}};
  b.legs = 2;
  b.leg_len = 11;
  b.leg_w = 3.0;
  b.stride = 3.5;
  b.thorax_rx = 13;
  b.thorax_ry = 8;
  b.thorax_y = 0;
  b.ink = 1.4;
  const double squat = p.act * 2;
  BugLegs(cr, b, p, p.act * 0.5);
  Oval(cr, 0, 6 + squat, 16, 18, b.shell, 1.6);
  Oval(cr, 0, -14, 9, 7.5, Shade(b.shell, 0.85), 1.5);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, side * 4, -18);
    cairo_curve_to(cr, side * 7, -22, side * 7, -25, side * 4, -27);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke_preserve(cr);
    SetRgb(cr, Rgb{0.95, 0.92, 0.8});
    cairo_set_line_width(cr, 1.7);
    cairo_stroke(cr);
    Eye(cr, side * 3.5, -15, 1.3, Rgb{1, 0.85, 0.2});
  }
  // the mines it carries, one fewer once one is laid
  for (int k = 0; k < mines_on_back; ++k) {
    if (k == 1 && carry >= 0) continue;
    const double mx = (k - 1) * 8.5, my = 8 + squat + (k == 1 ? 3 : 0);
    Oval(cr, mx, my, 4.8, 4.8, Rgb{0.25, 0.25, 0.28}, 1.1);
    Dot(cr, mx, my, 1.5, Rgb{1, 0.2, 0.1});
  }
  if (carry >= 0) {
    cairo_save(cr);
    cairo_translate(cr, 0, 11 + squat - carry * 38);
    cairo_scale(cr, 0.45 + 0.4 * carry, 0.45 + 0.4 * carry);
    Mine(cr);
    cairo_restore(cr);
  }
}

// A mine: a flat spiked disc with a red light, lying where the layer left it.
void Mine(cairo_t* cr) {
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4;
    cairo_move_to(cr, std::cos(a) * 8, std::sin(a) * 8);
    cairo_line_to(cr, std::cos(a) * 13, std::sin(a) * 13);
  }
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 3.2);
  cairo_stroke_preserve(cr);
  SetRgb(cr, Rgb{0.6, 0.62, 0.65});
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  Oval(cr, 0, 0, 10.5, 10.5, Rgb{0.30, 0.32, 0.26}, 1.4);
  cairo_arc(cr, 0, 0, 7, 0, 2 * M_PI);
  Ink(cr, 0.8, 0.5);
  Glow(cr, 0, -2, 7, Rgb{1, 0.15, 0.05}, 0.7);
  Eye(cr, 0, -2, 2.2, Rgb{1, 0.2, 0.08});
}

// The flame caster: a walking orchid, petals round a burning throat.
void FlameCaster(cairo_t* cr, const Pose& p) {
  const Rgb petal{0.85, 0.28, 0.55}, petal_tip{1.0, 0.7, 0.35};
  // root legs
  for (int k = 0; k < 6; ++k) {
    const double a = k * M_PI / 3 + M_PI / 6;
    const double sw = p.walking ? Wave(p.t, k * 0.5) * 0.18 : 0;
    const double x1 = std::cos(a + sw) * 21, y1 = std::sin(a + sw) * 21;
    Leg(cr, 0, 0, std::cos(a) * 12 + 2, std::sin(a) * 12, x1, y1, 2.2, Rgb{0.32, 0.42, 0.16});
  }
  const double open = 0.2 + 0.8 * p.act;
  for (int k = 0; k < 5; ++k) {
    const double a = -M_PI / 2 + (k - 2) * (0.9 + 0.25 * open);
    const double len = 13 + 4 * open;
    cairo_save(cr);
    cairo_rotate(cr, a + M_PI / 2);
    cairo_move_to(cr, 0, -2);
    cairo_curve_to(cr, -8 - 2 * open, -len * 0.5, -5, -len, 0, -len - 2);
    cairo_curve_to(cr, 5, -len, 8 + 2 * open, -len * 0.5, 0, -2);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, -len);
    AddStop(g, 0, Shade(petal, 0.6));
    AddStop(g, 0.6, petal);
    AddStop(g, 1, petal_tip);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Ink(cr, 1.2);
    cairo_move_to(cr, 0, -3);
    cairo_line_to(cr, 0, -len + 2);
    Ink(cr, 0.7, 0.5);
    cairo_restore(cr);
  }
  Oval(cr, 0, 2, 9, 9, Rgb{0.40, 0.52, 0.20}, 1.4);
  const double heat = 0.3 + 0.7 * p.act + p.burst;
  Glow(cr, 0, -2, 9 + 6 * heat, pal::kFire, 0.5 * heat);
  Oval(cr, 0, -2, 4.5, 4.5, Mix(pal::kEmber, pal::kFireHot, Clamp01(heat - 0.3)), 1.0);
  if (p.burst > 0) {
    Glow(cr, 0, -16, 16, pal::kFire, 0.9);
    Glow(cr, 0, -14, 7, pal::kFireHot, 1.0);
  }
}

// The crawler's head (facing down) and one body plate, both centred.
void CrawlerHead(cairo_t* cr, const Pose& p) {
  const Rgb shell{0.16, 0.42, 0.40};
  const double snap = 0.5 + 0.5 * Wave(p.t * 2);
  for (int side = -1; side <= 1; side += 2) {
    cairo_move_to(cr, side * 5, 8);
    cairo_curve_to(cr, side * 10, 13, side * (8 - snap * 2), 18, side * (2 + snap), 20);
    SetRgb(cr, kInk);
    cairo_set_line_width(cr, 3.4);
    cairo_stroke_preserve(cr);
    SetRgb(cr, Rgb{0.85, 0.75, 0.4});
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    cairo_move_to(cr, side * 6, -6);
    cairo_curve_to(cr, side * 14, -8, side * 18, -2 + Wave(p.t, side * 0.25), side * 20, 6);
    Ink(cr, 1.3);
  }
  Oval(cr, 0, 0, 13, 12, shell, 1.6);
  cairo_move_to(cr, -9, -4);
  cairo_curve_to(cr, -4, 0, 4, 0, 9, -4);
  Ink(cr, 1.0, 0.6);
  Eye(cr, -5, 6, 2.0, Rgb{1, 0.85, 0.2}, 0.3);
  Eye(cr, 5, 6, 2.0, Rgb{1, 0.85, 0.2}, 0.3);
}

void CrawlerBody(cairo_t* cr, const Pose& p) {
  const Rgb shell{0.18, 0.45, 0.42};
  for (int side = -1; side <= 1; side += 2) {
    const double sw = Wave(p.t, side > 0 ? 0.5 : 0) * 3.5;
    const double lift = std::max(0.0, std::cos(2 * M_PI * (p.t + (side > 0 ? 0.5 : 0))));
    Leg(cr, side * 8, 0, side * 14, sw * 0.5 - 3, side * (19 - lift * 2), sw + 2, 1.8, Rgb{0.12, 0.3, 0.28});
  }
  Oval(cr, 0, 0, 12, 9.5, shell, 1.5);
  cairo_move_to(cr, -10, 0);
  cairo_curve_to(cr, -4, 3, 4, 3, 10, 0);
  Ink(cr, 0.9, 0.5);
  Dot(cr, 0, -2, 1.8, Rgb{0.9, 0.8, 0.35}, 0.9);
}

// The bomber: a round beetle hauling a big lit bomb pack on its back.
void Bomber(cairo_t* cr, const Pose& p) {
  Bug b{Rgb{0.55, 0.38, 0.18}, Rgb{0.3, 0.2, 0.1}, Rgb{1.0, 0.8, 0.2}};
  b.legs = 3;
  b.leg_len = 10;
  b.leg_w = 1.8;
  b.stride = 3.2;
  b.head = 5;
  b.head_y = -12;
  b.thorax_rx = 8;
  b.thorax_ry = 6;
  b.thorax_y = -4;
  b.abd_rx = 10;
  b.abd_ry = 10;
  b.abd_y = 7;
  BugLegs(cr, b, p);
  BugBody(cr, b, p);
  Eye(cr, -2.2, -14, 1.2, b.accent);
  Eye(cr, 2.2, -14, 1.2, b.accent);
  // straps over the body
  cairo_move_to(cr, -9, 0);
  cairo_line_to(cr, 9, 10);
  cairo_move_to(cr, 9, 0);
  cairo_line_to(cr, -9, 10);
  SetRgb(cr, Rgb{0.25, 0.15, 0.08});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// The pack sits high, so it is drawn unturned, raised above the body.
void BomberPack(cairo_t* cr, double x, double y, const Pose& p) {
  Oval(cr, x, y, 9.5, 9.5, Rgb{0.16, 0.17, 0.2}, 1.4);
  cairo_move_to(cr, x - 8.5, y + 1);
  cairo_curve_to(cr, x - 3, y + 4, x + 3, y + 4, x + 8.5, y + 1);
  SetRgb(cr, Rgb{0.8, 0.15, 0.1});
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  RoundedRect(cr, x - 2.5, y - 12, 5, 4, 1);
  SetRgb(cr, Rgb{0.6, 0.6, 0.62});
  cairo_fill_preserve(cr);
  Ink(cr, 0.9);
  cairo_move_to(cr, x, y - 12);
  cairo_curve_to(cr, x + 2, y - 15, x - 1, y - 17, x + 1.5, y - 19);
  Ink(cr, 1.2);
  const double flick = 0.7 + 0.3 * std::fabs(Wave(p.t * 3));
  Glow(cr, x + 1.5, y - 19, 6 * flick, pal::kFire, 0.9);
  Dot(cr, x + 1.5, y - 19, 1.5, pal::kFireHot);
}

// The scorched bomber: a charred, legless crawler with glowing cracks.
void Scorched(cairo_t* cr, const Pose& p) {
  // it lunges on patterns 2..4 and gathers itself in between
  const double lunge =
      p.frame >= 2 && p.frame <= 4 ? (p.frame - 1) / 3.0 : (p.frame > 4 ? 1 - (p.frame - 4) / 11.0 : 0);
  const double stretch = 1 + 0.12 * lunge;
  for (int side = -1; side <= 1; side += 2)
    for (int k = 0; k < 2; ++k) {
      const double y = -6 + k * 9;
      const double reach = k == 0 ? 16 - 6 * lunge : 11;
      Leg(cr, side * 8, y, side * 14, y - 4 + lunge * 3, side * reach, y + 2 + lunge * 5, 2.2, Rgb{0.14, 0.11, 0.1});
    }
  Oval(cr, 0, 6, 13, 14 * stretch, Rgb{0.16, 0.13, 0.12}, 1.6);
  Oval(cr, 0, -11 * stretch, 8, 7, Rgb{0.2, 0.15, 0.13}, 1.5);
  Rng rng(31);
  for (int k = 0; k < 7; ++k) {
    double x = rng.Range(-8, 8), y = rng.Range(-4, 16);
    cairo_move_to(cr, x, y * stretch);
    for (int s = 0; s < 3; ++s) {
      x += rng.Range(-4, 4);
      y += rng.Range(-3, 3);
      cairo_line_to(cr, x, y * stretch);
    }
  }
  const double heat = 0.6 + 0.4 * std::fabs(Wave(p.t));
  SetRgb(cr, Rgb{1, 0.45, 0.08}, heat);
  cairo_set_line_width(cr, 1.3);
  cairo_stroke(cr);
  Glow(cr, 0, 4, 10, pal::kEmber, 0.35 * heat);
  Eye(cr, -3, -13 * stretch, 1.4, Rgb{1, 0.6, 0.1}, 0.5);
  Eye(cr, 3, -13 * stretch, 1.4, Rgb{1, 0.6, 0.1}, 0.5);
}

// ------------------------------------------------------------------ big ones
// The spitting boss faces down at the arena: a bloated mound of sacs around a
// ringed maw, anchored by thick tentacles.
void Boss(cairo_t* cr, const Pose& p, double open, double dying) {
  const Rgb hide = Mix(Rgb{0.40, 0.50, 0.22}, Rgb{0.25, 0.22, 0.18}, dying);
  const Rgb sac = Mix(Rgb{0.55, 0.95, 0.25}, Rgb{0.35, 0.35, 0.2}, dying);
  const double breathe = (1 + 0.025 * Wave(p.t)) * (1 - 0.22 * dying);
  for (int k = 0; k < 8; ++k) {
    const double a = k * M_PI / 4 + M_PI / 8;
    const double sw = Wave(p.t, k * 0.13) * 0.08 * (1 - dying);
    const double r0 = 60, r1 = 108 - 12 * dying;
    Leg(cr, std::cos(a) * r0, std::sin(a) * r0, std::cos(a + sw + 0.25) * 88, std::sin(a + sw + 0.25) * 88,
        std::cos(a + sw) * r1, std::sin(a + sw) * r1, 9 - 3 * dying, Shade(hide, 0.75));
  }
  Oval(cr, 0, -6, 88 * breathe, 80 * breathe, hide, 2.4);
  // sacs round the crown
  for (int k = 0; k < 7; ++k) {
    const double a = -M_PI / 2 + (k - 3) * 0.5;
    const double sw = 1 + 0.08 * Wave(p.t, k * 0.2) + 0.15 * open;
    const double x = std::cos(a) * 55 * breathe, y = -6 + std::sin(a) * 48 * breathe;
    const double r = (15 - std::abs(k - 3) * 1.5) * sw * (1 - 0.5 * dying);
    if (dying < 0.5) Glow(cr, x, y, r * 1.8, sac, 0.25 * (1 - dying));
    Oval(cr, x, y, r, r * 0.9, sac, 1.6);
    Dot(cr, x - r * 0.3, y - r * 0.3, r * 0.18, Rgb{1, 1, 1}, 0.6 * (1 - dying));
  }
  // warty hide
  Rng rng(99);
  for (int k = 0; k < 40; ++k) {
    const double a = rng.Range(0, 2 * M_PI), d = std::sqrt(rng.Uniform()) * 70;
    Dot(cr, std::cos(a) * d, 10 + std::sin(a) * d * 0.8, rng.Range(1.5, 3.5), Shade(hide, 0.65), 0.6);
  }
  // the maw, lower middle, opening wide to spit
  const double mw = 26 + 10 * open, mh = 10 + 22 * open;
  Oval(cr, 0, 40, mw + 8, mh + 8, Shade(hide, 0.8), 2.0);
  cairo_save(cr);
  cairo_translate(cr, 0, 40);
  cairo_scale(cr, mw, mh);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 40, 0, 0, 40, std::max(mw, mh));
  AddStop(g, 0, Mix(Rgb{0.1, 0.02, 0.02}, sac, 0.6 * open));
  AddStop(g, 1, Rgb{0.35, 0.08, 0.1});
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  Ink(cr, 2.0);
  for (int k = 0; k < 9; ++k) {  // teeth round the rim
    const double a = k * 2 * M_PI / 9;
    const double x = std::cos(a) * mw, y = 40 + std::sin(a) * mh;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x * 0.8 - std::sin(a) * 3, 40 + (y - 40) * 0.75 + std::cos(a) * 3);
    cairo_line_to(cr, x * 0.8 + std::sin(a) * 3, 40 + (y - 40) * 0.75 - std::cos(a) * 3);
    cairo_close_path(cr);
    SetRgb(cr, Rgb{0.95, 0.9, 0.75});
    cairo_fill_preserve(cr);
    Ink(cr, 0.8);
  }
  if (p.burst > 0) Glow(cr, 0, 48, 40, sac, 0.8);
  // eye cluster above the maw
  for (int k = 0; k < 5; ++k) {
    const double x = (k - 2) * 11, y = 14 - 12 * open - std::abs(k - 2) * 3;
    const double lid = dying;
    if (lid < 0.8)
      Eye(cr, x, y, 4.2 - std::abs(k - 2) * 0.6, Rgb{1, 0.75, 0.1}, 0.4 * (1 - dying));
    else
      Oval(cr, x, y, 4, 1.2, Shade(hide, 0.6), 1.0);
  }
}

// The reviving giant: a stone-plated hulk on four pillar legs, a magma core
// that shines through its cracks (brightest while it glows).
void Giant(cairo_t* cr, const Pose& p, double glow) {
  const Rgb stone{0.55, 0.42, 0.36}, hot{1.0, 0.42, 0.08};
  for (int k = 0; k < 4; ++k) {
    const int sx = k % 2 ? 1 : -1, sy = k < 2 ? -1 : 1;
    const double ph = p.t + (k == 0 || k == 3 ? 0 : 0.5);
    const double sw = p.walking ? Wave(ph) * 8 : 0;
    const double fx = sx * 58, fy = sy * 40 + sw;
    Leg(cr, sx * 30, sy * 22, sx * 52, sy * 28 + sw * 0.5 - 6, fx, fy, 14, Shade(stone, 0.85));
    Oval(cr, fx, fy, 12, 10, Shade(stone, 0.8), 1.8);
  }
  Oval(cr, 0, 6, 50, 56, stone, 2.4);
  // plates
  Rng rng(5);
  for (int k = 0; k < 9; ++k) {
    const double a = k * 2 * M_PI / 9 + 0.3, d = k % 2 ? 32 : 20;
    Oval(cr, std::cos(a) * d, 8 + std::sin(a) * d, 12, 9, Shade(stone, rng.Range(0.9, 1.25)), 1.4, a);
  }
  // cracks that carry the core's light
  const double heat = 0.35 + 0.65 * glow;
  for (int k = 0; k < 8; ++k) {
    double a = k * M_PI / 4 + 0.2, r = 10;
    cairo_move_to(cr, std::cos(a) * r, 8 + std::sin(a) * r);
    for (int s = 0; s < 4; ++s) {
      r += 9;
      a += rng.Range(-0.2, 0.2);
      cairo_line_to(cr, std::cos(a) * r, 8 + std::sin(a) * r);
    }
  }
  SetRgb(cr, hot, heat);
  cairo_set_line_width(cr, 2.2 + 1.5 * glow);
  cairo_stroke(cr);
  Glow(cr, 0, 8, 30 + 30 * glow, hot, 0.3 + 0.5 * glow);
  Oval(cr, 0, 8, 12 + 3 * glow, 12 + 3 * glow, Mix(hot, Rgb{1, 0.95, 0.6}, glow), 1.6);
  // head
  Oval(cr, 0, -48, 17, 13, Shade(stone, 0.95), 2.0);
  Eye(cr, -7, -52, 3, hot, heat);
  Eye(cr, 7, -52, 3, hot, heat);
  Dot(cr, 0, -42, 3, kInk, 0.6);
}

// ------------------------------------------------------------------ sheets
struct Look {
  const char* name;
  double cx, cy;    // centre of the footprint in the pattern
  double shadow_r;  // radius of the ground shadow
  double lift;      // how far the shadow falls below the body
  double scale;     // drawn size against the sketch units
};

// clang-format off
const Look kLooks[] = {
  {"wanderer",     24, 24, 13, 2, 1.0},
  {"robot",        32, 38, 19, 3, 1.1},
  {"spitter",      32, 32, 15, 2, 1.25},
  {"ember",        32, 32, 15, 2, 1.25},
  {"ray_hunter",   32, 40, 14, 2, 1.1},
  {"hunter",       24, 24, 12, 2, 1.0},
  {"broodling",    32, 32, 10, 2, 1.4},
  {"tough",        48, 48, 26, 3, 1.15},
  {"brood_mother", 64, 66, 44, 4, 1.1},
  {"mine_layer",   48, 48, 22, 3, 1.15},
  {"flame_caster", 48, 48, 20, 3, 1.15},
  {"crawler_head", 32, 32, 14, 2, 1.0},
  {"crawler_body", 32, 32, 13, 2, 1.0},
  {"bomber",       27, 48, 16, 2, 1.05},
  {"scorched",     45, 45, 18, 2, 1.3},
  {"boss",        128, 128, 98, 6, 1.0},
  {"giant",        96, 92, 76, 6, 1.15},
};
// clang-format on

const Look& FindLook(const std::string& name) {
  for (const Look& l : kLooks)
    if (name == l.name) return l;
  return kLooks[0];
}

double FacingAngle(const std::string& f) {
  if (f == "right") return M_PI / 2;
  if (f == "down") return M_PI;
  if (f == "left") return -M_PI / 2;
  return 0;
}

// The attack timeline of each kind: build-up, and the patterns the attack leaves on.
void AttackPose(const std::string& kind, Pose& p) {
  const int f = p.frame;
  if (kind == "spitter" || kind == "ember") {  // spit on pattern 8
    p.act = f <= 7 ? Ramp(0, 7, f) : 1 - Ramp(8, p.frames - 1, f);
    p.burst = f == 8 || f == 9 ? 1 : 0;
  } else if (kind == "ray_hunter") {  // charges to pattern 19, then cools
    p.act = f <= 19 ? Ramp(0, 19, f) : 1 - Ramp(19, p.frames - 1, f);
    p.burst = f >= 19 && f <= 21 ? 1 : 0;
  } else if (kind == "mine_layer") {  // squats, the mine leaves on pattern 5
    p.act = f <= 4 ? Ramp(0, 4, f) : 1 - Ramp(5, p.frames - 1, f);
  } else if (kind == "flame_caster") {  // petals open, the jet leaves on pattern 14
    p.act = f <= 14 ? Ramp(0, 14, f) : 1 - Ramp(14, p.frames - 1, f);
    p.burst = f >= 14 && f <= 15 ? 1 : 0;
  } else if (kind == "robot") {
    p.act = 1;
    p.burst = f % 2 == 0 ? 1 : 0;
  }
}

void DrawKind(cairo_t* cr, const std::string& kind, const Pose& p, Ctx& c) {
  const bool fire = c.Str("mode", "walk") == "fire";
  if (kind == "wanderer")
    Wanderer(cr, p);
  else if (kind == "robot")
    Robot(cr, p);
  else if (kind == "spitter")
    Spitter(cr, p, false);
  else if (kind == "ember")
    Spitter(cr, p, true);
  else if (kind == "ray_hunter")
    RayHunter(cr, p);
  else if (kind == "hunter")
    Hunter(cr, p);
  else if (kind == "broodling")
    Broodling(cr, p);
  else if (kind == "tough")
    ToughHunter(cr, p);
  else if (kind == "brood_mother")
    BroodMother(cr, p);
  else if (kind == "mine_layer")
    MineLayer(cr, p, fire && p.frame >= 5 ? 2 : 3, fire && p.frame >= 1 && p.frame < 5 ? (p.frame - 1) / 3.0 : -1);
  else if (kind == "flame_caster")
    FlameCaster(cr, p);
  else if (kind == "crawler_head")
    CrawlerHead(cr, p);
  else if (kind == "crawler_body")
    CrawlerBody(cr, p);
  else if (kind == "bomber")
    Bomber(cr, p);
  else if (kind == "scorched")
    Scorched(cr, p);
  else if (kind == "giant")
    Giant(cr, p, p.act);
}

// A walking or attacking creature: recipe "creature", kind, facing, mode = walk | fire.
void Creature(Ctx& c) {
  cairo_t* cr = c.cr;
  const std::string kind = c.Str("kind", "wanderer");
  const std::string mode = c.Str("mode", "walk");
  const Look& look = FindLook(kind);
  Pose p;
  p.frame = c.frame;
  p.frames = c.frames;
  p.rng = &c.rng;
  p.t = c.Phase();
  if (mode == "fire") {
    p.walking = false;
    AttackPose(kind, p);
  }
  if (kind == "giant" && mode == "fire") {  // the glow swells to its last pattern
    p.act = Ramp(0, c.frames - 1, c.frame);
  }
  const double scale = c.Num("scale", 1.0) * look.scale;
  Shadow(cr, look.cx + 2, look.cy + look.lift, look.shadow_r * scale, look.shadow_r * 0.8 * scale);
  cairo_save(cr);
  cairo_translate(cr, look.cx, look.cy);
  cairo_scale(cr, scale, scale);
  // crawler sheets face down at angle 0, the way the game turns them
  cairo_rotate(cr, kind.rfind("crawler", 0) == 0 ? M_PI : FacingAngle(c.Str("facing", "up")));
  DrawKind(cr, kind, p, c);
  cairo_restore(cr);
  if (kind == "bomber") {
    // the pack rides high on its back, in the same place whichever way it walks
    const double bob = std::fabs(Wave(p.t * 2)) * 1.2;
    const double a = FacingAngle(c.Str("facing", "up"));
    BomberPack(cr, look.cx + std::sin(a) * -4, look.cy - 10 - bob + std::cos(a) * 4, p);
  }
}

// The boss's three sheets: calm breathing, spitting, dying to a heap.
void BossSheet(Ctx& c) {
  cairo_t* cr = c.cr;
  const std::string mode = c.Str("mode", "calm");
  Pose p;
  p.frame = c.frame;
  p.frames = c.frames;
  p.t = c.Phase();
  double open = 0.1 + 0.05 * Wave(p.t), dying = 0;
  if (mode == "fire") {  // the fan leaves on pattern 9
    open = c.frame <= 9 ? Ramp(0, 9, c.frame) : 1 - Ramp(9, c.frames - 1, c.frame);
    p.burst = c.frame == 9 ? 1 : 0;
  } else if (mode == "death") {
    dying = Ramp(0, c.frames - 1, c.frame);
    open = 0.6 * (1 - dying) + 0.2;
    p.t = 0;
  }
  Shadow(cr, 132, 140, 110, 92, 0.5);
  cairo_save(cr);
  cairo_translate(cr, 128, 124);
  Boss(cr, p, open, dying);
  cairo_restore(cr);
  if (mode == "death") {  // the sacs burst and spill as it sags
    Rng rng(c.seed);
    for (int k = 0; k < 14; ++k) {
      const double a = rng.Range(0, 2 * M_PI), d = rng.Range(40, 100) * (0.4 + 0.6 * dying);
      Oval(cr, 128 + std::cos(a) * d, 124 + std::sin(a) * d * 0.85, rng.Range(4, 10) * dying + 1,
           rng.Range(3, 7) * dying + 1, Rgb{0.45, 0.75, 0.2}, 0, a, 0.75 * dying);
    }
  }
}

// A dead creature: the walking picture, flipped onto its back and darkened, in a
// splash of the creature's own colour.
void Corpse(Ctx& c) {
  cairo_t* cr = c.cr;
  const std::string kind = c.Str("kind", "wanderer");
  const Look& look = FindLook(kind);
  const Rgb splash = c.Col("splash", Rgb{0.45, 0.7, 0.2});
  const double scale = c.Num("scale", 1.0) * look.scale * (c.w / (2.0 * std::max(look.cx, look.cy)));
  const double cx = c.w / 2.0, cy = c.h / 2.0;
  Rng rng(c.seed);
  for (int k = 0; k < 9; ++k) {
    const double a = rng.Range(0, 2 * M_PI), d = rng.Range(0, c.w * 0.3);
    const double r = rng.Range(c.w * 0.05, c.w * 0.13);
    Oval(cr, cx + std::cos(a) * d, cy + std::sin(a) * d, r, r * rng.Range(0.6, 1), Shade(splash, 0.75), 0, a, 0.75);
  }
  Pose p;
  p.walking = false;
  p.dead = true;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  cairo_rotate(cr, c.Num("turn", 0.6));
  if (kind == "robot") {
    Robot(cr, p);
  } else {
    DrawKind(cr, kind, p, c);
  }
  cairo_restore(cr);
  // a dark wash and the creature's colour draining out of it
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
  cairo_rectangle(cr, 0, 0, c.w, c.h);
  SetRgb(cr, Rgb{0.1, 0.06, 0.05}, c.Num("darken", 0.3));
  cairo_fill(cr);
  cairo_restore(cr);
  if (kind == "robot") {  // the wreck sparks and smokes, four patterns of flicker
    const double fl = c.frame % 2 ? 0.4 : 1.0;
    for (int k = 0; k < 3; ++k) {
      const double x = cx + rng.Range(-10, 10), y = cy + rng.Range(-10, 10);
      Glow(cr, x, y, 6 * fl + k, Rgb{1, 0.7, 0.2}, 0.8 * fl);
    }
    Rng spark(c.seed + c.frame);
    for (int k = 0; k < 5; ++k) {
      const double x = cx + spark.Range(-8, 8), y = cy + spark.Range(-8, 8);
      const double a = spark.Range(0, 2 * M_PI);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + std::cos(a) * 6, y + std::sin(a) * 6);
      cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.9);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
}

// The robot's shot: a hot bolt pointing left, up, right, down by pattern.
void RobotShot(Ctx& c) {
  cairo_t* cr = c.cr;
  static const double kAngles[] = {M_PI, -M_PI / 2, 0, M_PI / 2};
  cairo_translate(cr, c.w / 2.0, c.h / 2.0);
  cairo_rotate(cr, kAngles[c.frame % 4]);
  Glow(cr, 0, 0, 18, Rgb{1, 0.25, 0.1}, 0.8);
  cairo_save(cr);
  cairo_scale(cr, 1, 0.35);
  Glow(cr, -6, 0, 22, Rgb{1, 0.5, 0.15}, 0.9);
  cairo_restore(cr);
  Oval(cr, 3, 0, 8, 3, Rgb{1, 0.95, 0.7}, 0);
}

// A spit glob (saliva: green slime; the drop pictures are pale so a tint colours them).
void SpitGlob(Ctx& c) {
  cairo_t* cr = c.cr;
  const std::string look = c.Str("look", "saliva");
  const double cx = c.w / 2.0, cy = c.h / 2.0, r = c.w * 0.36;
  if (look == "saliva") {
    Oval(cr, cx, cy, r, r * 0.9, Rgb{0.45, 0.85, 0.2}, 0.9);
    Dot(cr, cx - r * 0.35, cy - r * 0.35, r * 0.3, Rgb{0.95, 1, 0.85}, 0.9);
  } else if (look == "ember") {  // bright core on a hot halo
    Glow(cr, cx, cy, c.w * 0.5, pal::kFire, 0.9);
    Glow(cr, cx, cy, c.w * 0.25, pal::kFireHot, 1.0);
    Dot(cr, cx, cy, c.w * 0.08, Rgb{1, 1, 0.9});
  } else {  // a soft pale drop
    Glow(cr, cx, cy, c.w * 0.5, Rgb{0.9, 1, 0.85}, 0.9);
    Dot(cr, cx, cy, c.w * 0.18, Rgb{1, 1, 1}, 0.9);
  }
}

void MineSheet(Ctx& c) {
  cairo_t* cr = c.cr;
  static const double kAngles[] = {0, M_PI, M_PI / 2, -M_PI / 2};  // up, down, right, left
  Shadow(cr, c.w / 2.0 + 2, c.h / 2.0 + 3, 15, 12);
  cairo_translate(cr, c.w / 2.0, c.h / 2.0);
  cairo_rotate(cr, kAngles[c.frame % 4]);
  Mine(cr);
}

// The bomber's debris: shell plates, legs and pack shards, glowing out over 12 patterns.
void BomberChunk(Ctx& c) {
  cairo_t* cr = c.cr;
  const int piece = static_cast<int>(c.Num("piece", 1));
  const double heat = 0.5 + 0.5 * std::cos(2 * M_PI * c.Phase());
  cairo_translate(cr, c.w / 2.0, c.h / 2.0);
  cairo_rotate(cr, c.Phase() * 2 * M_PI);
  if (piece == 1) {
    Oval(cr, 0, 0, 10, 7, Rgb{0.45, 0.3, 0.15}, 1.2);
  } else if (piece == 2) {
    Leg(cr, -10, 4, -2, -4, 9, 2, 2.4, Rgb{0.35, 0.24, 0.12});
  } else {
    cairo_move_to(cr, -9, -6);
    cairo_line_to(cr, 8, -8);
    cairo_line_to(cr, 5, 7);
    cairo_line_to(cr, -7, 5);
    cairo_close_path(cr);
    SetRgb(cr, Rgb{0.18, 0.18, 0.2});
    cairo_fill_preserve(cr);
    Ink(cr, 1.2);
  }
  Glow(cr, 0, 0, 10, pal::kFire, 0.55 * heat);
}

// The giant's death pictures.
void GiantDeath(Ctx& c) {
  cairo_t* cr = c.cr;
  const std::string part = c.Str("part", "remains");
  const Rgb stone{0.55, 0.42, 0.36}, hot{1.0, 0.42, 0.08};
  Rng rng(c.seed + static_cast<uint32_t>(c.frame) * 17);
  if (part == "glow") {
    Glow(cr, c.w / 2.0, c.h / 2.0, c.w * 0.5, hot, 0.9);
    Glow(cr, c.w / 2.0, c.h / 2.0, c.w * 0.22, Rgb{1, 0.9, 0.55}, 1.0);
    for (int k = 0; k < 12; ++k) {
      const double a = k * M_PI / 6;
      cairo_save(cr);
      cairo_translate(cr, c.w / 2.0, c.h / 2.0);
      cairo_rotate(cr, a);
      cairo_scale(cr, 1, 0.12);
      Glow(cr, c.w * 0.22, 0, c.w * 0.26, Rgb{1, 0.7, 0.3}, 0.7);
      cairo_restore(cr);
    }
  } else if (part == "chunks") {  // rock chunks with a vein of fire
    cairo_translate(cr, c.w / 2.0, c.h / 2.0);
    PolygonPath(cr, 0, 0, 5 + c.frame % 2, 11, c.frame * 0.7);
    FillBall(cr, 0, 0, 11, Shade(stone, 1.5), stone, Shade(stone, 0.4), true);
    Ink(cr, 1.2);
    cairo_move_to(cr, -6, -2);
    cairo_line_to(cr, 0, 1);
    cairo_line_to(cr, 5, -3);
    SetRgb(cr, hot, 0.9);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
  } else if (part == "parts") {  // big carapace plates, one per pattern
    cairo_translate(cr, c.w / 2.0, c.h / 2.0);
    cairo_rotate(cr, c.frame * 1.3);
    cairo_new_path(cr);
    const int n = 7;
    for (int k = 0; k < n; ++k) {
      const double a = k * 2 * M_PI / n, r = rng.Range(28, 44);
      cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r * 0.8);
    }
    cairo_close_path(cr);
    FillBall(cr, 0, 0, 44, Shade(stone, 1.45), stone, Shade(stone, 0.4), true);
    Ink(cr, 2.0);
    cairo_move_to(cr, -20, 0);
    cairo_line_to(cr, -5, 6);
    cairo_line_to(cr, 8, -4);
    cairo_line_to(cr, 22, 4);
    SetRgb(cr, hot, 0.8);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  } else if (part == "legs") {  // a torn-off pillar leg per pattern
    cairo_translate(cr, c.w / 2.0, c.h / 2.0);
    cairo_rotate(cr, c.frame * 1.05 + 0.3);
    Leg(cr, -28, 0, -4, -6 + c.frame % 3 * 3, 22, 4, 14, Shade(stone, 0.85));
    Oval(cr, 24, 4, 11, 9, Shade(stone, 0.8), 1.8);
    Glow(cr, -28, 0, 10, hot, 0.8);
    Dot(cr, -28, 0, 4, hot);
  } else if (part == "explode") {  // a white-hot ring that spreads and breaks up
    const double u = c.frames > 1 ? static_cast<double>(c.frame) / (c.frames - 1) : 0;
    const double cx = c.w / 2.0, cy = c.h / 2.0, R = c.w * (0.15 + 0.33 * u);
    Glow(cr, cx, cy, R * 1.3, Rgb{1, 0.85, 0.55}, 0.9 * (1 - u));
    for (int k = 0; k < 14; ++k) {
      const double a = k * 2 * M_PI / 14 + rng.Range(-0.1, 0.1);
      Glow(cr, cx + std::cos(a) * R, cy + std::sin(a) * R, c.w * 0.12 * (1 - 0.5 * u), Rgb{1, 0.95, 0.8},
           0.9 * (1 - u * 0.8));
    }
  } else {  // the fallen body: "remains" wake over their patterns, "dead" is cold for good
    const bool dead = part == "dead";
    const double wake = dead ? 0 : Ramp(0, c.frames - 1, c.frame);
    const double cx = c.w / 2.0 + 4, cy = c.h / 2.0 + 10;
    Shadow(cr, cx + 3, cy + 5, 88, 64, 0.5);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1.3, 1.05);
    Oval(cr, 0, 0, 54, 50, Shade(stone, dead ? 0.6 : 0.85), 2.2);
    Rng plates(3);
    for (int k = 0; k < (dead ? 5 : 8); ++k) {
      const double a = k * 2 * M_PI / 8 + 0.4, d = k % 2 ? 30 : 18;
      const double shake = dead ? 0 : wake * plates.Range(-2, 2) * (c.frame % 2 ? 1 : -1);
      Oval(cr, std::cos(a) * d + shake, std::sin(a) * d, 12, 9, Shade(stone, plates.Range(0.7, 1.05)), 1.4, a);
    }
    cairo_restore(cr);
    if (!dead) {  // the core rekindles: a warning before it stands up again
      const double heat = 0.15 + 0.85 * wake * (c.frame % 2 ? 0.85 : 1.0);
      Glow(cr, cx, cy, 20 + 40 * wake, hot, 0.2 + 0.6 * wake);
      Oval(cr, cx, cy, 8 + 4 * wake, 7 + 4 * wake, Mix(Rgb{0.3, 0.12, 0.08}, Rgb{1, 0.85, 0.5}, heat), 1.4);
    } else {
      for (int k = 0; k < 6; ++k) {
        const double a = rng.Range(0, 2 * M_PI), d = rng.Range(50, 80);
        Oval(cr, cx + std::cos(a) * d, cy + std::sin(a) * d * 0.7, rng.Range(6, 12), rng.Range(5, 9),
             Shade(stone, 0.55), 1.2, a);
      }
      Oval(cr, cx, cy, 9, 8, Rgb{0.12, 0.1, 0.1}, 1.2);
    }
  }
}

}  // namespace

void RegisterMonsterRecipes(RecipeMap& m) {
  m["creature"] = Creature;
  m["creature_corpse"] = Corpse;
  m["boss"] = BossSheet;
  m["robot_shot"] = RobotShot;
  m["spit_glob"] = SpitGlob;
  m["mine"] = MineSheet;
  m["bomber_chunk"] = BomberChunk;
  m["giant_death"] = GiantDeath;
}

}  // namespace art
