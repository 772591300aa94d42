#pragma once

// Integer rectangle; right and bottom are part of the numbers (a cell at x 0 spans 0..48).
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};
