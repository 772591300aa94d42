// The pilot: white suit with blue panels and an orange visor, four facings.
// Player 1 walks patterns 0-16 and wraps; player 2 reads on to 23 before it wraps.
#include <cmath>

#include "recipes.h"

namespace art {
namespace {

// Draws a walking figure with cairo out of strokes, ellipses and gradients, posed by a stride
// phase t. Pilot picks the trim colours from the context, turns the pattern number into a phase
// with StridePhase and hands both to DrawPilotFigure, which chooses the front, back or side
// drawing. Those three paint from back to front, so the order of their calls decides what hides
// what. The small helpers read the colours from the shared variable trim, which must therefore be
// set before a figure is drawn and put back afterwards.
const Rgb kInk{0.07, 0.09, 0.16};
constexpr int kCycle = 17;          // player 1's patterns
// Pilot takes the frame number modulo this, so frame 24 shows pattern 0 again.
constexpr int kPlayer2Frames = 24;  // player 2's

// The coloured parts of the suit. The table may give other ones (player 2's
// sheets do), so two pilots on one screen tell themselves apart.
struct Trim {
  Rgb panel, panel_dark, visor;
};
// DrawPilotFigure never sets the trim itself, so a caller that reaches it directly, without going
// through Pilot, gets these colours.
const Trim kBlueTrim{pal::kSuitBlue, pal::kSuitBlueDark, pal::kVisor};
// The trim of the figure being drawn; one figure at a time.
Trim trim = kBlueTrim;

void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Rgb c) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, width + 2.2);
  cairo_stroke_preserve(cr);
  SetRgb(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  // a soft highlight along the limb
  cairo_move_to(cr, x0 - width * 0.18, y0);
  cairo_line_to(cr, x1 - width * 0.18, y1);
  SetRgb(cr, Shade(c, 1.5), 0.5);
  cairo_set_line_width(cr, width * 0.35);
  cairo_stroke(cr);
}

// Only adds an ellipse to the path; the caller fills or strokes it. The path outlives
// cairo_restore but the scaling does not, so a later stroke has the same width all round. Both
// radii must be non-zero, since cairo cannot draw with a scale of zero.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  // Without this, cairo_arc would draw a line from any current point to the start of the ellipse.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

// Strokes whatever path is current and uses it up, so the fill before it has to keep the path.
void Outlined(cairo_t* cr, double lw = 1.3) {
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, lw);
  cairo_stroke(cr);
}

void Boot(cairo_t* cr, double x, double y, double rx, double ry) {
  Ellipse(cr, x, y, rx, ry);
  FillBall(cr, x, y, rx + 1, Shade(trim.panel, 1.35), trim.panel, trim.panel_dark, true);
  Outlined(cr, 1.1);
}

void Glove(cairo_t* cr, double x, double y, double r) {
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  FillBall(cr, x, y, r, Shade(trim.panel, 1.4), trim.panel, trim.panel_dark, true);
  Outlined(cr, 1.0);
}

// The circle and its gradient are both made while y is scaled by 0.38, so they flatten together:
// rx 14 gives a shadow 28 wide and about 10.6 high. It carries no bob, because the ground stays
// still while the body moves.
void GroundShadow(cairo_t* cr, double cx, double cy, double rx) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, 1.0, 0.38);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, rx);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.45);
  cairo_pattern_add_color_stop_rgba(p, 0.6, 0, 0, 0, 0.3);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, rx, 0, 2 * M_PI);
  cairo_fill(cr);
  // The context holds its own reference to a source pattern, so ours can be dropped as soon as it
  // has been used.
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

void Torso(cairo_t* cr, double x, double y, double w, double h) {
  RoundedRect(cr, x, y, w, h, 6);
  cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
  AddStop(p, 0, pal::kSuitWhite);
  AddStop(p, 0.55, Shade(pal::kSuitWhite, 0.92));
  AddStop(p, 1, Shade(pal::kSuitWhite, 0.7));
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  Outlined(cr);
}

void Helmet(cairo_t* cr, double cx, double cy, double r) {
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  FillBall(cr, cx, cy, r, Rgb{1, 1, 1}, pal::kSuitWhite, Shade(pal::kSuitWhite, 0.62), true);
  Outlined(cr, 1.4);
}

// The glare is placed in fractions of w and h, so it follows the visor's size, but its line width
// and dot radius are fixed.
void Visor(cairo_t* cr, double x, double y, double w, double h, double r) {
  RoundedRect(cr, x, y, w, h, r);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  AddStop(p, 0, Shade(trim.visor, 1.35));
  AddStop(p, 0.5, trim.visor);
  AddStop(p, 1, Shade(trim.visor, 0.55));
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  Outlined(cr, 1.3);
  // glare
  cairo_move_to(cr, x + w * 0.18, y + h * 0.32);
  cairo_line_to(cr, x + w * 0.45, y + h * 0.22);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 2.0);
  cairo_stroke(cr);
  cairo_arc(cr, x + w * 0.7, y + h * 0.3, 1.0, 0, 2 * M_PI);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
  cairo_fill(cr);
}

// The root stays at (x, y) and sway moves only the upper half of the curve and the lamp. It is
// drawn before the helmet in each view, so that the helmet hides the root.
void Antenna(cairo_t* cr, double x, double y, double sway) {
  cairo_move_to(cr, x, y);
  cairo_curve_to(cr, x + 1, y - 4, x + 2 + sway, y - 6, x + 3 + sway, y - 9);
  SetRgb(cr, kInk);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_arc(cr, x + 3 + sway, y - 9, 1.6, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1.0, 0.25, 0.15);
  cairo_fill(cr);
}

// One sine drives the whole pose. At t = 0.25, s is 1: the body sinks by 1.4, the boot on the left
// of the picture rises by 4 from 56 to 52, and the other stays planted. Since y grows downwards, a
// positive bob lowers the body.
void DrawFront(Ctx& c, double t) {
  cairo_t* cr = c.cr;
  const double s = std::sin(2 * M_PI * t);
  // The absolute value makes the body dip twice per stride, once for each step. Boots and shadow
  // leave bob out, so the standing foot does not slide up and down.
  const double bob = 1.4 * std::fabs(s);
  const double lift_l = std::max(0.0, s) * 4.0, lift_r = std::max(0.0, -s) * 4.0;
  GroundShadow(cr, 24, 58, 14);
  // backpack peeking over the shoulders
  RoundedRect(cr, 12, 25 + bob, 24, 15, 4);
  FillVertical(cr, 25, 40, pal::kSteel, pal::kSteelDark, 1, true);
  Outlined(cr);
  // legs
  Limb(cr, 19.5, 43 + bob, 18.5, 54 - lift_l, 6.5, Shade(pal::kSuitWhite, 0.9));
  Limb(cr, 28.5, 43 + bob, 29.5, 54 - lift_r, 6.5, Shade(pal::kSuitWhite, 0.85));
  Boot(cr, 18.5, 56 - lift_l, 4.6, 3.2);
  Boot(cr, 29.5, 56 - lift_r, 4.6, 3.2);
  // body
  Torso(cr, 14, 27 + bob, 20, 18);
  // chest panel and belt
  cairo_move_to(cr, 17, 30 + bob);
  cairo_line_to(cr, 24, 35 + bob);
  cairo_line_to(cr, 31, 30 + bob);
  cairo_line_to(cr, 31, 33 + bob);
  cairo_line_to(cr, 24, 38 + bob);
  cairo_line_to(cr, 17, 33 + bob);
  cairo_close_path(cr);
  SetRgb(cr, trim.panel);
  cairo_fill(cr);
  cairo_rectangle(cr, 14.5, 41 + bob, 19, 2.5);
  SetRgb(cr, pal::kSteelDark);
  cairo_fill(cr);
  cairo_arc(cr, 24, 39.5 + bob, 1.4, 0, 2 * M_PI);
  SetRgb(cr, trim.visor);
  cairo_fill(cr);
  // arms swing against the legs
  const double swing = 2.5 * s;
  Limb(cr, 13.5, 31 + bob, 11.5, 41 + bob + swing, 5.5, Shade(pal::kSuitWhite, 0.88));
  Limb(cr, 34.5, 31 + bob, 36.5, 41 + bob - swing, 5.5, Shade(pal::kSuitWhite, 0.8));
  cairo_arc(cr, 13.5, 30.5 + bob, 4, 0, 2 * M_PI);
  FillBall(cr, 13.5, 30.5 + bob, 4, Shade(trim.panel, 1.4), trim.panel, trim.panel_dark, true);
  Outlined(cr, 1.0);
  cairo_arc(cr, 34.5, 30.5 + bob, 4, 0, 2 * M_PI);
  FillBall(cr, 34.5, 30.5 + bob, 4, Shade(trim.panel, 1.4), trim.panel, trim.panel_dark, true);
  Outlined(cr, 1.0);
  Glove(cr, 11.5, 42.5 + bob + swing, 3.0);
  Glove(cr, 36.5, 42.5 + bob - swing, 3.0);
  // head
  Antenna(cr, 32, 11 + bob, -0.8 * s);
  Helmet(cr, 24, 16.5 + bob, 11.5);
  // Cairo's angles grow clockwise on screen and 1.5 pi is straight up, so 1.12 to 1.88 pi runs
  // over the crown. The visor comes last and covers the face of the helmet.
  cairo_arc(cr, 24, 16.5 + bob, 11.5, M_PI * 1.12, M_PI * 1.88);
  cairo_set_line_width(cr, 2.4);
  SetRgb(cr, trim.panel);
  cairo_stroke(cr);
  Visor(cr, 15.5, 13.5 + bob, 17, 10, 4.5);
}

// Left and right lifts are swapped against DrawFront because the figure is seen from behind: the
// same leg of the pilot is up at the same t in both views. The backpack is painted after the torso
// and arms here, as it is nearest to the viewer.
void DrawBack(Ctx& c, double t) {
  cairo_t* cr = c.cr;
  const double s = std::sin(2 * M_PI * t);
  const double bob = 1.4 * std::fabs(s);
  const double lift_l = std::max(0.0, -s) * 4.0, lift_r = std::max(0.0, s) * 4.0;
  GroundShadow(cr, 24, 58, 14);
  Limb(cr, 19.5, 43 + bob, 18.5, 54 - lift_l, 6.5, Shade(pal::kSuitWhite, 0.85));
  Limb(cr, 28.5, 43 + bob, 29.5, 54 - lift_r, 6.5, Shade(pal::kSuitWhite, 0.8));
  Boot(cr, 18.5, 55.5 - lift_l, 4.6, 3.0);
  Boot(cr, 29.5, 55.5 - lift_r, 4.6, 3.0);
  Torso(cr, 14, 27 + bob, 20, 18);
  const double swing = 2.5 * s;
  Limb(cr, 13.5, 31 + bob, 11.5, 41 + bob - swing, 5.5, Shade(pal::kSuitWhite, 0.85));
  Limb(cr, 34.5, 31 + bob, 36.5, 41 + bob + swing, 5.5, Shade(pal::kSuitWhite, 0.78));
  Glove(cr, 11.5, 42.5 + bob - swing, 3.0);
  Glove(cr, 36.5, 42.5 + bob + swing, 3.0);
  // backpack with two oxygen tanks
  RoundedRect(cr, 15, 25 + bob, 18, 17, 4);
  FillVertical(cr, 25 + bob, 42 + bob, pal::kSteel, pal::kSteelDark, 1, true);
  Outlined(cr);
  for (double tx : {18.0, 26.0}) {
    RoundedRect(cr, tx, 26.5 + bob, 4.5, 13, 2.2);
    cairo_pattern_t* p = cairo_pattern_create_linear(tx, 0, tx + 4.5, 0);
    AddStop(p, 0, Shade(trim.panel, 1.5));
    AddStop(p, 0.5, trim.panel);
    AddStop(p, 1, trim.panel_dark);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Outlined(cr, 0.9);
  }
  cairo_arc(cr, 24, 38.5 + bob, 1.5, 0, 2 * M_PI);
  SetRgb(cr, trim.visor);
  cairo_fill(cr);
  Antenna(cr, 16, 11 + bob, 0.8 * s);
  Helmet(cr, 24, 16 + bob, 11.5);
  // stripe over the crown
  cairo_move_to(cr, 24, 5 + bob);
  cairo_line_to(cr, 24, 27 + bob);
  SetRgb(cr, trim.panel);
  cairo_set_line_width(cr, 3.2);
  cairo_stroke(cr);
  // The stripe was stroked across the helmet's edge at top and bottom, so the outline is drawn
  // once more over it.
  cairo_arc(cr, 24, 16 + bob, 11.5, 0, 2 * M_PI);
  Outlined(cr, 1.4);
}

// The figure faces right. The far limbs come first in darker shades, then backpack and torso, then
// the near limbs and the head, so each layer covers the joints of the one behind it.
void DrawSide(Ctx& c, double t) {
  cairo_t* cr = c.cr;
  const double s = std::sin(2 * M_PI * t);
  const double bob = 1.4 * std::fabs(s);
  const double a = 0.55 * s;  // near leg angle, radians from vertical
  const double len = 11.5;
  GroundShadow(cr, 24, 58, 13);
  // far arm and leg, in shade
  const double hip_x = 23.5, hip_y = 43 + bob;
  // Places the foot at the end of a leg of fixed length, with positive angles pointing forwards. A
  // foot behind the hip is raised a little more: at a = 0.55 the near foot lands at about (29.5,
  // 54.2) and the far one, at -0.55, at about (17.5, 53.4).
  auto foot = [&](double ang, double& fx, double& fy) {
    fx = hip_x + std::sin(ang) * len;
    fy = hip_y + std::cos(ang) * len - std::max(0.0, -std::sin(ang)) * 1.5;
  };
  double fx, fy;
  // The far arm takes +a while the far leg takes -a, and the near pair does the reverse, so arm
  // and leg on the same side always swing against each other.
  Limb(cr, 24.5, 31 + bob, 24.5 + std::sin(a) * 10, 31 + bob + std::cos(a) * 10, 5.2, Shade(pal::kSuitWhite, 0.7));
  Glove(cr, 24.5 + std::sin(a) * 10.5, 31.5 + bob + std::cos(a) * 10.5, 2.8);
  foot(-a, fx, fy);
  Limb(cr, hip_x, hip_y, fx, fy, 6.5, Shade(pal::kSuitWhite, 0.72));
  Boot(cr, fx + 1.5, fy + 1.5, 5.0, 3.0);
  // backpack behind
  RoundedRect(cr, 11, 25 + bob, 10, 17, 3.5);
  FillVertical(cr, 25 + bob, 42 + bob, pal::kSteel, pal::kSteelDark, 1, true);
  Outlined(cr);
  RoundedRect(cr, 12.5, 27 + bob, 3.5, 12, 1.6);
  SetRgb(cr, trim.panel);
  cairo_fill(cr);
  Torso(cr, 16, 27 + bob, 16, 18);
  cairo_rectangle(cr, 16.5, 41 + bob, 15, 2.5);
  SetRgb(cr, pal::kSteelDark);
  cairo_fill(cr);
  RoundedRect(cr, 26, 30 + bob, 5, 7, 1.5);
  SetRgb(cr, trim.panel);
  cairo_fill(cr);
  // near leg and arm
  foot(a, fx, fy);
  Limb(cr, hip_x, hip_y, fx, fy, 6.5, Shade(pal::kSuitWhite, 0.95));
  Boot(cr, fx + 1.5, fy + 1.5, 5.0, 3.0);
  Limb(cr, 23.5, 31 + bob, 23.5 - std::sin(a) * 10, 31 + bob + std::cos(a) * 10, 5.5, Shade(pal::kSuitWhite, 0.95));
  cairo_arc(cr, 23.5, 30.5 + bob, 4.2, 0, 2 * M_PI);
  FillBall(cr, 23.5, 30.5 + bob, 4.2, Shade(trim.panel, 1.4), trim.panel, trim.panel_dark, true);
  Outlined(cr, 1.0);
  Glove(cr, 23.5 - std::sin(a) * 10.5, 31.5 + bob + std::cos(a) * 10.5, 3.0);
  // head facing right
  Antenna(cr, 16.5, 10 + bob, -0.8 * s);
  Helmet(cr, 24.5, 16.5 + bob, 11.5);
  cairo_arc(cr, 24.5, 16.5 + bob, 11.5, M_PI * 1.05, M_PI * 1.6);
  cairo_set_line_width(cr, 2.4);
  SetRgb(cr, trim.panel);
  cairo_stroke(cr);
  Visor(cr, 25.5, 12.5 + bob, 11.5, 10.5, 4.5);
}

// Phase of the stride (0..1, one step per half) shown by a pattern. 0-16 are one
// whole stride, so player 1's wrap is seamless. The stride passes through the same
// upright pose at 0 and 0.5, so player 2's patterns 17-23 add one more step, evenly
// spread over the eight moves from 16 back round to 0: its cycle never jumps a
// pose, it only steps twice on the same foot once a cycle.
double StridePhase(int frame) {
  if (frame < kCycle) return static_cast<double>(frame) / kCycle;
  const double last = static_cast<double>(kCycle - 1) / kCycle;
  // The way from 16/17 through 1 to 0.5 is 1/17 + 0.5, cut into eight moves of about 0.07. Pattern
  // 17 comes out near 0.011 and pattern 23 near 0.430; the eighth move would reach 0.5, which
  // looks like pattern 0.
  const double move = (1.0 / kCycle + 0.5) / (kPlayer2Frames - kCycle + 1);
  return std::fmod(last + (frame - kCycle + 1) * move, 1.0);
}

// The context's colours replace the trim for this one figure, and any colour it does not give
// falls back to blue.
void Pilot(Ctx& c) {
  trim = {c.Col("panel", pal::kSuitBlue), c.Col("panel_dark", pal::kSuitBlueDark), c.Col("visor", pal::kVisor)};
  DrawPilotFigure(c, c.Str("facing", "down"), StridePhase(c.frame % kPlayer2Frames));
  // Figures drawn later straight through DrawPilotFigure rely on the default colours being back in
  // place.
  trim = kBlueTrim;
}

}  // namespace

// Draws in a box 48 units wide, at whatever position and scale the context already has. The pose
// depends on t through a sine of period 1, so t = 0 and t = 1 look the same.
void DrawPilotFigure(Ctx& c, const std::string& facing, double t) {
  if (facing == "down") {
    DrawFront(c, t);
  } else if (facing == "up") {
    DrawBack(c, t);
  } else if (facing == "right") {
    DrawSide(c, t);
  } else {
    // Any facing other than the three tested lands here and gets the side view mirrored, x
    // becoming 48 - x: the visor's span of 25.5 to 37 turns into 11 to 22.5. The mirroring stays
    // on the context, so a caller that goes on drawing has to save and restore around the call.
    cairo_translate(c.cr, 48, 0);
    cairo_scale(c.cr, -1, 1);
    DrawSide(c, t);
  }
}

void RegisterPlayerRecipes(RecipeMap& m) { m["pilot"] = Pilot; }

}  // namespace art
