#pragma once
#include <string>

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
