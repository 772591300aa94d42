#pragma once
#include <array>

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
