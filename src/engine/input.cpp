#include "engine/input.h"

void InputReader::SetKey(int scan, bool down) {
  if (scan <= 0 || scan > 255) return;
  if (down && !live_[scan]) went_down_live_[scan] = true;
  live_[scan] = down;
}

void InputReader::ReleaseAll() { live_.fill(false); }

void InputReader::PollInput() {
  for (int i = 0; i < 256; ++i) {
    // A tap shorter than a tick still counts as held for this tick.
    down_[i] = live_[i] || went_down_live_[i];
    pressed_[i] = went_down_live_[i];
    went_down_live_[i] = false;
  }
}

bool InputReader::IsKeyDown(int scan) const { return scan > 0 && scan < 256 && down_[scan]; }
bool InputReader::WasKeyPressed(int scan) const { return scan > 0 && scan < 256 && pressed_[scan]; }
