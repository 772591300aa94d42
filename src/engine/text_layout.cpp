/*
 * Walks a marked-up string byte by byte with a pen, either placing glyphs or measuring how far the
 * pen gets. LayoutText and MeasureText each step through the markup themselves and share only
 * ReadColourMarkup, so a change to the markup has to be made in both or measured widths stop
 * matching the drawn text. MeasureTextHeight needs no pen and just counts line breaks.
 */
#include "engine/text_layout.h"

#include <algorithm>
#include <cmath>

#include "formats/font_metrics.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads "#$" + 8 hex digits at text[i]; returns the number of characters used (0 if none).
size_t ReadColourMarkup(std::string_view text, size_t i, Colour& out) {
  if (i + 10 > text.size() || text[i] != '#' || text[i + 1] != '$') return 0;
  uint32_t v = 0;
  for (size_t k = 0; k < 8; ++k) {
    const int d = HexDigit(text[i + 2 + k]);
    // One bad digit rejects the whole group, and the callers then treat the '#' as an ordinary
    // glyph.
    if (d < 0) return 0;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  out = v;
  return 10;
}

}  // namespace

std::vector<PlacedGlyph> LayoutText(const FontMetrics& font, std::string_view text, float x, float y, Colour colour,
                                    int line_step, float base_scale) {
  std::vector<PlacedGlyph> out;
  out.reserve(text.size());
  float pen_x = x, pen_y = y, scale = base_scale;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '^' && i + 1 < text.size()) {
      const char m = text[i + 1];
      if (m == '&') {
        pen_x = x;
        pen_y += static_cast<float>(line_step);
        i += 2;
        continue;
      }
      if (m == '$') {
        // Steps add up: from 1.0, two of them give 1.6 until "^%" resets the scale.
        scale += 0.3f;
        i += 2;
        continue;
      }
      if (m == '%') {
        scale = base_scale;
        i += 2;
        continue;
      }
    }
    if (text[i] == '#') {
      Colour c = 0;
      if (const size_t used = ReadColourMarkup(text, i, c); used != 0) {
        colour = c;
        i += used;
        continue;
      }
    }
    // Unsigned first, since a plain char may be negative from 128 up and would index before the
    // table.
    const auto code = static_cast<uint8_t>(text[i]);
    const FontGlyph& g = font.glyphs[code];
    out.push_back({pen_x, pen_y, scale, code, colour});
    pen_x += g.advance * scale;
    ++i;
  }
  return out;
}

int MeasureText(const FontMetrics& font, std::string_view text) {
  // Measures from scale 1.0, so widths fit a LayoutText call with the default base_scale.
  float widest = 0, pen = 0, scale = 1.0f;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '^' && i + 1 < text.size() && (text[i + 1] == '&' || text[i + 1] == '$' || text[i + 1] == '%')) {
      if (text[i + 1] == '&') {
        widest = std::max(widest, pen);
        pen = 0;
      } else {
        scale = text[i + 1] == '$' ? scale + 0.3f : 1.0f;
      }
      i += 2;
      continue;
    }
    Colour c = 0;
    if (text[i] == '#') {
      if (const size_t used = ReadColourMarkup(text, i, c); used != 0) {
        i += used;
        continue;
      }
    }
    pen += font.glyphs[static_cast<uint8_t>(text[i])].advance * scale;
    ++i;
  }
  // The last line has no break after it, so it is compared here.
  return static_cast<int>(std::ceil(std::max(widest, pen)));
}

int MeasureTextHeight(const FontMetrics& font, std::string_view text, int line_step) {
  int lines = 1;
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '^' && text[i + 1] == '&') ++lines;
  // With step 15 and line height 12, three lines give 2 * 15 + 12 = 42.
  return (lines - 1) * line_step + (font.line_height > 0 ? font.line_height : line_step);
}
