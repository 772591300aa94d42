#pragma once
// The 2D engine layer: a fixed 800x600 back buffer, sprite sheets cut into
// patterns, blend effects, bitmap fonts with markup, keyboard polling with
// DirectInput-style scan codes, and the fixed-rate frame timer.
// Game code sees only this header; SDL stays behind RenderBackend.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/font_metrics.h"

// 32 bits, from the top byte down: alpha, blue, green, red (0xff0000ff is opaque red).
using Colour = uint32_t;

constexpr Colour MakeColour(int r, int g, int b, int a = 255) {
  return (static_cast<uint32_t>(a & 255) << 24) | (static_cast<uint32_t>(b & 255) << 16) |
         (static_cast<uint32_t>(g & 255) << 8) | static_cast<uint32_t>(r & 255);
}
constexpr int ColourAlpha(Colour c) { return static_cast<int>(c >> 24); }
constexpr Colour WithAlpha(Colour c, int a) {
  return (c & 0x00ffffffu) | (static_cast<uint32_t>(a < 0 ? 0 : (a > 255 ? 255 : a)) << 24);
}

// Integer rectangle; right and bottom are part of the numbers (a cell at x 0 spans 0..48).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kTextLineStep = 15;

#include "engine/blend_mode.h"

struct BlendState {
  BlendMode mode = BlendMode::Alpha;
  bool tint = false;
  friend bool operator==(const BlendState&, const BlendState&) = default;
};

// Resolves an effect code against the last state: bits 64 and 128 are ignored,
// +1 tints, unknown codes keep the previous mode.
BlendState ResolveBlendEffect(int effect, BlendState last);

struct Vertex {
  float x = 0, y = 0;  // back-buffer pixels
  float u = 0, v = 0;  // texture pixels
  Colour colour = 0xffffffff;
};

// What a device must do; everything else is built on these in EngineDevice.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual bool Initialize(bool vsync, std::string& error) = 0;
  virtual void Finalize() = 0;
  // Pixels are 32-bit 0xAARRGGBB (bytes B, G, R, A), rows top first. 0 means failure.
  virtual int CreateTexture(int width, int height, const uint32_t* argb) = 0;
  virtual void DestroyTexture(int texture) = 0;
  virtual void Clear(Colour colour) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;
  virtual void SetClip(const Rect* rect) = 0;  // nullptr: whole buffer
  virtual void SetSmooth(bool smooth) = 0;
  // Triangles in `vertices` (a multiple of 3). texture 0 draws untextured.
  virtual void DrawTriangles(int texture, const Vertex* vertices, int count, BlendState blend) = 0;
  // The last presented (or current) back buffer as 0xAARRGGBB, 800x600; false if unsupported.
  virtual bool ReadPixels(std::vector<uint32_t>& argb) = 0;
  virtual std::string Describe() const = 0;  // renderer name and limits, for the console
  virtual int MaxTextureSize() const = 0;
};

// The null device: no window, draws do nothing, loads succeed with empty
// images. Tests derive from it to watch what is drawn.
class NullBackend : public RenderBackend {
 public:
  bool Initialize(bool, std::string&) override { return true; }
  void Finalize() override {}
  int CreateTexture(int, int, const uint32_t*) override { return ++next_texture_; }
  void DestroyTexture(int) override {}
  void Clear(Colour) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void Present() override {}
  void SetClip(const Rect*) override {}
  void SetSmooth(bool) override {}
  void DrawTriangles(int, const Vertex*, int, BlendState) override {}
  bool ReadPixels(std::vector<uint32_t>&) override { return false; }
  std::string Describe() const override { return "null device"; }
  int MaxTextureSize() const override { return 16384; }

 private:
  int next_texture_ = 0;
};
std::unique_ptr<RenderBackend> MakeNullBackend();

// A picture cut into equal patterns, numbered from 0 in reading order.
struct SpriteImage {
  std::string name;
  int pattern_width = 0, pattern_height = 0;
  int texture_width = 0, texture_height = 0;
  int visible_width = 0, visible_height = 0;
  int format = 5;
  int image_width = 0, image_height = 0;  // size of the decoded picture
  int pattern_count = 0;
  int texture = 0;  // backend handle; 0 while empty
  bool loaded = false;
  // Source rectangle of a pattern inside the picture (numbers past the end wrap
  // round); false while empty.
  bool PatternRect(int pattern, int& sx, int& sy) const;
};

struct TextureSelection {
  int pattern = 0;
  int src_x = 0, src_y = 0;
  int width = 0, height = 0;
  bool flip = false;    // top to bottom
  bool mirror = false;  // left to right
};

// A font slot: metrics and glyph atlas uploaded to the device.
struct Font {
  FontMetrics metrics;
  int texture = 0;
  int atlas_width = 0, atlas_height = 0;
  bool present = false;
};

// One glyph placed by the text layout.
struct PlacedGlyph {
  float x, y, scale;
  uint8_t code;
  Colour colour;
};

// Lays out text with the markup "^&" (new line), "^$" (scale + 0.3), "^%"
// (normal scale) and "#$" + eight hex digits (colour, 0xAABBGGRR).
std::vector<PlacedGlyph> LayoutText(const FontMetrics& font, std::string_view text, float x, float y,
                                    Colour colour, int line_step);
// Width in pixels of the widest line, markup excluded.
int MeasureText(const FontMetrics& font, std::string_view text);
int MeasureTextHeight(const FontMetrics& font, std::string_view text, int line_step);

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
  int UploadSprite(SpriteImage& image, int width, int height, const uint32_t* argb, int pattern_w,
                   int pattern_h, int texture_w, int texture_h, int format);
  void FreeSprite(SpriteImage& image);

  // Draws. x, y are the top-left unless the call says centre.
  void DrawSprite(const SpriteImage& img, float x, float y, int pattern, int effect);
  void DrawSpriteColored(const SpriteImage& img, float x, float y, int pattern, Colour colour, int effect);
  void DrawSpriteScaled(const SpriteImage& img, float x, float y, int pattern, float scale, int effect);
  void DrawSpriteScaledColored(const SpriteImage& img, float x, float y, int pattern, float scale,
                               Colour colour, int effect);
  // Centre, angle in 256 units per turn clockwise, scale.
  void DrawSpriteRotated(const SpriteImage& img, float cx, float cy, int angle, float scale, int pattern,
                         int effect);
  void DrawSpriteRotatedColored(const SpriteImage& img, float cx, float cy, int angle, float scale,
                                int pattern, Colour colour, int effect);
  // Stretched to an arbitrary rectangle (width/height in pixels).
  void DrawSpriteStretched(const SpriteImage& img, float x, float y, float w, float h, int pattern,
                           Colour colour, int effect);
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
  void TextOutGradient(int font, std::string_view text, float x, float y, Colour top, Colour bottom,
                       int line_step, int effect);
  // Horizontal 1 left + 2, 2 right - width - 4, 3 centred; vertical 1 top + 2,
  // 2 bottom - height - 4, 3 middle; 0 leaves x or y at the rectangle's edge.
  void TextOutAligned(int font, std::string_view text, const Rect& r, int halign, int valign, Colour colour,
                      int effect);
  int TextWidth(int font, std::string_view text) const;

  // Draw counters of the current frame, for the benchmarks and the console.
  int draw_calls() const { return draw_calls_; }

 private:
  void Submit(int texture, const Vertex* v, int count, int effect, bool textured);
  void DrawText(int font, std::string_view text, float x, float y, Colour top, Colour bottom, int line_step,
                int effect, bool gradient);

  std::unique_ptr<RenderBackend> backend_;
  std::vector<Font> fonts_;
  std::string error_;
  BlendState blend_{};
  bool initialized_ = false;
  int brightness_ = 0, contrast_ = 0;
  int draw_calls_ = 0;
};

// Keyboard with DirectInput scan codes (1 Escape, 57 Space, 200 Up, 203 Left, 205 Right, 208 Down, 197 Pause).
class InputReader {
 public:
  // Fed by the window layer or a script.
  void SetKey(int scan, bool down);
  void ReleaseAll();
  // Once per logic tick.
  void PollInput();
  bool IsKeyDown(int scan) const;
  bool WasKeyPressed(int scan) const;  // went down since the previous poll

 private:
  std::array<bool, 256> live_{};
  std::array<bool, 256> down_{};
  std::array<bool, 256> went_down_live_{};
  std::array<bool, 256> pressed_{};
};

// Human name of a scan code ("Left", "Space", "A"); empty for codes without a name.
std::string KeyName(int scan);

// The fixed-rate timer: per idle pass the backlog grows by 80 / frame rate,
// is capped at 8 and reset to 1 after a frame of over two seconds; one render,
// then floor(backlog) ticks.
class FrameTimer {
 public:
  static constexpr int kSpeed = 80;
  static constexpr double kMaxBacklog = 8.0;
  bool processing = false;
  bool rendering = false;

  // Returns the ticks to run for a pass at `now_us` (microseconds, monotonic).
  int Advance(int64_t now_us);
  void Reset(int64_t now_us);
  double frame_rate() const { return frame_rate_; }
  double backlog() const { return backlog_; }

 private:
  int64_t last_us_ = -1;
  int64_t rate_window_start_us_ = -1;
  int rate_frames_ = 0;
  double frame_rate_ = 80.0;
  double backlog_ = 0.0;
};

// Window events, delivered between ticks on the game thread.
class WindowEventSink {
 public:
  virtual ~WindowEventSink() = default;
  virtual void OnKeyDown(int scan, bool shift, bool ctrl) = 0;
  virtual void OnKeyUp(int scan) = 0;
  // One typed character (Latin-1), including 8 Backspace, 9 Tab, 13 Enter and 27 Escape.
  virtual void OnKeyPress(char c) = 0;
  virtual void OnMouseMove(int x, int y) = 0;
  virtual void OnMouseDown(int button) = 0;  // 0 left, 1 right, 2 middle
  virtual void OnMouseUp(int button) = 0;
  virtual void OnWheel(bool up) = 0;
  virtual void OnDoubleClick() = 0;
  virtual void OnActivate(bool active) = 0;
  virtual void OnCloseRequest() = 0;
};

// Services of the window system the game asks for.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual void ShowMessageBox(const std::string& title, const std::string& text, bool error) = 0;
  virtual std::string GetClipboardText() = 0;
  virtual void OpenUrl(const std::string& url) = 0;
  virtual uint64_t TickCountMs() = 0;  // milliseconds since some fixed start
  virtual void SetCursorPos(int x, int y) = 0;
  virtual void RequestQuit() = 0;
  virtual bool QuitRequested() const = 0;
  // Window placement: windowed 800x600 centred, or a borderless desktop-sized window.
  virtual void PlaceWindow(bool fullscreen) = 0;
  virtual std::string SystemReport() = 0;  // CPU and renderer facts for the console
};

// A platform for tests and the headless runner: message boxes go to a list.
class NullPlatform : public Platform {
 public:
  std::vector<std::string> messages;
  std::string clipboard;
  std::vector<std::string> opened_urls;
  uint64_t now_ms = 0;
  bool quit = false;
  void ShowMessageBox(const std::string& title, const std::string& text, bool error) override;
  std::string GetClipboardText() override { return clipboard; }
  void OpenUrl(const std::string& url) override { opened_urls.push_back(url); }
  uint64_t TickCountMs() override { return now_ms; }
  void SetCursorPos(int, int) override {}
  void RequestQuit() override { quit = true; }
  bool QuitRequested() const override { return quit; }
  void PlaceWindow(bool) override {}
  std::string SystemReport() override { return "null platform"; }
};
