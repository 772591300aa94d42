#pragma once
#include <cstdint>
#include <string>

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
  // Gamepads by the window system's id (a pad plugged in, pulled, pressed, tilted).
  virtual void OnPadAdded(int32_t /*id*/, const std::string& /*name*/) {}
  virtual void OnPadRemoved(int32_t /*id*/) {}
  virtual void OnPadButton(int32_t /*id*/, int /*button*/, bool /*down*/) {}
  virtual void OnPadAxis(int32_t /*id*/, int /*axis*/, int /*value*/) {}
};
