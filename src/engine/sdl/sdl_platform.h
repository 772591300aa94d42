#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "engine/platform.h"
#include "engine/sdl/presentation.h"
#include "engine/window_events.h"

struct SDL_Window;
struct _SDL_GameController;

// The game window and the window-system services, on SDL2.
class SdlPlatform final : public Platform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool CreateGameWindow(const std::string& title, std::string& error);
  SDL_Window* window() const { return window_; }
  // Delivers every pending event to `sink`.
  void PumpEvents(WindowEventSink& sink);
  // The display's refresh rate in Hz (60 when unknown), for frame pacing.
  int RefreshRate() const;

  void ShowMessageBox(const std::string& title, const std::string& text, bool error) override;
  std::string GetClipboardText() override;
  void OpenUrl(const std::string& url) override;
  uint64_t TickCountMs() override;
  void SetCursorPos(int x, int y) override;
  void RequestQuit() override { quit_ = true; }
  bool QuitRequested() const override { return quit_; }
  void PlaceWindow(WindowMode mode) override;
  void SetScaleFilter(ScaleFilter filter) override { presentation_.filter = filter; }
  // Shared with the window's backend, which places the picture.
  Presentation* presentation() { return &presentation_; }
  std::string SystemReport() override;

 private:
  SDL_Window* window_ = nullptr;
  bool quit_ = false;
  bool video_ok_ = false;
  bool pads_ok_ = false;
  Presentation presentation_;
  // A window position in picture pixels, through the current scale.
  void ToPicture(int wx, int wy, int& px, int& py) const;
  // Open pads by instance id; SDL only reports the buttons of an open one.
  std::map<int32_t, _SDL_GameController*> pads_;
  void OpenPad(int device_index, WindowEventSink& sink);
  void ClosePad(int32_t id, WindowEventSink& sink);
};
