#include "engine/sprite.h"

bool SpriteImage::PatternRect(int pattern, int& sx, int& sy) const {
  if (!loaded || pattern_count <= 0 || pattern_width <= 0) return false;
  // Animations that run one frame past a short sheet wrap round instead of blinking out.
  pattern %= pattern_count;
  if (pattern < 0) pattern += pattern_count;
  const int cols = image_width / pattern_width;
  if (cols <= 0) return false;
  sx = (pattern % cols) * pattern_width;
  sy = (pattern / cols) * pattern_height;
  return true;
}
