/*
 * Stands between the game's drawing calls and a RenderBackend: sprites, boxes, lines, circles and
 * text become triangles here and leave through Submit, which resolves the blend effect and counts
 * the draw calls. Submit keeps the last blend state, which an unknown effect code falls back on,
 * so the order of draws can matter. While a touch grid is set, shapes mark the cells they would
 * cover and are not drawn. Drawing needs a successful Initialize first; before that the calls have
 * no visible effect. A frame runs from BeginScene through EndScene, which adds brightness and
 * contrast, to Present.
 */
#include "engine/device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/colour.h"
#include "engine/screen_size.h"
#include "engine/text_layout.h"

EngineDevice::EngineDevice(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

EngineDevice::~EngineDevice() { Finalize(); }

bool EngineDevice::Initialize() {
  if (initialized_) return true;
  error_.clear();
  // On failure initialized_ stays false, so the call can be repeated. A reason given by the
  // backend is kept; the general text fills in only when there is none.
  if (!backend_->Initialize(vsync, error_)) {
    if (error_.empty()) error_ = "the display device could not be created";
    return false;
  }
  initialized_ = true;
  return true;
}

void EngineDevice::Finalize() {
  if (!initialized_) return;
  // Fonts go first: ClearFonts destroys their textures only while initialized_ is still true, and
  // the backend must still be running to do it.
  ClearFonts();
  backend_->Finalize();
  initialized_ = false;
}

void EngineDevice::Clear(Colour colour) {
  if (initialized_) backend_->Clear(colour);
}
void EngineDevice::BeginScene() {
  // The count restarts with each scene and includes the overlays of EndScene, as they pass through
  // Submit too.
  draw_calls_ = 0;
  if (initialized_) backend_->BeginScene();
}

void EngineDevice::EndScene() {
  if (!initialized_) return;
  // Brightness and contrast as overlays, so the look is the same on every renderer.
  if (contrast_ != 0 || brightness_ != 0) {
    const Rect all{0, 0, kScreenWidth, kScreenHeight};
    if (contrast_ < 0) {
      // Blends mid grey over the picture: contrast -50 gives alpha 127, about halfway to grey, and
      // -100 gives 255, a flat grey screen.
      const int a = std::min(255, -contrast_ * 255 / 100);
      FillRect(all, MakeColour(128, 128, 128, a), 4);
    } else if (contrast_ > 0) {
      // Push darks down, then lift everything back: a cheap S-curve.
      const int k = std::min(255, contrast_ * 255 / 200);
      FillRect(all, MakeColour(255 - k, 255 - k, 255 - k, 255), 16);
      FillRect(all, MakeColour(k / 2, k / 2, k / 2, 255), 2);
    }
    if (brightness_ > 0) {
      // Adds white scaled by its alpha: brightness 100 gives 170, which is added to each channel.
      const int a = std::min(255, brightness_ * 255 / 150);
      FillRect(all, MakeColour(255, 255, 255, a), 6);
    } else if (brightness_ < 0) {
      // The divisor keeps the darkest setting short of black: -100 gives alpha 231, so about a
      // tenth of the picture's light remains.
      const int a = std::min(255, -brightness_ * 255 / 110);
      FillRect(all, MakeColour(0, 0, 0, a), 4);
    }
  }
  backend_->EndScene();
}

void EngineDevice::Present() {
  if (initialized_) backend_->Present();
}
void EngineDevice::SetClipRect(const Rect& rect) {
  if (initialized_) backend_->SetClip(&rect);
}
void EngineDevice::ResetClipRect() {
  if (initialized_) backend_->SetClip(nullptr);
}
void EngineDevice::SetBrightnessContrast(int brightness, int contrast) {
  // Values are only stored here and take effect at the next EndScene, so this also works before
  // Initialize. The range of -100 to 100 bounds the overlay strengths worked out there.
  brightness_ = std::clamp(brightness, -100, 100);
  contrast_ = std::clamp(contrast, -100, 100);
}
void EngineDevice::SetSmoothFiltering(bool on) {
  if (initialized_) backend_->SetSmooth(on);
}

// Cuts a picture into equal patterns and returns 0, or a negative code with the reason in error_.
// The old texture is freed first, so a failed upload leaves the image without a picture. The
// pattern sizes are written before the checks and stay set even then.
int EngineDevice::UploadSprite(SpriteImage& image, int width, int height, const uint32_t* argb, int pattern_w,
                               int pattern_h, int texture_w, int texture_h, int format) {
  FreeSprite(image);
  image.pattern_width = pattern_w;
  image.pattern_height = pattern_h;
  image.texture_width = texture_w;
  image.texture_height = texture_h;
  image.visible_width = pattern_w;
  image.visible_height = pattern_h;
  image.format = format;
  if (pattern_w <= 0 || pattern_h <= 0 || width <= 0 || height <= 0) {
    error_ = "invalid pattern or picture size";
    return -2;
  }
  if (!initialized_) {
    error_ = "the device is not initialised";
    return -1;
  }
  // Whole patterns only: a picture of 100 by 64 with patterns of 32 by 32 gives 3 columns and 2
  // rows, and the last 4 pixel columns are left out.
  const int cols = width / pattern_w;
  const int rows = height / pattern_h;
  if (cols <= 0 || rows <= 0) {
    error_ = "picture smaller than one pattern";
    return -3;
  }
  const int tex = backend_->CreateTexture(width, height, argb);
  if (tex == 0) {
    error_ = "texture creation failed";
    return -4;
  }
  image.texture = tex;
  image.image_width = width;
  image.image_height = height;
  image.pattern_count = cols * rows;
  image.loaded = true;
  return 0;
}

void EngineDevice::FreeSprite(SpriteImage& image) {
  // After Finalize the handle is merely forgotten, as the backend is no longer there to take it.
  // The image keeps its sizes.
  if (image.texture != 0 && initialized_) backend_->DestroyTexture(image.texture);
  image.texture = 0;
  image.loaded = false;
  image.pattern_count = 0;
}

// Makes the image a single screen-sized pattern, so the ordinary sprite calls can draw the layer
// as pattern 0. If it fails, the image has already lost its earlier texture.
bool EngineDevice::CreateLayer(SpriteImage& image) {
  FreeSprite(image);
  if (!initialized_) return false;
  const int tex = backend_->CreateLayer();
  if (tex == 0) return false;
  image.pattern_width = image.texture_width = image.visible_width = image.image_width = kScreenWidth;
  image.pattern_height = image.texture_height = image.visible_height = image.image_height = kScreenHeight;
  image.format = 5;
  image.pattern_count = 1;
  image.texture = tex;
  image.loaded = true;
  return true;
}

void EngineDevice::CaptureLayer(const SpriteImage& image) {
  // In a touch pass the shapes do not reach the backend, so a capture would overwrite the layer
  // with a picture that lacks them.
  if (initialized_ && image.texture != 0 && touch_ == nullptr) backend_->CaptureLayer(image.texture);
}

uint64_t EngineDevice::LayerCaptures(const SpriteImage& image) const {
  return initialized_ && image.texture != 0 ? backend_->LayerCaptures(image.texture) : 0;
}

namespace {

// Marks the cells under the bounding box of the vertices, not under the exact shape, so a diagonal
// line marks its whole box. Shapes beyond the grid are clamped to its edge cells. The marks must
// hold columns times rows entries.
void MarkTouched(EngineDevice::TouchGrid& grid, const Vertex* v, int count) {
  if (count <= 0 || grid.columns <= 0 || grid.rows <= 0 || grid.cell <= 0) return;
  float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
  for (int i = 1; i < count; ++i) {
    x0 = std::min(x0, v[i].x), x1 = std::max(x1, v[i].x);
    y0 = std::min(y0, v[i].y), y1 = std::max(y1, v[i].y);
  }
  // NaN or far off: count the whole grid rather than guess.
  auto cell_of = [&](float p, int origin, int last) {
    // Keeps huge values away from the cast below, since converting a float that does not fit an
    // int is undefined.
    if (!(p > -1e6f && p < 1e6f)) return p > 0 ? last : 0;
    const int c = static_cast<int>(std::floor((p - static_cast<float>(origin)) / static_cast<float>(grid.cell)));
    return std::clamp(c, 0, last);
  };
  if (!(x0 == x0) || !(y0 == y0) || !(x1 == x1) || !(y1 == y1)) {
    std::fill(grid.marks.begin(), grid.marks.end(), uint8_t{1});
    return;
  }
  // One pixel of margin on both sides: with origin 0 and cells of 32, a shape ending at x 31.5
  // reaches 32.5 and marks column 1 as well.
  const int c0 = cell_of(x0 - 1, grid.origin_x, grid.columns - 1),
            c1 = cell_of(x1 + 1, grid.origin_x, grid.columns - 1);
  const int r0 = cell_of(y0 - 1, grid.origin_y, grid.rows - 1), r1 = cell_of(y1 + 1, grid.origin_y, grid.rows - 1);
  // The grid is stored column by column, so the cell below is the next entry and the cell to the
  // right is rows entries on.
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r) grid.marks[static_cast<size_t>(c * grid.rows + r)] = 1;
}

}  // namespace

// The one way out for triangles. A touch pass returns before blend_ and draw_calls_ change, so it
// leaves no trace in the state that later draws depend on.
void EngineDevice::Submit(int texture, const Vertex* v, int count, int effect, bool textured) {
  if (!initialized_) return;
  if (touch_ != nullptr) {
    MarkTouched(*touch_, v, count);
    return;
  }
  blend_ = ResolveBlendEffect(effect, blend_);
  BlendState b = blend_;
  // Only the copy is forced to tint. blend_ keeps the tint of the code itself, so a later unknown
  // code does not inherit the forced one.
  if (!textured) b.tint = true;  // plain shapes always take their colours
  ++draw_calls_;
  backend_->DrawTriangles(textured ? texture : 0, v, count, b);
}

namespace {

// Corners must run around the quad in order; the two triangles then share the diagonal from corner
// 0 to corner 2 and cover it without overlap.
void QuadToTriangles(const Vertex q[4], Vertex out[6]) {
  out[0] = q[0];
  out[1] = q[1];
  out[2] = q[2];
  out[3] = q[0];
  out[4] = q[2];
  out[5] = q[3];
}

// Gives the vertex colour for a sprite. Without tint the whole colour is replaced, alpha included:
// 0x80ffffff with effect 4 draws at full strength, with 5 at about half. It must see the same last
// state as the Submit that follows, so callers pass blend_ before submitting.
Colour TintOrWhite(Colour c, int effect, BlendState last) {
  return ResolveBlendEffect(effect, last).tint ? c : 0xffffffffu;
}

}  // namespace

// Common path of the upright sprite calls. Texture coordinates are in picture pixels, from the
// pattern's corner to its far edge. A pattern that PatternRect refuses draws nothing.
void EngineDevice::DrawSpriteStretched(const SpriteImage& img, float x, float y, float w, float h, int pattern,
                                       Colour colour, int effect) {
  int sx = 0, sy = 0;
  if (!img.PatternRect(pattern, sx, sy)) return;
  const Colour c = TintOrWhite(colour, effect, blend_);
  const float u0 = static_cast<float>(sx), v0 = static_cast<float>(sy);
  const float u1 = u0 + img.pattern_width, v1 = v0 + img.pattern_height;
  const Vertex q[4] = {{x, y, u0, v0, c}, {x + w, y, u1, v0, c}, {x + w, y + h, u1, v1, c}, {x, y + h, u0, v1, c}};
  Vertex t[6];
  QuadToTriangles(q, t);
  Submit(img.texture, t, 6, effect, true);
}

void EngineDevice::DrawSprite(const SpriteImage& img, float x, float y, int pattern, int effect) {
  DrawSpriteStretched(img, x, y, static_cast<float>(img.pattern_width), static_cast<float>(img.pattern_height), pattern,
                      0xffffffffu, effect);
}

void EngineDevice::DrawSpriteColored(const SpriteImage& img, float x, float y, int pattern, Colour colour, int effect) {
  DrawSpriteStretched(img, x, y, static_cast<float>(img.pattern_width), static_cast<float>(img.pattern_height), pattern,
                      colour, effect);
}

void EngineDevice::DrawSpriteScaled(const SpriteImage& img, float x, float y, int pattern, float scale, int effect) {
  DrawSpriteScaledColored(img, x, y, pattern, scale, 0xffffffffu, effect);
}

void EngineDevice::DrawSpriteScaledColored(const SpriteImage& img, float x, float y, int pattern, float scale,
                                           Colour colour, int effect) {
  // Whole-pixel sizes, with halves going to the even number in the default rounding mode: 25 at
  // scale 0.5 gives 12, 27 gives 14. The top left corner stays put, so the sprite grows right and
  // down.
  const float w = std::nearbyint(img.pattern_width * scale);
  const float h = std::nearbyint(img.pattern_height * scale);
  DrawSpriteStretched(img, x, y, w, h, pattern, colour, effect);
}

void EngineDevice::DrawSpriteRotated(const SpriteImage& img, float cx, float cy, int angle, float scale, int pattern,
                                     int effect) {
  DrawSpriteRotatedColored(img, cx, cy, angle, scale, pattern, 0xffffffffu, effect);
}

void EngineDevice::DrawSpriteRotatedColored(const SpriteImage& img, float cx, float cy, int angle, float scale,
                                            int pattern, Colour colour, int effect) {
  int sx = 0, sy = 0;
  if (!img.PatternRect(pattern, sx, sy)) return;
  const Colour c = TintOrWhite(colour, effect, blend_);
  // A full turn is 256 units, and the mask wraps any angle into it: -64 becomes 192, the same
  // direction as a quarter turn back.
  const double theta = (angle & 255) * 2.0 * std::numbers::pi / 256.0;
  const float cs = static_cast<float>(std::cos(theta)), sn = static_cast<float>(std::sin(theta));
  const float hw = img.pattern_width * scale / 2.0f, hh = img.pattern_height * scale / 2.0f;
  const float px[4] = {-hw, hw, hw, -hw};
  const float py[4] = {-hh, -hh, hh, hh};
  const float u0 = static_cast<float>(sx), v0 = static_cast<float>(sy);
  const float u1 = u0 + img.pattern_width, v1 = v0 + img.pattern_height;
  const float us[4] = {u0, u1, u1, u0};
  const float vs[4] = {v0, v0, v1, v1};
  Vertex q[4];
  // Corners are offsets from the centre. At angle 64 the cosine is 0 and the sine 1, so the top
  // left corner (-hw, -hh) moves to (hh, -hw), the top right.
  for (int i = 0; i < 4; ++i) {
    // y grows downwards, so this turns clockwise on screen.
    q[i] = {cx + px[i] * cs - py[i] * sn, cy + px[i] * sn + py[i] * cs, us[i], vs[i], c};
  }
  Vertex t[6];
  QuadToTriangles(q, t);
  Submit(img.texture, t, 6, effect, true);
}

void EngineDevice::FillRect(const Rect& r, Colour colour, int effect) {
  FillRectGradient(r, colour, colour, colour, colour, effect);
}

// Colours go clockwise from the top left corner. The right and bottom edges are exclusive: left 0
// and right 10 cover 10 pixels.
void EngineDevice::FillRectGradient(const Rect& r, Colour c1, Colour c2, Colour c3, Colour c4, int effect) {
  const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
  const float rr = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
  const Vertex q[4] = {{l, t, 0, 0, c1}, {rr, t, 0, 0, c2}, {rr, b, 0, 0, c3}, {l, b, 0, 0, c4}};
  Vertex v[6];
  QuadToTriangles(q, v);
  Submit(0, v, 6, effect, false);
}

// The side strips leave out the top and bottom rows, so a translucent border does not blend twice
// at the corners. A 10 by 10 box has two rows of 10 and two sides of 8, 36 border pixels in all.
// The fill lies under the border and shows through it.
void EngineDevice::DrawBox(const Rect& r, Colour fill, Colour border, int effect) {
  FillRect(r, fill, effect);
  FillRect({r.left, r.top, r.right, r.top + 1}, border, effect);
  FillRect({r.left, r.bottom - 1, r.right, r.bottom}, border, effect);
  FillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, border, effect);
  FillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, border, effect);
}

void EngineDevice::DrawLine(float x1, float y1, float x2, float y2, Colour c1, Colour c2, int effect) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  // A line without length has no direction, and the division below would fail on it.
  if (len < 0.001f) return;
  // A one-pixel core with a one-pixel fringe fading out on each side.
  const float nx = -dy / len, ny = dx / len;
  const Colour e1 = WithAlpha(c1, 0), e2 = WithAlpha(c2, 0);
  const float cx1 = x1 + 0.5f, cy1 = y1 + 0.5f, cx2 = x2 + 0.5f, cy2 = y2 + 0.5f;
  // Across the line the offsets are 1, 0.5, -0.5 and -1: solid between the inner two, fading to
  // alpha 0 at the outer ones. A line from (10, 20) to (30, 20) is solid from y 20 to 21 and gone
  // at 19.5 and 21.5. The fade shows only in blend modes that use alpha.
  const Vertex strips[3][4] = {{{cx1 + nx, cy1 + ny, 0, 0, e1},
                                {cx2 + nx, cy2 + ny, 0, 0, e2},
                                {cx2 + nx * 0.5f, cy2 + ny * 0.5f, 0, 0, c2},
                                {cx1 + nx * 0.5f, cy1 + ny * 0.5f, 0, 0, c1}},
                               {{cx1 + nx * 0.5f, cy1 + ny * 0.5f, 0, 0, c1},
                                {cx2 + nx * 0.5f, cy2 + ny * 0.5f, 0, 0, c2},
                                {cx2 - nx * 0.5f, cy2 - ny * 0.5f, 0, 0, c2},
                                {cx1 - nx * 0.5f, cy1 - ny * 0.5f, 0, 0, c1}},
                               {{cx1 - nx * 0.5f, cy1 - ny * 0.5f, 0, 0, c1},
                                {cx2 - nx * 0.5f, cy2 - ny * 0.5f, 0, 0, c2},
                                {cx2 - nx, cy2 - ny, 0, 0, e2},
                                {cx1 - nx, cy1 - ny, 0, 0, e1}}};
  Vertex v[18];
  for (int i = 0; i < 3; ++i) QuadToTriangles(strips[i], v + i * 6);
  Submit(0, v, 18, effect, false);
}

// Draws an outline, not a filled disc. Radius 50 gets 32 sides; radius 5 would need 10 and is
// raised to 12. The limit of 96 is reached near radius 467, beyond which the sides stray further
// than a quarter of a pixel.
void EngineDevice::DrawCircle(float cx, float cy, float radius, Colour colour, int effect) {
  if (radius <= 0) return;
  // Enough sides that each strays from the true circle by at most a quarter
  // of a pixel: r (1 - cos(pi / n)) <= 1/4, about n >= pi * sqrt(2r).
  const int segments = std::clamp(static_cast<int>(std::ceil(std::numbers::pi * std::sqrt(2.0 * radius))), 12, 96);
  std::vector<Vertex> v;
  v.reserve(static_cast<size_t>(segments) * 6);
  const Colour edge = WithAlpha(colour, 0);
  for (int i = 0; i < segments; ++i) {
    const double a0 = 2.0 * std::numbers::pi * i / segments;
    const double a1 = 2.0 * std::numbers::pi * (i + 1) / segments;
    const float c0 = static_cast<float>(std::cos(a0)), s0 = static_cast<float>(std::sin(a0));
    const float c1 = static_cast<float>(std::cos(a1)), s1 = static_cast<float>(std::sin(a1));
    // A ring one pixel wide with soft edges on both sides.
    const float ri = radius - 0.75f, ro = radius + 0.75f;
    // Each segment is two bands that meet at full colour: for radius 10 the ring is strongest at
    // 9.25 and fades to nothing at 10.75 outside and 8.25 inside.
    const Vertex q[4] = {{cx + c0 * ri, cy + s0 * ri, 0, 0, colour},
                         {cx + c1 * ri, cy + s1 * ri, 0, 0, colour},
                         {cx + c1 * ro, cy + s1 * ro, 0, 0, edge},
                         {cx + c0 * ro, cy + s0 * ro, 0, 0, edge}};
    Vertex t[6];
    QuadToTriangles(q, t);
    v.insert(v.end(), t, t + 6);
    const float rin = radius - 1.75f;
    const Vertex q2[4] = {{cx + c0 * rin, cy + s0 * rin, 0, 0, edge},
                          {cx + c1 * rin, cy + s1 * rin, 0, 0, edge},
                          {cx + c1 * ri, cy + s1 * ri, 0, 0, colour},
                          {cx + c0 * ri, cy + s0 * ri, 0, 0, colour}};
    QuadToTriangles(q2, t);
    v.insert(v.end(), t, t + 6);
  }
  Submit(0, v.data(), static_cast<int>(v.size()), effect, false);
}

// Here the caller supplies the texture coordinates, in picture pixels, and they are not checked
// against a pattern.
void EngineDevice::DrawTexturedQuad(const SpriteImage& img, const float xs[4], const float ys[4], const float us[4],
                                    const float vs[4], const Colour colours[4], int effect) {
  if (!img.loaded) return;
  const bool tint = ResolveBlendEffect(effect, blend_).tint;
  Vertex q[4];
  for (int i = 0; i < 4; ++i) q[i] = {xs[i], ys[i], us[i], vs[i], tint ? colours[i] : 0xffffffffu};
  Vertex t[6];
  QuadToTriangles(q, t);
  Submit(img.texture, t, 6, effect, true);
}

namespace {

// Splits [start, start + length) at multiples of `period`: pieces as (from, to) in
// selection space plus where each starts inside the period.
struct Span {
  float s0, s1;  // 0..1 along the quad side
  float t0, t1;  // texture pixels within the pattern
};

// With start 50, length 100 and period 64 the pieces are 14, 64 and 22 pixels long, covering 0 to
// 0.14, 0.14 to 0.78 and 0.78 to 1 of the side. If the limit on pieces is reached, the rest of the
// side stays empty.
std::vector<Span> WrapSpans(int start, int length, int period, bool reverse) {
  std::vector<Span> out;
  if (length <= 0 || period <= 0) return out;
  // The remainder keeps the sign of start: -10 with period 64 gives -10, and adding one period
  // makes it 54.
  int pos = start % period;
  if (pos < 0) pos += period;
  int done = 0;
  // A runaway repeat count would only cost time; the picture cannot show more.
  const int max_pieces = 256;
  while (done < length && static_cast<int>(out.size()) < max_pieces) {
    const int piece = std::min(period - pos, length - done);
    Span sp{static_cast<float>(done) / length, static_cast<float>(done + piece) / length, static_cast<float>(pos),
            static_cast<float>(pos + piece)};
    // Mirrors the place on the quad and leaves the texture range alone: a piece from 0 to 0.14
    // moves to 1 down to 0.86, so its picture runs backwards.
    if (reverse) {
      sp.s0 = 1.0f - sp.s0;
      sp.s1 = 1.0f - sp.s1;
    }
    out.push_back(sp);
    done += piece;
    pos = 0;
  }
  return out;
}

// Mixes all four channels, alpha included. Keep t within 0 to 1, or a channel could leave its byte
// and spill into its neighbours.
Colour LerpColour(Colour a, Colour b, float t) {
  Colour r = 0;
  for (int s = 0; s < 32; s += 8) {
    const float x = static_cast<float>((a >> s) & 255), y = static_cast<float>((b >> s) & 255);
    r |= static_cast<uint32_t>(std::lround(x + (y - x) * t)) << s;
  }
  return r;
}

}  // namespace

void EngineDevice::DrawTexturedQuad(const SpriteImage& img, const float xs[4], const float ys[4],
                                    const Colour colours[4], const TextureSelection& sel, int effect) {
  int px = 0, py = 0;
  if (!img.PatternRect(sel.pattern, px, py)) return;
  const int pw = img.pattern_width, ph = img.pattern_height;
  // A width or height of 0 or less means one whole pattern; a larger one than the pattern repeats
  // it.
  const int w = sel.width > 0 ? sel.width : pw;
  const int h = sel.height > 0 ? sel.height : ph;
  const bool tint = ResolveBlendEffect(effect, blend_).tint;
  // Bilinear position and colour at (s, t) on the quad.
  auto at = [&](float s, float t, Vertex& v) {
    // Corner 3 is the bottom left and corner 2 the bottom right, so the lower edge runs from 3 to
    // 2 to go the same way as the upper.
    const float top_x = xs[0] + (xs[1] - xs[0]) * s, top_y = ys[0] + (ys[1] - ys[0]) * s;
    const float bot_x = xs[3] + (xs[2] - xs[3]) * s, bot_y = ys[3] + (ys[2] - ys[3]) * s;
    v.x = top_x + (bot_x - top_x) * t;
    v.y = top_y + (bot_y - top_y) * t;
    if (tint) {
      const Colour top = LerpColour(colours[0], colours[1], s), bot = LerpColour(colours[3], colours[2], s);
      v.colour = LerpColour(top, bot, t);
    } else {
      v.colour = 0xffffffffu;
    }
  };
  // The quad is cut at pattern borders because patterns can lie side by side in one texture:
  // coordinates running past the edge would read the neighbour instead of repeating.
  const auto cols = WrapSpans(sel.src_x, w, pw, sel.mirror);
  const auto rows = WrapSpans(sel.src_y, h, ph, sel.flip);
  std::vector<Vertex> v;
  v.reserve(cols.size() * rows.size() * 6);
  for (const Span& r : rows) {
    for (const Span& c : cols) {
      Vertex q[4];
      at(c.s0, r.s0, q[0]);
      at(c.s1, r.s0, q[1]);
      at(c.s1, r.s1, q[2]);
      at(c.s0, r.s1, q[3]);
      const float u0 = static_cast<float>(px) + c.t0, u1 = static_cast<float>(px) + c.t1;
      const float v0 = static_cast<float>(py) + r.t0, v1 = static_cast<float>(py) + r.t1;
      q[0].u = u0;
      q[0].v = v0;
      q[1].u = u1;
      q[1].v = v0;
      q[2].u = u1;
      q[2].v = v1;
      q[3].u = u0;
      q[3].v = v1;
      Vertex t[6];
      QuadToTriangles(q, t);
      v.insert(v.end(), t, t + 6);
    }
  }
  if (!v.empty()) Submit(img.texture, v.data(), static_cast<int>(v.size()), effect, true);
}

// ---- fonts and text ----

const Font* EngineDevice::GetFont(int slot) const {
  // Slots can be empty as well as out of range, since SetFont may fill a high slot and leave a gap
  // below it.
  if (slot < 0 || slot >= static_cast<int>(fonts_.size()) || !fonts_[slot].present) return nullptr;
  return &fonts_[slot];
}

void EngineDevice::SetFont(int slot, const FontMetrics& metrics, int atlas_w, int atlas_h, const uint32_t* argb) {
  if (slot < 0) return;
  // Growing the table may move the fonts, so a pointer from GetFont must not be kept across this
  // call.
  if (static_cast<int>(fonts_.size()) <= slot) fonts_.resize(slot + 1);
  Font& f = fonts_[slot];
  if (f.texture != 0 && initialized_) backend_->DestroyTexture(f.texture);
  f = Font{};
  f.metrics = metrics;
  f.atlas_width = atlas_w;
  f.atlas_height = atlas_h;
  f.present = true;
  // The metrics are stored even if no texture can be made, so text can still be measured without a
  // device.
  if (initialized_ && atlas_w > 0 && atlas_h > 0 && argb != nullptr)
    f.texture = backend_->CreateTexture(atlas_w, atlas_h, argb);
}

int EngineDevice::AddFont(const FontMetrics& metrics, int atlas_w, int atlas_h, const uint32_t* argb) {
  const int slot = static_cast<int>(fonts_.size());
  SetFont(slot, metrics, atlas_w, atlas_h, argb);
  return slot;
}

void EngineDevice::ClearFonts() {
  for (Font& f : fonts_)
    if (f.texture != 0 && initialized_) backend_->DestroyTexture(f.texture);
  fonts_.clear();
}

void EngineDevice::DrawText(int font, std::string_view text, float x, float y, Colour top, Colour bottom, int line_step,
                            int effect, bool gradient, float scale) {
  const Font* f = GetFont(font);
  if (f == nullptr || f->texture == 0) return;
  // Text always tints by its colour and blends by its alpha.
  int code = effect & ~(64 | 128);
  // Opaque becomes alpha blending and the tint bit is then added: effect 0 ends as 5, 2 as 3 and 6
  // as 7.
  if ((code & ~1) == 0) code = 4;
  code |= 1;
  const auto glyphs = LayoutText(f->metrics, text, x, y, top, line_step, scale);
  std::vector<Vertex> v;
  v.reserve(glyphs.size() * 6);
  for (const PlacedGlyph& pg : glyphs) {
    const FontGlyph& g = f->metrics.glyphs[pg.code];
    if (g.w == 0 || g.h == 0) continue;
    // Snapping the corner to whole pixels keeps the glyph's picture in step with the screen at
    // scale 1.
    const float x0 = std::floor(pg.x + g.xoff * pg.scale), y0 = std::floor(pg.y + g.yoff * pg.scale);
    const float x1 = x0 + g.w * pg.scale, y1 = y0 + g.h * pg.scale;
    Colour ct = pg.colour, cb = pg.colour;
    // Markup is recognised by a colour that differs from top, so markup naming exactly the top
    // colour still gets the gradient.
    if (gradient && pg.colour == top) {
      // The gradient spans the line box; a colour set by markup overrides it.
      const float lh = static_cast<float>(std::max(1, f->metrics.line_height));
      auto mix = [&](float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        Colour r = 0;
        for (int s = 0; s < 32; s += 8) {
          const float a = static_cast<float>((top >> s) & 255), b = static_cast<float>((bottom >> s) & 255);
          r |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << s;
        }
        return r;
      };
      // With a line height of 20, a glyph from 5 to 15 pixels below the line's top takes the mix
      // at 0.25 and at 0.75.
      ct = mix((y0 - pg.y) / lh);
      cb = mix((y1 - pg.y) / lh);
    }
    const Vertex q[4] = {{x0, y0, static_cast<float>(g.x), static_cast<float>(g.y), ct},
                         {x1, y0, static_cast<float>(g.x + g.w), static_cast<float>(g.y), ct},
                         {x1, y1, static_cast<float>(g.x + g.w), static_cast<float>(g.y + g.h), cb},
                         {x0, y1, static_cast<float>(g.x), static_cast<float>(g.y + g.h), cb}};
    Vertex t[6];
    QuadToTriangles(q, t);
    v.insert(v.end(), t, t + 6);
  }
  if (!v.empty()) Submit(f->texture, v.data(), static_cast<int>(v.size()), code, true);
}

void EngineDevice::TextOut(int font, std::string_view text, float x, float y, Colour colour, int effect) {
  DrawText(font, text, x, y, colour, colour, kTextLineStep, effect, false);
}

void EngineDevice::TextOutOutlined(int font, std::string_view text, float x, float y, Colour colour, int effect) {
  // The rim ignores colour markup: every glyph gets the same dark edge.
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // A colour mark is ten characters long: the loop's own step adds the tenth, so "#$ff0000ffHi"
    // leaves "Hi". A mark cut short at the end stays in the text.
    if (text[i] == '#' && i + 9 < text.size() && text[i + 1] == '$') {
      i += 9;
      continue;
    }
    plain += text[i];
  }
  const Colour rim = WithAlpha(0xff000000, ColourAlpha(colour));
  // Eight copies shifted by one pixel form the rim, and the text must follow them to lie on top.
  // That makes up to nine draw calls.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx != 0 || dy != 0)
        DrawText(font, plain, x + static_cast<float>(dx), y + static_cast<float>(dy), rim, rim, kTextLineStep, effect,
                 false);
  DrawText(font, text, x, y, colour, colour, kTextLineStep, effect, false);
}

void EngineDevice::TextOutScaled(int font, std::string_view text, float x, float y, float scale, Colour colour,
                                 int effect) {
  DrawText(font, text, x, y, colour, colour, kTextLineStep, effect, false, scale);
}

void EngineDevice::TextOutGradient(int font, std::string_view text, float x, float y, Colour top, Colour bottom,
                                   int line_step, int effect) {
  DrawText(font, text, x, y, top, bottom, line_step, effect, true);
}

int EngineDevice::TextWidth(int font, std::string_view text) const {
  const Font* f = GetFont(font);
  return f == nullptr ? 0 : MeasureText(f->metrics, text);
}

// Places the text by its measured size: between left 100 and right 300, a width of 50 starts at
// 102 for halign 1, 246 for 2 and 175 for 3; other values start at the edge itself. Nothing is
// clipped, so centred text that is too wide hangs over on both sides.
void EngineDevice::TextOutAligned(int font, std::string_view text, const Rect& r, int halign, int valign, Colour colour,
                                  int effect) {
  const Font* f = GetFont(font);
  if (f == nullptr) return;
  const int w = MeasureText(f->metrics, text);
  const int h = MeasureTextHeight(f->metrics, text, kTextLineStep);
  int x = r.left, y = r.top;
  switch (halign) {
    case 1: x = r.left + 2; break;
    case 2: x = r.right - w - 4; break;
    case 3: x = r.left + (r.right - r.left - w) / 2; break;
    default: break;
  }
  switch (valign) {
    case 1: y = r.top + 2; break;
    case 2: y = r.bottom - h - 4; break;
    case 3: y = r.top + (r.bottom - r.top - h) / 2; break;
    default: break;
  }
  TextOut(font, text, static_cast<float>(x), static_cast<float>(y), colour, effect);
}
