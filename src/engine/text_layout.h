#pragma once
// Where the glyphs of a marked-up text go, without drawing them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/colour.h"
#include "formats/font_metrics.h"

constexpr int kTextLineStep = 15;

// One glyph placed by the text layout.
struct PlacedGlyph {
  float x, y, scale;
  uint8_t code;
  Colour colour;
};

// Lays out text with the markup "^&" (new line), "^$" (scale + 0.3), "^%"
// (normal scale) and "#$" + eight hex digits (colour, 0xAABBGGRR).
std::vector<PlacedGlyph> LayoutText(const FontMetrics& font, std::string_view text, float x, float y, Colour colour,
                                    int line_step, float base_scale = 1.0f);
// Width in pixels of the widest line, markup excluded.
int MeasureText(const FontMetrics& font, std::string_view text);
int MeasureTextHeight(const FontMetrics& font, std::string_view text, int line_step);
