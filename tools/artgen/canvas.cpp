/*
 * Supplies colour arithmetic, repeatable randomness, lattice noise and cairo drawing steps to code
 * that paints on a cairo context. The path builders only add an outline; a caller then fills it
 * itself or hands it to FillVertical, FillBall or NoiseFill, which consume the path unless
 * preserve is set. Noise runs from Hash2 through ValueNoise and Fbm to NoiseFill, which bakes it
 * into a temporary surface used as the source. SoftShadow likewise draws to a temporary mask and
 * sends it through BlurSurface. Randomness depends only on the seeds and Rng state passed in, as
 * no globals are kept.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace art {

Rgb Hex(const std::string& hex) {
  unsigned v = 0;
  for (char ch : hex) {
    // Digits shift in from the left, four bits each, so "#ff8000" becomes 0xff8000 and yields 1.0,
    // about 0.502 and 0. All six digits are needed for the bytes to land in the right channels.
    if (ch == '#') continue;
    v = v * 16 +
        static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : (std::tolower(ch) - 'a' + 10));
  }
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb Shade(Rgb c, double f) {
  // Up to 1.0 the factor scales towards black; above it the excess is the share of white, so 1.4
  // goes 40% of the way and anything from 2.0 up is pure white.
  if (f <= 1.0) return {c.r * f, c.g * f, c.b * f};
  return Mix(c, Rgb{1, 1, 1}, std::min(1.0, f - 1.0));
}

uint32_t Rng::Next() {
  // PCG-style output over a 64-bit LCG.
  state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
  uint64_t x = state_;
  uint32_t xorshifted = static_cast<uint32_t>(((x >> 18u) ^ x) >> 27u);
  uint32_t rot = static_cast<uint32_t>(x >> 59u);
  // A right rotation by the top five state bits. The mask turns the left shift into 0 when rot is
  // 0, because shifting a 32-bit value by 32 is undefined.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}
// Dividing by 2^32 keeps the largest draw just below 1.
double Rng::Uniform() { return Next() / 4294967296.0; }
double Rng::Range(double a, double b) { return a + (b - a) * Uniform(); }
// An n of zero or less returns 0 without a draw, so the stream does not advance.
int Rng::Int(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }

uint64_t Fnv1a(const std::string& s, uint64_t salt) {
  // The salt changes the starting value, which lets one string give many separate hashes.
  uint64_t h = 1469598103934665603ull ^ salt;
  // Reading bytes as unsigned stops characters above 127 from sign-extending into the high bits of
  // the hash.
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

namespace {
double Hash2(int x, int y, uint32_t seed) {
  // The casts to unsigned make negative lattice coordinates and overflow wrap in a defined way.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / 16777215.0;
}
// The slope is zero at 0 and 1, so neighbouring noise cells meet without a visible crease.
double Smooth(double t) { return t * t * (3 - 2 * t); }
// The remainder of a negative number is negative in C++, hence the second step: -1 with period 4
// gives -1, then 3. A period of 0 leaves v alone.
int Wrap(int v, int p) { return p > 0 ? ((v % p) + p) % p : v; }
}  // namespace

double ValueNoise(double x, double y, uint32_t seed, int period) {
  // floor rather than a plain cast, which would round -0.5 to 0 and put the point in the wrong
  // cell.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  double fx = Smooth(x - x0), fy = Smooth(y - y0);
  double a = Hash2(Wrap(x0, period), Wrap(y0, period), seed);
  // Corners are wrapped, not the point itself: with period 4, a point in cell 3 blends towards
  // corner 0, which is what makes the seam match.
  double b = Hash2(Wrap(x0 + 1, period), Wrap(y0, period), seed);
  double c = Hash2(Wrap(x0, period), Wrap(y0 + 1, period), seed);
  double d = Hash2(Wrap(x0 + 1, period), Wrap(y0 + 1, period), seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double Fbm(double x, double y, int octaves, uint32_t seed, int period) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * ValueNoise(x, y, seed + i * 101, period);
    norm += amp;
    x *= 2;
    y *= 2;
    // The coordinates have just doubled, so the period must double too for each octave to repeat
    // over the same original distance.
    if (period > 0) period *= 2;
    amp *= 0.5;
  }
  // Dividing by the summed weights, 0.9375 for four octaves, brings the result back to the range 0
  // to 1. At least one octave is needed, or this divides zero by zero.
  return sum / norm;
}

void SetRgb(cairo_t* cr, Rgb c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double a) {
  cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, a);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius so opposite corners cannot overlap: a 10 by 4 box asked for radius 5 gets 2.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path, cairo_arc would first draw a line from the current point to the start
  // of the arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double cx, double cy, int points, double r_out, double r_in, double rot) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    // Outer and inner points alternate at half steps, 36 degrees apart for five points.
    // Subtracting a quarter turn puts the first tip straight up when rot is 0.
    double a = rot + M_PI * i / points - M_PI / 2;
    double r = (i % 2) ? r_in : r_out;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

void PolygonPath(cairo_t* cr, double cx, double cy, int sides, double r, double rot) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < sides; ++i) {
    double a = rot + 2 * M_PI * i / sides - M_PI / 2;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// The disc is added to the current path, so call this with an empty path or the leftovers are
// filled as well.
void Glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double a) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  AddStop(p, 0, c, a);
  // Less than half the alpha is left at 35% of the radius, giving a bright core and a long faint
  // tail.
  AddStop(p, 0.35, c, a * 0.45);
  AddStop(p, 1, c, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  // The context holds its own reference to the source, so only the creator's reference is dropped
  // here.
  cairo_pattern_destroy(p);
}

void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double a, bool preserve) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  AddStop(p, 0, top, a);
  AddStop(p, 1, bottom, a);
  cairo_set_source(cr, p);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void FillBall(cairo_t* cr, double cx, double cy, double r, Rgb light, Rgb mid, Rgb dark, bool preserve) {
  // The highlight sits up and to the left: for r = 100 it is a circle of radius 5 centred 35 left
  // and 40 above the middle. It stays inside the outer circle of 105, so the gradient covers the
  // whole ball.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.05, cx, cy, r * 1.05);
  AddStop(p, 0, light);
  AddStop(p, 0.45, mid);
  AddStop(p, 1, dark);
  cairo_set_source(cr, p);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// Box blur with a running sum, along rows and then columns in each pass, so the cost per pixel
// does not grow with the radius. Repeated passes approach a Gaussian shape.
void BlurSurface(cairo_surface_t* s, int radius, int passes) {
  if (radius <= 0) return;
  cairo_surface_flush(s);
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const bool a8 = cairo_image_surface_get_format(s) == CAIRO_FORMAT_A8;
  const int channels = a8 ? 1 : 4;
  unsigned char* data = cairo_image_surface_get_data(s);
  std::vector<int> line(std::max(w, h) * channels);
  std::vector<int> acc(channels);
  for (int pass = 0; pass < passes; ++pass) {
    for (int dir = 0; dir < 2; ++dir) {
      const int n = dir == 0 ? w : h, lines = dir == 0 ? h : w;
      for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> unsigned char* {
          return dir == 0 ? data + l * stride + i * channels : data + i * stride + l * channels;
        };
        // The line is copied first because the results overwrite the pixels that the window still
        // has to subtract later.
        for (int i = 0; i < n; ++i)
          for (int c = 0; c < channels; ++c) line[i * channels + c] = at(i)[c];
        std::fill(acc.begin(), acc.end(), 0);
        const int span = 2 * radius + 1;
        for (int i = -radius; i <= radius; ++i)
          if (i >= 0 && i < n)
            for (int c = 0; c < channels; ++c) acc[c] += line[i * channels + c];
        for (int i = 0; i < n; ++i) {
          // The divisor stays at the full span near the borders, so everything outside the surface
          // counts as zero and edges fade. With radius 1, the row 0 0 255 0 0 becomes 0 85 85 85
          // 0.
          for (int c = 0; c < channels; ++c) at(i)[c] = static_cast<unsigned char>(acc[c] / span);
          int out = i - radius, in = i + radius + 1;
          for (int c = 0; c < channels; ++c) {
            if (out >= 0) acc[c] -= line[out * channels + c];
            if (in < n) acc[c] += line[in * channels + c];
          }
        }
      }
    }
  }
  cairo_surface_mark_dirty(s);
}

void SoftShadow(cairo_t* cr, int w, int h, const std::function<void(cairo_t*)>& shape, double dx, double dy, int blur,
                double alpha, Rgb colour) {
  // Each of the three default blur passes spreads coverage by blur pixels, which makes the margin
  // three times that.
  const int pad = blur * 3;
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w + 2 * pad, h + 2 * pad);
  cairo_t* m = cairo_create(mask);
  cairo_translate(m, pad + dx, pad + dy);
  shape(m);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  cairo_fill(m);
  cairo_destroy(m);
  BlurSurface(mask, blur);
  SetRgb(cr, colour, alpha);
  // The negative offset cancels the margin, putting the mask's pad, pad pixel at the user origin.
  // The mask gives only coverage; the colour comes from the source set above.
  cairo_mask_surface(cr, mask, -pad, -pad);
  cairo_surface_destroy(mask);
}

void Grain(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int n, double size, Rgb c, double a) {
  for (int i = 0; i < n; ++i) {
    // Each dot takes five draws, so changing n also shifts whatever the caller draws later from
    // the same rng.
    double px = x + rng.Uniform() * w, py = y + rng.Uniform() * h;
    double s = size * rng.Range(0.5, 1.2);
    SetRgb(cr, Shade(c, rng.Range(0.6, 1.4)), a * rng.Range(0.3, 1.0));
    cairo_rectangle(cr, px, py, s, s);
    cairo_fill(cr);
  }
}

void NoiseFill(cairo_t* cr, double x, double y, int w, int h, Rgb a, Rgb b, double scale, uint32_t seed, int octaves,
               double alpha, bool preserve, double contrast) {
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int j = 0; j < h; ++j) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + j * stride);
    for (int i = 0; i < w; ++i) {
      // Sampling at x + i ties the noise to user coordinates, so adjoining fills with equal seed
      // and scale continue one pattern.
      double v = Fbm((x + i) / scale, (y + j) / scale, octaves, seed);
      // Contrast stretches around the midpoint: 0.7 at contrast 2 becomes 0.9, and overshoot is
      // clamped.
      v = std::clamp(0.5 + (v - 0.5) * contrast, 0.0, 1.0);
      Rgb c = Mix(a, b, v);
      // ARGB32 holds premultiplied colour, so channels are scaled by alpha; white at alpha 0.5 is
      // stored as 128 in all four bytes. Alpha itself must lie between 0 and 1.
      auto ch = [&](double u) { return static_cast<uint32_t>(std::clamp(u * alpha, 0.0, 1.0) * 255 + 0.5); };
      row[i] = (static_cast<uint32_t>(alpha * 255 + 0.5) << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
    }
  }
  cairo_surface_mark_dirty(s);
  cairo_set_source_surface(cr, s, x, y);
  preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
  cairo_surface_destroy(s);
}

void TextPath(cairo_t* cr, const std::string& text, double cx, double cy, double size, bool bold) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  // Centres the inked box rather than the advance width. With cx 100, width 40 and bearing 2, the
  // origin is 78 and the ink runs from 80 to 120.
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text.c_str());
}

}  // namespace art
