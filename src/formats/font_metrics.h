#pragma once
// Glyph metrics of one bitmap font, shared by the font archive, the font tool
// and the engine's text drawing. (font_archive.h adds the atlas picture.)
#include <array>
#include <cstdint>
#include <string>

struct FontGlyph {
  uint16_t x = 0, y = 0, w = 0, h = 0;  // cell in the atlas; w == 0: nothing to draw
  int16_t xoff = 0, yoff = 0;           // from the pen position (top of the line) to the cell
  int16_t advance = 0;                  // pen advance in pixels
};

struct FontMetrics {
  std::string name;  // e.g. "arialblack.font"
  int size_px = 0;
  int line_height = 0;
  int ascent = 0;
  std::array<FontGlyph, 256> glyphs{};  // Latin-1
};
