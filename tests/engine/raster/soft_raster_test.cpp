/*
 * Draws small triangle lists into a 64 by 96 software raster and compares the pixels with
 * formulas, source texels or a second rendering. The early tests call DrawTriangles directly, with
 * quads built by the helpers below. The later ones replay a recorded scene through Render with
 * different thread counts, geometry paths and clear-skipping settings, and the last runs the inner
 * span loops on their own. Two channel orders meet here: vertex and clear colours are 0xAABBGGRR,
 * texels and buffer pixels 0xAARRGGBB.
 */
#include "engine/raster/soft_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/raster/soft_raster_spans.h"

namespace {

constexpr int kW = 64, kH = 96;  // tall enough for three threads of 32 rows

// Packs a texel or buffer pixel. Nothing is masked, so a channel above 255 would run into the bits
// of the next one; callers with larger products apply & 255 first.
uint32_t Argb(int r, int g, int b, int a = 255) {
  return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}
// On a buffer pixel or texel, shift 0 is blue, 8 green, 16 red and 24 alpha. On a Colour, shifts 0
// and 16 change places.
int Ch(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 255); }

// Quad corners clockwise from the top-left, as the device hands them over.
std::vector<Vertex> Quad(const float xs[4], const float ys[4], const float us[4], const float vs[4], Colour c) {
  std::vector<Vertex> q;
  // Two triangles sharing the diagonal from corner 0 to corner 2. Six vertices in this order are
  // what the rasteriser can draw as one quad.
  for (int i : {0, 1, 2, 0, 2, 3}) q.push_back({xs[i], ys[i], us[i], vs[i], c});
  return q;
}
// An upright rectangle. Passing u0 greater than u1 mirrors the picture and v0 greater than v1
// flips it, with the corner positions unchanged.
std::vector<Vertex> Rect4(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                          Colour c = 0xffffffffu) {
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
  return Quad(xs, ys, us, vs, c);
}
// A square with sides of 2 * half, turned by `angle` radians about (cx, cy). It shows a tw by tw
// square of the texture starting at column u0, so u0 = 32 with tw = 32 picks the second frame of a
// 64 wide sheet.
std::vector<Vertex> Turned(float cx, float cy, float half, float angle, float tw, Colour c, float u0 = 0) {
  const float cs = std::cos(angle), sn = std::sin(angle);
  const float px[4] = {-half, half, half, -half}, py[4] = {-half, -half, half, half};
  float xs[4], ys[4];
  for (int i = 0; i < 4; ++i) {
    xs[i] = cx + px[i] * cs - py[i] * sn;
    ys[i] = cy + px[i] * sn + py[i] * cs;
  }
  const float us[4] = {u0, u0 + tw, u0 + tw, u0}, vs[4] = {0, 0, tw, tw};
  return Quad(xs, ys, us, vs, c);
}

uint32_t At(const SoftRaster& r, int x, int y) { return r.pixels()[static_cast<size_t>(y) * r.width() + x]; }

// The device's formulas worked out in real numbers, per channel.
int Expected(BlendMode m, int d, int s, int a) {
  // `s` and `a` are the source colour and alpha after tinting, and `d` is what lies underneath.
  const double dd = d / 255.0, ss = s / 255.0, aa = a / 255.0;
  double out = 0;
  switch (m) {
    case BlendMode::Opaque: out = ss; break;
    case BlendMode::Add: out = ss + dd; break;
    case BlendMode::Alpha: out = ss * aa + dd * (1 - aa); break;
    case BlendMode::AddAlpha: out = ss * aa + dd; break;
    case BlendMode::SrcColour: out = ss * ss + dd * (1 - ss); break;
    case BlendMode::SrcColourAdd: out = ss * ss + dd; break;
    case BlendMode::Multiply: out = dd * ss; break;
    case BlendMode::Darken: out = dd * (1 - ss); break;
    case BlendMode::DarkenAlpha: out = dd * (1 - aa); break;
  }
  // The additive modes can pass 1, so the sum is clamped: 200 over 100 gives 300 / 255, which ends
  // as 255.
  return static_cast<int>(std::lround(std::clamp(out, 0.0, 1.0) * 255));
}

TEST(SoftRaster, EveryBlendModeFollowsItsFormulaWithTint) {
  const BlendMode modes[] = {BlendMode::Opaque,   BlendMode::Add,       BlendMode::Alpha,
                             BlendMode::AddAlpha, BlendMode::SrcColour, BlendMode::SrcColourAdd,
                             BlendMode::Multiply, BlendMode::Darken,    BlendMode::DarkenAlpha};
  // Texel, tint (0xAABBGGRR) and the colour underneath.
  struct Case {
    uint32_t texel;
    Colour tint;
    Colour under;
  };
  const Case cases[] = {
      {Argb(200, 100, 50, 128), 0xffffffffu, MakeColour(40, 90, 160)},
      {Argb(255, 255, 255, 255), MakeColour(128, 64, 255, 200), MakeColour(10, 250, 128)},
      {Argb(30, 220, 140, 77), MakeColour(255, 128, 0, 255), MakeColour(255, 255, 255)},
      {Argb(90, 0, 255, 0), 0xffffffffu, MakeColour(0, 0, 0)},
      {Argb(180, 60, 250, 140), MakeColour(255, 255, 255, 96), MakeColour(20, 200, 90)},  // white, part clear
  };
  for (BlendMode m : modes) {
    for (const Case& c : cases) {
      SoftRaster r(kW, kH, 1);
      const int tex = r.CreateTexture(1, 1, &c.texel);
      r.Clear(c.under);
      const auto q = Rect4(2, 3, 12, 9, 0, 0, 1, 1, c.tint);  // stretched: filtered, but one texel is one colour
      r.DrawTriangles(tex, q.data(), 6, {m, true});
      // Swaps red and blue to bring the tint into texel order, leaving alpha and green in place:
      // MakeColour(128, 64, 255, 200) is 0xc8ff4080 and becomes 0xc88040ff.
      const uint32_t tint = (c.tint & 0xff00ff00u) | ((c.tint & 0xff) << 16) | ((c.tint >> 16) & 0xff);
      // Adding 127 rounds the product to the nearest value: alpha 140 under tint 96 is 13440 / 255
      // = 52.7, which gives 53.
      const int sa = (Ch(c.texel, 24) * Ch(tint, 24) + 127) / 255;
      const uint32_t under = (c.under & 0x0000ff00u) | ((c.under & 0xff) << 16) | ((c.under >> 16) & 0xff);
      for (int shift : {0, 8, 16}) {
        const int s = (Ch(c.texel, shift) * Ch(tint, shift) + 127) / 255;
        const int want = Expected(m, Ch(under, shift), s, sa);
        // The quad covers columns 2 to 11 and rows 3 to 8, so this samples its first and last
        // column and row as well as the inside.
        for (int y : {3, 5, 8})
          for (int x : {2, 7, 11})
            ASSERT_NEAR(Ch(At(r, x, y), shift), want, 2)
                << "mode " << static_cast<int>(m) << " channel " << shift << " at " << x << "," << y;
      }
      EXPECT_EQ(At(r, 1, 3), Argb(Ch(under, 16), Ch(under, 8), Ch(under, 0))) << "outside the quad";
      EXPECT_EQ(At(r, 12, 3), Argb(Ch(under, 16), Ch(under, 8), Ch(under, 0))) << "right edge is exclusive";
    }
  }
}

TEST(SoftRaster, ColoursRunBetweenATrianglesCorners) {
  // Every channel changing, and only alpha changing (a ring's soft edge).
  struct Case {
    Colour a, b, c;
  };
  const Case cases[] = {{MakeColour(255, 0, 40, 255), MakeColour(0, 255, 90, 128), MakeColour(30, 60, 255, 200)},
                        {MakeColour(200, 120, 40, 255), MakeColour(200, 120, 40, 0), MakeColour(200, 120, 40, 90)}};
  // The legs lie along the axes, 60 wide and 90 high, so a corner's weight is simply x / 60 or y /
  // 90 and the first corner takes the rest.
  const float xs[3] = {0, 60, 0}, ys[3] = {0, 0, 90};
  for (const Case& c : cases) {
    SoftRaster r(kW, kH, 1);
    r.Clear(MakeColour(0, 0, 0));
    const Colour corner[3] = {c.a, c.b, c.c};
    Vertex v[3];
    for (int i = 0; i < 3; ++i) v[i] = {xs[i], ys[i], 0, 0, corner[i]};
    // Texture 0 means no texture: the corner colours alone are drawn.
    r.DrawTriangles(0, v, 3, {BlendMode::Alpha, true});
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{50, 3}, std::pair{2, 80}, std::pair{20, 30}}) {
      // Weights of the corners at the pixel's centre.
      const double px = x + 0.5, py = y + 0.5;
      // For pixel (20, 30) the centre is (20.5, 30.5), so wb = 0.342, wc = 0.339 and wa = 0.319.
      const double wb = px / 60.0, wc = py / 90.0, wa = 1 - wb - wc;
      const auto channel = [&](int shift) {
        return wa * ((c.a >> shift) & 255) + wb * ((c.b >> shift) & 255) + wc * ((c.c >> shift) & 255);
      };
      // Over black the destination part of the alpha formula is zero, which leaves colour times
      // alpha.
      const double alpha = channel(24) / 255.0;
      // Colours are 0xAABBGGRR; the buffer 0xAARRGGBB.
      const int want[3] = {static_cast<int>(std::lround(channel(16) * alpha)),
                           static_cast<int>(std::lround(channel(8) * alpha)),
                           static_cast<int>(std::lround(channel(0) * alpha))};
      // k counts up from blue, the lowest byte of a buffer pixel, which is why want[] lists blue
      // first.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(Ch(At(r, x, y), 8 * k), want[k], 3) << "at " << x << "," << y;
    }
  }
}

// A picture whose every texel differs, for checks of exact placement.
std::vector<uint32_t> Ramp(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  // 7 and 11 are odd, so red does not repeat within 256 columns nor green within 256 rows. A texel
  // read from the wrong place therefore shows up as a wrong colour.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = Argb(x * 7 & 255, y * 11 & 255, (x + y) & 255);
  return px;
}

TEST(SoftRaster, OneToOneSpritesCopyTheirTexelsExactlyIncludingMirrorAndFlip) {
  SoftRaster r(kW, kH, 1);
  const auto ramp = Ramp(16, 8);
  const int tex = r.CreateTexture(16, 8, ramp.data());
  struct Case {
    bool mirror, flip;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    r.Clear(0);
    // Pattern at (4, 2), 8 x 4 texels, drawn at (10, 20); smoothing on.
    const float u0 = c.mirror ? 12 : 4, u1 = c.mirror ? 4 : 12, v0 = c.flip ? 6 : 2, v1 = c.flip ? 2 : 6;
    const auto q = Rect4(10, 20, 18, 24, u0, v0, u1, v1);
    // The ramp is fully opaque, so alpha blending has to leave each texel exactly as it is, even
    // on the filtered path.
    r.DrawTriangles(tex, q.data(), 6, {BlendMode::Alpha, false});
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        // Mirrored, u runs from 12 down to 4, so pixel 0 covers 12 to 11 and shows texel 11, and
        // pixel 7 shows texel 4. Flipped, row 0 shows texel row 5 in the same way.
        const int tx = c.mirror ? 11 - x : 4 + x, ty = c.flip ? 5 - y : 2 + y;
        ASSERT_EQ(At(r, 10 + x, 20 + y), ramp[static_cast<size_t>(ty) * 16 + tx])
            << "mirror " << c.mirror << " flip " << c.flip << " at " << x << "," << y;
      }
    EXPECT_EQ(At(r, 18, 20), 0xff000000u);
    EXPECT_EQ(At(r, 10, 24), 0xff000000u);
  }
}

TEST(SoftRaster, TurnedQuadsAndSharedEdgesDrawEachPixelOnce) {
  // Adding 1 everywhere shows any pixel drawn twice (2) or a gap (0).
  const uint32_t one = Argb(1, 1, 1);
  SoftRaster r(kW, kH, 1);
  const int tex = r.CreateTexture(1, 1, &one);
  for (float angle : {0.0f, 0.3f, 0.785398f, 1.1f, 2.0f}) {
    r.Clear(0);
    const auto q = Turned(30.3f, 22.7f, 13.1f, angle, 1, 0xffffffffu);
    r.DrawTriangles(tex, q.data(), 6, {BlendMode::Add, false});
    int covered = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const int v = Ch(At(r, x, y), 0);
        ASSERT_LE(v, 1) << "drawn twice at " << x << "," << y << " angle " << angle;
        covered += v;
      }
    const double area = 26.2 * 26.2;
    // The pixel count can differ from the true area only along the outline. The outline is about
    // 105 pixels long, and three quarters of that, about 79, is allowed against an area of 686.
    EXPECT_NEAR(covered, area, 26.2 * 4 * 0.75) << "angle " << angle;
    // Drawn in one pass as a quad, it covers what its two triangles cover.
    SoftRaster split(kW, kH, 1);
    // The draw below reuses `tex`, so the second raster must have given its texture the same id.
    ASSERT_EQ(split.CreateTexture(1, 1, &one), tex);
    split.Clear(0);
    auto tris = q;
    for (int k = 0; k < 3; ++k) tris.push_back({0, 0, 0, 0, 0});  // not whole quads: the triangle path
    split.DrawTriangles(tex, tris.data(), 9, {BlendMode::Add, false});
    for (int i = 0; i < kW * kH; ++i)
      ASSERT_EQ(r.pixels()[i], split.pixels()[i]) << "pixel " << i << " angle " << angle;
  }
  // Two quads side by side at a fractional seam: no gap, no overlap.
  r.Clear(0);
  auto left = Rect4(3.3f, 4.6f, 20.5f, 30.2f, 0, 0, 1, 1);
  // The seam at 20.5 passes exactly through the pixel centres of column 20. Both quads touch those
  // centres, and just one of them may draw the column.
  auto right = Rect4(20.5f, 4.6f, 41.7f, 30.2f, 0, 0, 1, 1);
  left.insert(left.end(), right.begin(), right.end());
  r.DrawTriangles(tex, left.data(), 12, {BlendMode::Add, false});
  // These are the rows whose centres lie inside: row 4 has its centre at 4.5, above the top edge
  // at 4.6, and row 30 at 30.5, below the bottom edge at 30.2.
  for (int y = 5; y < 30; ++y)
    for (int x = 3; x < 41; ++x) ASSERT_EQ(Ch(At(r, x, y), 0), 1) << x << "," << y;
}

TEST(SoftRaster, ClipLimitsDrawingButClearFillsEverything) {
  SoftRaster r(kW, kH, 1);
  const Rect clip{10, 10, 20, 15};
  r.SetClip(&clip);
  r.Clear(MakeColour(9, 9, 9));
  // (0, 0) lies outside the clip, so this shows that Clear ignores it.
  EXPECT_EQ(At(r, 0, 0), Argb(9, 9, 9));
  const auto q = Rect4(-100, -100, 500, 500, 0, 0, 0, 0, MakeColour(255, 0, 0));
  r.DrawTriangles(0, q.data(), 6, {BlendMode::Opaque, true});
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The clip's right and bottom are exclusive: columns 10 to 19 and rows 10 to 14 are drawn.
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 15;
      ASSERT_EQ(At(r, x, y), inside ? Argb(255, 0, 0) : Argb(9, 9, 9)) << x << "," << y;
    }
}

TEST(SoftRaster, StretchedSmallPictureKeepsItsEdgeTexelsAtTheCorners) {
  // Filtering clamps at the picture's edge instead of fading into nothing.
  SoftRaster r(kW, kH, 1);
  const uint32_t px[4] = {Argb(255, 0, 0), Argb(0, 255, 0), Argb(0, 0, 255), Argb(255, 255, 255)};
  const int tex = r.CreateTexture(2, 2, px);
  // Twentyfold stretch. The centre of pixel 0 falls at 0.025 texels, short of the first texel's
  // centre at 0.5, and pixel 39 at 1.975, beyond the last one at 1.5, so both would blend with
  // something outside the picture if reads were not clamped.
  const auto q = Rect4(0, 0, 40, 40, 0, 0, 2, 2);
  r.DrawTriangles(tex, q.data(), 6, {BlendMode::Alpha, false});
  EXPECT_EQ(At(r, 0, 0), px[0]);
  EXPECT_EQ(At(r, 39, 0), px[1]);
  EXPECT_EQ(At(r, 0, 39), px[2]);
  EXPECT_EQ(At(r, 39, 39), px[3]);
  // Pixel 20 samples at 1.025, about halfway between the texel centres at 0.5 and 1.5, so red
  // comes to about 121 and green to about 134. Row 5 is still above the first row's centre, which
  // keeps blue and white out.
  const uint32_t mid = At(r, 20, 5);  // between red and green: some of both
  EXPECT_GT(Ch(mid, 16), 60);
  EXPECT_GT(Ch(mid, 8), 60);
}

TEST(SoftRaster, NonsenseGeometryDrawsNothingAndDoesNotCrash) {
  SoftRaster r(kW, kH, 1);
  const auto ramp = Ramp(8, 8);
  const int tex = r.CreateTexture(8, 8, ramp.data());
  r.Clear(0);
  const float nan = std::nanf("");
  // In order: a corner that is not a number, a corner far too large for integer coordinates, huge
  // positions with huge texture coordinates, a quad of no width, and one with almost no texture
  // step.
  const std::vector<std::vector<Vertex>> bad = {
      Rect4(nan, 0, 10, 10, 0, 0, 8, 8), Rect4(0, 0, 1e30f, 1e30f, 0, 0, 8, 8),
      Rect4(-1e9f, -1e9f, 1e9f, 1e9f, -1e9f, 5, 1e9f, 6), Rect4(5, 5, 5, 30, 0, 0, 8, 8),
      Rect4(2, 2, 30, 30, 0, 0, 1e-9f, 1e-9f)};
  for (const auto& q : bad) {
    r.DrawTriangles(tex, q.data(), 6, {BlendMode::Alpha, false});
    // Three vertices are half a quad and take the triangle path, so both setups see the bad
    // numbers.
    r.DrawTriangles(tex, q.data(), 3, {BlendMode::Add, false});
  }
  r.DrawTriangles(tex + 7, bad[3].data(), 6, {BlendMode::Alpha, false});  // no such texture
  SUCCEED();
}

// A scene with every kind of draw: strips on threads, sprites cut to their visible part
// and both builds of the inner loops must all give the same picture.
struct Scene {
  // An op names its vertices by first index and count, not by pointer, so `vertices` may grow
  // while the scene is built. The two lists have to be handed to Render together.
  std::vector<RasterOp> ops;
  std::vector<Vertex> vertices;
};

// Records the scene for `r`; the texture ids in it are those `r` gave out, so it must be replayed
// on the same raster. With as_triangles each six-vertex draw is padded to take the triangle path,
// and the picture should stay the same apart from rounding.
Scene MakeScene(SoftRaster& r, bool as_triangles) {
  // A puff: a round middle in a clear margin, as most sprites are, one
  // visible texel off in a corner and one on each side edge.
  std::vector<uint32_t> puff(32 * 32, 0);
  // The disc lies within 8 texels of (14, 16). The three single texels lie well away from it, so a
  // cut that kept only the disc would lose them. Alpha starts at 40, so no texel meant to be seen
  // is fully clear.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if ((x - 14) * (x - 14) + (y - 16) * (y - 16) < 64 || (x == 27 && y == 5) || (x == 0 && y == 12) ||
          (x == 31 && y == 20))
        puff[static_cast<size_t>(y) * 32 + x] = Argb(x * 9, 200, y * 7, 40 + (x * y) % 216);
  const int sprite = r.CreateTexture(32, 32, puff.data());
  // A sheet of two frames: the puff, and a diagonal bar that filtering
  // blends with the puff's edge texel next to it.
  std::vector<uint32_t> sheet(64 * 32, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      sheet[static_cast<size_t>(y) * 64 + x] = x < 32
                                                   ? puff[static_cast<size_t>(y) * 32 + x]
                                                   : (std::abs(x - 32 - y) < 4 ? Argb(30, x * 3, 250, 60 + y * 6) : 0);
  const int frames = r.CreateTexture(64, 32, sheet.data());
  const auto ramp = Ramp(16, 16);
  const int solid = r.CreateTexture(16, 16, ramp.data());
  Scene s;
  auto add = [&](int tex, const std::vector<Vertex>& v, BlendMode m) {
    RasterOp op;
    op.texture = tex;
    op.blend = {m, true};
    // Must be read before the vertices are appended, since the current size is where they will
    // begin.
    op.first = s.vertices.size();
    op.count = v.size();
    // Vertices in threes that are not whole quads take the triangle path.
    if (as_triangles && v.size() == 6) {
      s.vertices.insert(s.vertices.end(), v.begin(), v.end());
      for (int k = 0; k < 3; ++k) s.vertices.push_back({0, 0, 0, 0, 0});  // an empty triangle
      op.count = 9;
    } else {
      s.vertices.insert(s.vertices.end(), v.begin(), v.end());
    }
    s.ops.push_back(op);
  };
  s.ops.push_back({RasterOp::kClear, 0, {}, MakeColour(20, 30, 40), {}, false, 0, 0, true});
  // An opaque ramp over the whole buffer gives the blends below a varied background, so an error
  // in reading the destination shows.
  add(solid, Rect4(0, 0, kW, kH, 0, 0, 16, 16), BlendMode::Opaque);
  const BlendMode modes[] = {BlendMode::Alpha,    BlendMode::AddAlpha,  BlendMode::Add,
                             BlendMode::Multiply, BlendMode::SrcColour, BlendMode::DarkenAlpha};
  // The six modes come round four times, at changing places, sizes, angles and tints. Some puffs
  // hang over the border: the first is centred at (5, 4) and reaches 9 pixels each way.
  for (int i = 0; i < 24; ++i) {
    const Colour tint = MakeColour(255 - i * 9, 128 + i * 5, 60 + i * 7, 90 + i * 6);
    add(sprite,
        Turned(5.0f + static_cast<float>(i * 7 % 60), 4.0f + static_cast<float>(i * 11 % 90),
               9.0f + static_cast<float>(i % 5), 0.27f * static_cast<float>(i), 32, tint),
        modes[i % 6]);
  }
  add(sprite, Rect4(3, 3, 35, 35, 0, 0, 32, 32), BlendMode::Alpha);
  add(sprite, Rect4(30, 40, 62, 72, 32, 0, 0, 32), BlendMode::Alpha);  // one to one, mirrored
  add(sprite, Rect4(2, 50, 62, 75, -6, 4, 38, 28), BlendMode::Alpha);  // reads clamped past both sides
  // 32 texels over 40 pixels is 0.8 a pixel, so the first column samples at 32.4. That is left of
  // texel 32's centre, and filtering mixes in column 31, which belongs to the puff.
  add(frames, Rect4(8, 58, 48, 94, 32, 0, 64, 32), BlendMode::Alpha);
  add(frames, Turned(40, 70, 15, 0.6f, 32, MakeColour(255, 255, 255, 200), 32), BlendMode::AddAlpha);
  add(sprite, Rect4(40.5f, 2.25f, 60.5f, 30.75f, 32, 0, 0, 32, MakeColour(255, 255, 255, 160)), BlendMode::Alpha);
  // In force only for the gradient quad that follows, whose corners reach beyond it on the left,
  // right and bottom.
  const Rect clip{5, 6, 50, 40};
  s.ops.push_back({RasterOp::kClip, 0, {}, 0, clip, true, 0, 0, true});
  const Colour grad[4] = {MakeColour(255, 0, 0, 200), MakeColour(0, 255, 0, 100), MakeColour(0, 0, 255, 255),
                          MakeColour(255, 255, 0, 0)};
  const float xs[4] = {0, 50, 58, 4}, ys[4] = {10, 12, 40, 44}, zero[4] = {0, 0, 0, 0};
  std::vector<Vertex> g;
  for (int i : {0, 1, 2, 0, 2, 3}) g.push_back({xs[i], ys[i], zero[i], zero[i], grad[i]});
  add(0, g, BlendMode::Alpha);
  // Ends the clip opened above, so the list closes with no clip in force.
  s.ops.push_back({RasterOp::kClip, 0, {}, 0, {}, false, 0, 0, true});
  return s;
}

// Renders the scene on a raster of its own, so no texture or cached shape passes from one setting
// to the next.
std::vector<uint32_t> Draw(int threads, bool as_triangles, bool skip_clear = true) {
  SoftRaster r(kW, kH, threads);
  r.SetSkipClear(skip_clear);
  const Scene s = MakeScene(r, as_triangles);
  r.Render(s.ops.data(), s.ops.size(), s.vertices.data());
  r.Render(s.ops.data(), s.ops.size(), s.vertices.data());  // again, with the sprite shapes known
  // Copies the pixels out, because pixels() points into `r`, which ends with this function.
  return {r.pixels(), r.pixels() + kW * kH};
}

TEST(SoftRaster, StripsOnThreadsDrawTheSamePictureAsOne) {
  // Confirms that this height really yields three threads; with fewer, the comparison below would
  // not test three strips.
  EXPECT_EQ(SoftRaster(kW, kH, 3).threads(), 3);
  const auto one = Draw(1, false);
  for (int threads : {2, 3}) EXPECT_TRUE(Draw(threads, false) == one) << threads << " threads";
}

TEST(SoftRaster, SpritesCutToTheirVisibleMiddleLookTheSame) {
  // Within one path, skipping the clear margins must not change a single pixel, so these
  // comparisons are exact.
  for (bool as_triangles : {false, true})
    EXPECT_TRUE(Draw(1, as_triangles) == Draw(1, as_triangles, false)) << (as_triangles ? "triangles" : "quads");
  // Quads in one pass and as two triangles differ only by rounding.
  const auto quads = Draw(1, false), triangles = Draw(1, true);
  int worst = 0;
  for (size_t i = 0; i < quads.size(); ++i)
    for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(Ch(quads[i], shift) - Ch(triangles[i], shift)));
  EXPECT_LE(worst, 2);
}

TEST(SoftRaster, VectorBuildsAgreeOnEveryLoop) {
  using Pick = raster::SpanFn (*)(BlendMode, raster::Fetch, raster::Shade);
  std::vector<std::pair<const char*, Pick>> wide;
  // The CPU is asked first because running instructions it lacks would end the process. One
  // supported build is enough for the test to run.
  if (raster::HaveAvx2Spans()) wide.emplace_back("avx2", &raster::PickSpanAvx2);
  if (raster::HaveAvx512Spans()) wide.emplace_back("avx512", &raster::PickSpanAvx512);
  if (wide.empty()) GTEST_SKIP() << "this CPU has neither AVX2 nor AVX-512";
  const auto ramp = Ramp(16, 16);
  // The 16 by 16 picture gets a border of one texel on each side, making rows of 18, and the slack
  // the loops require at the end.
  std::vector<uint32_t> tex((16 + 2) * (16 + 2) + raster::kTextureSlack, 0);
  // The border repeats the nearest edge texel, and the XOR varies alpha, which the ramp alone
  // leaves at 255.
  for (int y = -1; y <= 16; ++y)
    for (int x = -1; x <= 16; ++x)
      tex[static_cast<size_t>(y + 1) * 18 + static_cast<size_t>(x + 1)] =
          ramp[static_cast<size_t>(std::clamp(y, 0, 15)) * 16 + static_cast<size_t>(std::clamp(x, 0, 15))] ^
          (static_cast<uint32_t>(x * 31 + y) << 24);
  // Steps across the texture: magnified, mirrored, and too wide for the
  // wide builds' window of texels.
  for (const int64_t step : {int64_t{0x6789}, int64_t{-0x9876}, int64_t{0x1f000}})
    for (int mode = 0; mode <= static_cast<int>(BlendMode::DarkenAlpha); ++mode)
      for (int fetch = 0; fetch < raster::kFetchKinds; ++fetch)
        for (int shade = 0; shade < raster::kShades; ++shade) {
          // 35 pixels: whole groups of eight and sixteen, and a tail.
          std::vector<uint32_t> a(37);
          // 35 pixels for the span and a guard pixel at each end, filled with a pattern that
          // differs from pixel to pixel.
          for (size_t i = 0; i < a.size(); ++i)
            a[i] = Argb(static_cast<int>(i * 13 & 255), 77, static_cast<int>(i * 5 & 255));
          const std::vector<uint32_t> before = a;
          raster::Span sp{};
          sp.n = 35;
          // One row of 18 plus one column skips the border, so sp.tex points at texel (0, 0).
          sp.tex = tex.data() + 19;
          sp.stride = 18;
          sp.row = sp.tex + 3 * 18;
          sp.tw = sp.th = 16;
          // Positions carry 16 fraction bits. A mirrored span starts near texel 14 and moves left
          // by about 0.6 a pixel, passing the left edge before its end; the others start near
          // texel 1.
          sp.u = step < 0 ? 0xe1234 : 0x12345;
          sp.v = 0x23456;
          // Fetch kind 1 is run at exactly one texel per pixel, whatever the outer step.
          sp.du = fetch == 1 ? 0x10000 : step;
          sp.dv = 0x3210;
          sp.c[0] = 200 << 16;
          sp.c[1] = 90 << 16;
          sp.c[2] = 10 << 16;
          sp.c[3] = 255 << 16;
          // The colour steps keep each channel within 0 to 255 over the span: the first falls by
          // 0.75 a pixel from 200 to 174.5, the second rises by 2.5 from 90 to 175.
          sp.dc[0] = -3 << 14;
          sp.dc[1] = 5 << 15;
          sp.dc[2] = 1 << 16;
          sp.dc[3] = -1 << 16;
          sp.flat = Argb(250, 128, 64, 180);
          std::vector<uint32_t> filtered(16 + raster::kFilteredSlack);
          const auto m = static_cast<BlendMode>(mode);
          const auto f = static_cast<raster::Fetch>(fetch);
          const auto s = static_cast<raster::Shade>(shade);
          sp.dst = a.data() + 1;
          sp.filtered = filtered.data();
          // The portable loop's result in `a` is the reference for the wide builds.
          raster::PickSpanPortable(m, f, s)(sp);
          for (const auto& [name, pick] : wide) {
            // Blending reads the destination, so each wide build has to start from the untouched
            // pixels, not from the finished ones in `a`.
            std::vector<uint32_t> b = before;
            sp.dst = b.data() + 1;
            pick(m, f, s)(sp);
            ASSERT_TRUE(a == b) << name << " step " << step << " mode " << mode << " fetch " << fetch << " shade "
                                << shade;
          }
          // Looking at `a` is enough: the comparison above covers all 37 pixels, so the wide
          // builds left the same guards.
          EXPECT_EQ(a[0], Argb(0, 77, 0)) << "nothing before the span";
          EXPECT_EQ(a[36], Argb(36 * 13 & 255, 77, 36 * 5 & 255)) << "nothing after the span";
        }
}

}  // namespace
