#pragma once
// The 2D device the game draws through: a fixed 800x600 back buffer, sprite
// sheets cut into patterns, blend effects and bitmap fonts with markup, on
// whatever RenderBackend it is given.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/colour.h"
#include "engine/font.h"
#include "engine/rect.h"
#include "engine/render_backend.h"
#include "engine/sprite.h"
#include "formats/font_metrics.h"

class EngineDevice {
 public:
  explicit EngineDevice(std::unique_ptr<RenderBackend> backend);
  ~EngineDevice();
  EngineDevice(const EngineDevice&) = delete;
  EngineDevice& operator=(const EngineDevice&) = delete;

  // Settings read before Initialize.
  bool windowed = true;
  bool vsync = false;
  int depth = 32;

  bool Initialize();  // false with ErrorText() on failure
  void Finalize();
  bool initialized() const { return initialized_; }
  const std::string& ErrorText() const { return error_; }
  RenderBackend& backend() { return *backend_; }

  // Frame.
  void Clear(Colour colour);
  void BeginScene();
  void EndScene();
  void Present();
  void SetClipRect(const Rect& rect);
  void ResetClipRect();
  void SetBrightnessContrast(int brightness, int contrast);  // 0, 0 is identity
  int brightness() const { return brightness_; }
  int contrast() const { return contrast_; }
  void SetSmoothFiltering(bool on);

  // Images. Non-zero results are error codes; ErrorText() says why.
  void CreateSprite(SpriteImage& image) const { image = SpriteImage{}; }
  // Decoded 0xAARRGGBB pixels to a sprite, cut into patterns.
  int UploadSprite(SpriteImage& image, int width, int height, const uint32_t* argb, int pattern_w, int pattern_h,
                   int texture_w, int texture_h, int format);
  void FreeSprite(SpriteImage& image);

  // Layers (see RenderBackend): `image` becomes an 800x600 picture of one
  // pattern that CaptureLayer fills. False when the backend keeps no layers.
  bool CreateLayer(SpriteImage& image);
  void CaptureLayer(const SpriteImage& image);
  uint64_t LayerCaptures(const SpriteImage& image) const;

  // Touch counting: while a grid is given, draws reach no backend; each marks
  // the cells of `grid` its vertices' bounds cover (a pixel of margin round
  // them), so a caller learns where a group of draws would land.
  struct TouchGrid {
    int origin_x = 0, origin_y = 0;  // top-left of cell (0, 0), back-buffer pixels
    int cell = 48;
    int columns = 0, rows = 0;
    std::vector<uint8_t> marks;  // column by column: marks[c * rows + r]
  };
  void BeginTouchCount(TouchGrid* grid) { touch_ = grid; }
  void EndTouchCount() { touch_ = nullptr; }

  // Draws. x, y are the top-left unless the call says centre.
  void DrawSprite(const SpriteImage& img, float x, float y, int pattern, int effect);
  void DrawSpriteColored(const SpriteImage& img, float x, float y, int pattern, Colour colour, int effect);
  void DrawSpriteScaled(const SpriteImage& img, float x, float y, int pattern, float scale, int effect);
  void DrawSpriteScaledColored(const SpriteImage& img, float x, float y, int pattern, float scale, Colour colour,
                               int effect);
  // Centre, angle in 256 units per turn clockwise, scale.
  void DrawSpriteRotated(const SpriteImage& img, float cx, float cy, int angle, float scale, int pattern, int effect);
  void DrawSpriteRotatedColored(const SpriteImage& img, float cx, float cy, int angle, float scale, int pattern,
                                Colour colour, int effect);
  // Stretched to an arbitrary rectangle (width/height in pixels).
  void DrawSpriteStretched(const SpriteImage& img, float x, float y, float w, float h, int pattern, Colour colour,
                           int effect);
  void FillRect(const Rect& r, Colour colour, int effect);
  // Corner colours: top-left, top-right, bottom-right, bottom-left.
  void FillRectGradient(const Rect& r, Colour c1, Colour c2, Colour c3, Colour c4, int effect);
  void DrawBox(const Rect& r, Colour fill, Colour border, int effect);
  void DrawLine(float x1, float y1, float x2, float y2, Colour c1, Colour c2, int effect);
  void DrawCircle(float cx, float cy, float radius, Colour colour, int effect);
  // Four corners clockwise from the top-left, four colours, and the texture
  // selection in texture pixels (u, v per corner) of the whole picture.
  void DrawTexturedQuad(const SpriteImage& img, const float xs[4], const float ys[4], const float us[4],
                        const float vs[4], const Colour colours[4], int effect);

  // The scenery's form: the selection is a window of `width` x `height` texture
  // pixels (0: the whole pattern) starting at the pattern's origin moved by
  // (src_x, src_y); a window larger than the pattern repeats it, offsets wrap
  // inside it. Corners clockwise from the top-left.
  void DrawTexturedQuad(const SpriteImage& img, const float xs[4], const float ys[4], const Colour colours[4],
                        const TextureSelection& sel, int effect);

  // Fonts by slot.
  std::vector<Font>& fonts() { return fonts_; }
  const Font* GetFont(int slot) const;
  int AddFont(const FontMetrics& metrics, int atlas_w, int atlas_h, const uint32_t* argb);
  void SetFont(int slot, const FontMetrics& metrics, int atlas_w, int atlas_h, const uint32_t* argb);
  void ClearFonts();
  void TextOut(int font, std::string_view text, float x, float y, Colour colour, int effect);
  void TextOutGradient(int font, std::string_view text, float x, float y, Colour top, Colour bottom, int line_step,
                       int effect);
  // With a one-pixel dark rim, so the text reads on any ground (sand, ice, sky).
  void TextOutOutlined(int font, std::string_view text, float x, float y, Colour colour, int effect);
  // At `scale` times the font's size (a big face drawn small stays smooth; markup colours still apply).
  void TextOutScaled(int font, std::string_view text, float x, float y, float scale, Colour colour, int effect);
  // Horizontal 1 left + 2, 2 right - width - 4, 3 centred; vertical 1 top + 2,
  // 2 bottom - height - 4, 3 middle; 0 leaves x or y at the rectangle's edge.
  void TextOutAligned(int font, std::string_view text, const Rect& r, int halign, int valign, Colour colour,
                      int effect);
  int TextWidth(int font, std::string_view text) const;

  // Draw counters of the current frame, for the benchmarks and the console.
  int draw_calls() const { return draw_calls_; }

 private:
  void Submit(int texture, const Vertex* v, int count, int effect, bool textured);
  void DrawText(int font, std::string_view text, float x, float y, Colour top, Colour bottom, int line_step, int effect,
                bool gradient, float scale = 1.0f);

  std::unique_ptr<RenderBackend> backend_;
  std::vector<Font> fonts_;
  std::string error_;
  BlendState blend_{};
  bool initialized_ = false;
  int brightness_ = 0, contrast_ = 0;
  int draw_calls_ = 0;
  TouchGrid* touch_ = nullptr;
};
