#pragma once
// Bitmap font archives: fonts.fnt (scrambled with scramble_keys::kFonts) and
// font2.vtdb .. font5.vtdb (plain). Layout in docs/font_archive.md.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/bitmap.h"
#include "formats/font_metrics.h"

struct FontData : FontMetrics {
  // 32-bit: white with alpha = coverage, or pre-coloured for display faces.
  TBitmapExAJPG atlas;
};

inline constexpr uint16_t kFontArchiveVersion = 1;

// Throws FormatError on any damage; never reads outside [data, data + size).
std::vector<FontData> ReadFontArchive(const uint8_t* data, size_t size);
std::vector<uint8_t> WriteFontArchive(const std::vector<FontData>& fonts);
// Case-insensitive lookup by the name stored in the archive; nullptr if absent.
const FontData* FindFont(const std::vector<FontData>& fonts, std::string_view name);
