#pragma once
// Drawing helpers shared by every recipe: colours, our own random stream,
// value noise, soft shadows and glows on top of cairo.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>

namespace art {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb Hex(const std::string& hex);  // "#rrggbb"
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Shade(Rgb c, double f);  // f < 1 darker, f > 1 lighter (towards white)

// The house palette: one Mars outpost look across every sheet.
namespace pal {
inline const Rgb kSandLight{0.91, 0.66, 0.42};
inline const Rgb kSand{0.80, 0.49, 0.28};
inline const Rgb kRust{0.62, 0.27, 0.13};
inline const Rgb kRustDark{0.36, 0.14, 0.08};
inline const Rgb kBasalt{0.20, 0.17, 0.17};
inline const Rgb kBasaltLight{0.36, 0.31, 0.29};
inline const Rgb kSteel{0.52, 0.55, 0.58};
inline const Rgb kSteelDark{0.24, 0.26, 0.29};
inline const Rgb kSuitWhite{0.95, 0.96, 0.98};
inline const Rgb kSuitBlue{0.16, 0.43, 0.90};
inline const Rgb kSuitBlueDark{0.08, 0.20, 0.52};
inline const Rgb kVisor{1.00, 0.55, 0.10};
inline const Rgb kFire{1.00, 0.62, 0.15};
inline const Rgb kFireHot{1.00, 0.93, 0.55};
inline const Rgb kEmber{0.85, 0.18, 0.05};
inline const Rgb kIce{0.62, 0.86, 1.00};
inline const Rgb kUiGreen{0.33, 0.60, 0.47};
inline const Rgb kUiPanel{0.09, 0.08, 0.09};
inline const Rgb kGold{1.00, 0.80, 0.25};
inline const Rgb kSilver{0.82, 0.85, 0.90};
inline const Rgb kBronze{0.80, 0.50, 0.25};
}  // namespace pal

// Our own generator: every picture is the same on every build.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t Next();
  double Uniform();                  // [0, 1)
  double Range(double a, double b);  // [a, b)
  int Int(int n);                    // [0, n)

 private:
  uint64_t state_;
};

uint64_t Fnv1a(const std::string& s, uint64_t salt = 0);

// Smooth value noise in [0, 1]; with period > 0 it tiles every `period` units.
double ValueNoise(double x, double y, uint32_t seed, int period = 0);
double Fbm(double x, double y, int octaves, uint32_t seed, int period = 0);

void SetRgb(cairo_t* cr, Rgb c, double a = 1.0);
void AddStop(cairo_pattern_t* p, double offset, Rgb c, double a = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void StarPath(cairo_t* cr, double cx, double cy, int points, double r_out, double r_in, double rot);
void PolygonPath(cairo_t* cr, double cx, double cy, int sides, double r, double rot);

// Radial glow: colour at the centre fading to nothing at radius r.
void Glow(cairo_t* cr, double cx, double cy, double r, Rgb c, double a);

// Fills the current path with a vertical gradient top -> bottom.
void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double a = 1.0, bool preserve = false);
// Fills the current path with a radial highlight: light at (hx, hy), dark at the rim.
void FillBall(cairo_t* cr, double cx, double cy, double r, Rgb light, Rgb mid, Rgb dark, bool preserve = false);

// Blurred dark copy of `shape` (which builds a path) drawn under what comes next.
// w and h bound the area the shape may cover, in current user units at (0, 0).
void SoftShadow(cairo_t* cr, int w, int h, const std::function<void(cairo_t*)>& shape, double dx, double dy, int blur,
                double alpha, Rgb colour = Rgb{0, 0, 0});

void BlurSurface(cairo_surface_t* s, int radius, int passes = 3);

// Speckle/grain over the current clip: n dots of random brightness.
void Grain(cairo_t* cr, Rng& rng, double x, double y, double w, double h, int n, double size, Rgb c, double a);

// Fills the current path with fbm noise shading between colours a and b.
void NoiseFill(cairo_t* cr, double x, double y, int w, int h, Rgb a, Rgb b, double scale, uint32_t seed,
               int octaves = 4, double alpha = 1.0, bool preserve = false, double contrast = 1.0);

// Text outline path, centred on (cx, cy), DejaVu Sans (Bold).
void TextPath(cairo_t* cr, const std::string& text, double cx, double cy, double size, bool bold = true);

}  // namespace art
