// The "NO IMAGE" picture that stands in for a missing file.
#include <array>
#include <string_view>

#include "formats/bitmap.h"

namespace {

constexpr uint32_t kOrange = 0xFFFFAE00u;  // red 255, green 174, blue 0
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

struct Glyph {
  char ch;
  std::array<uint8_t, 7> rows;  // five columns, high bit on the left
};

// Just the letters the placeholder needs, 5x7.
constexpr std::array<Glyph, 7> kGlyphs{{
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
}};

constexpr int kCellW = 6;  // glyph plus one column of spacing
constexpr int kCellH = 9;  // glyph plus a row above and below

void PutPixel(TBitmapExAJPG& bmp, int x, int y, uint32_t colour) {
  if (x >= 0 && y >= 0 && x < bmp.width && y < bmp.height) bmp.At(x, y) = colour;
}

// Text in `ink` on a solid `paper` box, like a canvas with an opaque background.
void DrawText(TBitmapExAJPG& bmp, int x, int y, std::string_view text, uint32_t ink, uint32_t paper) {
  const int box_w = static_cast<int>(text.size()) * kCellW + 1;
  for (int dy = 0; dy < kCellH; ++dy)
    for (int dx = 0; dx < box_w; ++dx) PutPixel(bmp, x + dx, y + dy, paper);
  for (size_t i = 0; i < text.size(); ++i) {
    for (const Glyph& g : kGlyphs) {
      if (g.ch != text[i]) continue;
      const int gx = x + 1 + static_cast<int>(i) * kCellW;
      for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
          if (g.rows[row] & (0x10 >> col)) PutPixel(bmp, gx + col, y + 1 + row, ink);
    }
  }
}

}  // namespace

void TBitmapExAJPG::MakePlaceholder() {
  Resize(64, 64, kWhite);
  bits = 32;
  // Diagonal cross-hatch on an 8-pixel grid.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x - y) % 8 == 0 || (x + y) % 8 == 7) At(x, y) = kOrange;
  DrawText(*this, 5, 25, "NO IMAGE", kBlack, kOrange);
  IsPlaceholder = true;
}
