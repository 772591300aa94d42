// icongen: the desktop icon in every hicolor size, drawn with cairo: a bomb
// with a lit fuse against the red planet. Usage: icongen OUT_DIR SIZE...
// writes OUT_DIR/<size>x<size>/apps/ferrodune.png for each size.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Coordinates are fractions of the side length s, so every size shows the same picture, with y
// growing downwards. Shapes are painted back to front, and a later fill covers an earlier one, so
// the order of the blocks matters.
void DrawIcon(cairo_t* cr, double s) {
  const double pi = 3.14159265358979;
  // Rounded plate of night sky.
  const double r = s * 0.18;
  cairo_new_sub_path(cr);
  // cairo_arc joins the current point to the start of the arc with a straight line, so these four
  // quarter turns also draw the sides. At s = 100 the corner radius is 18.
  cairo_arc(cr, s - r, r, r, -pi / 2, 0);
  cairo_arc(cr, s - r, s - r, r, 0, pi / 2);
  cairo_arc(cr, r, s - r, r, pi / 2, pi);
  cairo_arc(cr, r, r, r, pi, 3 * pi / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.10, 0.05, 0.07);
  cairo_fill(cr);

  // The planet, low on the plate.
  cairo_pattern_t* mars = cairo_pattern_create_radial(s * 0.35, s * 0.55, s * 0.05, s * 0.5, s * 0.75, s * 0.6);
  cairo_pattern_add_color_stop_rgb(mars, 0, 0.95, 0.50, 0.25);
  cairo_pattern_add_color_stop_rgb(mars, 1, 0.55, 0.16, 0.08);
  // The centre lies below the bottom edge, so just the top of the disc shows: at s = 100 it is
  // centred at y = 105 with radius 62 and reaches up to y = 43.
  cairo_arc(cr, s * 0.5, s * 1.05, s * 0.62, 0, 2 * pi);
  cairo_set_source(cr, mars);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this gives up just the one taken at
  // creation.
  cairo_pattern_destroy(mars);

  // The bomb.
  const double bx = s * 0.47, by = s * 0.56, br = s * 0.26;
  cairo_pattern_t* shell = cairo_pattern_create_radial(bx - br * 0.4, by - br * 0.4, br * 0.1, bx, by, br);
  cairo_pattern_add_color_stop_rgb(shell, 0, 0.55, 0.58, 0.65);
  cairo_pattern_add_color_stop_rgb(shell, 1, 0.08, 0.08, 0.10);
  cairo_arc(cr, bx, by, br, 0, 2 * pi);
  cairo_set_source(cr, shell);
  cairo_fill(cr);
  cairo_pattern_destroy(shell);
  // Its cap and fuse.
  cairo_rectangle(cr, bx + br * 0.35, by - br * 1.12, br * 0.45, br * 0.35);
  cairo_set_source_rgb(cr, 0.30, 0.30, 0.34);
  cairo_fill(cr);
  // Below about 29 pixels the scaled width would be under one pixel: at 16 it is 0.56, raised to
  // 1.
  cairo_set_line_width(cr, std::max(1.0, s * 0.035));
  cairo_move_to(cr, bx + br * 0.58, by - br * 1.1);
  cairo_curve_to(cr, bx + br * 0.7, by - br * 1.6, bx + br * 1.2, by - br * 1.3, bx + br * 1.25, by - br * 1.7);
  cairo_set_source_rgb(cr, 0.85, 0.75, 0.55);
  cairo_stroke(cr);
  // The spark.
  const double sx = bx + br * 1.25, sy = by - br * 1.7;
  cairo_pattern_t* spark = cairo_pattern_create_radial(sx, sy, 0, sx, sy, s * 0.11);
  cairo_pattern_add_color_stop_rgba(spark, 0, 1.0, 1.0, 0.8, 1.0);
  cairo_pattern_add_color_stop_rgba(spark, 0.4, 1.0, 0.75, 0.2, 0.9);
  cairo_pattern_add_color_stop_rgba(spark, 1, 1.0, 0.4, 0.1, 0.0);
  cairo_arc(cr, sx, sy, s * 0.11, 0, 2 * pi);
  cairo_set_source(cr, spark);
  cairo_fill(cr);
  cairo_pattern_destroy(spark);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icongen OUT_DIR SIZE...\n");
    return 2;
  }
  const std::string out = argv[1];
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    // atoi returns 0 for text that is not a number, so this range test refuses that too. Sizes
    // earlier in the list have already been written by then.
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "icongen: bad size %s\n", argv[i]);
      return 2;
    }
    const std::string dir = out + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::filesystem::create_directories(dir);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    DrawIcon(cr, size);
    cairo_destroy(cr);
    // Written beside, then renamed: a half-written icon never lands.
    const std::string path = dir + "/ferrodune.png", temp = path + ".tmp";
    const cairo_status_t st = cairo_surface_write_to_png(surface, temp.c_str());
    cairo_surface_destroy(surface);
    // cairo reports a surface it could not create through its status, so that failure ends here as
    // well.
    if (st != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "icongen: cannot write %s\n", temp.c_str());
      return 1;
    }
    std::filesystem::rename(temp, path);
  }
  return 0;
}
