#pragma once
#include <cstdint>
#include <string>

#include "engine/display_scale.h"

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
  // Window placement: a resizable window (800x600 centred), the desktop, or the display's own mode.
  virtual void PlaceWindow(WindowMode mode) = 0;
  // How the picture fills the window; the pointer maps through the same scale.
  virtual void SetScaleFilter(ScaleFilter filter) = 0;
  virtual std::string SystemReport() = 0;  // CPU and renderer facts for the console
};
