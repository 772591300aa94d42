/*
 * Converts between a byte buffer and a list of bitmap fonts. Reading pulls fields in file order
 * through one Reader, whose position is the only state carried from font to font, so any skipped
 * or reordered field shifts everything after it. Writing emits the same sequence: a header with
 * version and count, then for each font its name, metrics, 256 glyph records and a zlib-packed
 * atlas. Both directions apply the same atlas and glyph limits. A layout change must therefore be
 * made in ReadFont and WriteFontArchive together.
 */
#include "formats/font_archive.h"

#include <algorithm>
#include <cctype>
#include <string>

#include <zlib.h>

#include "formats/codecs.h"

using namespace formats_detail;

namespace {

constexpr uint8_t kMagic[4] = {'F', 'D', 'F', 'A'};
constexpr uint8_t kAtlasCoverage = 0;  // one byte per pixel, colour white
constexpr uint8_t kAtlasBgra = 1;      // four bytes per pixel, B G R A
constexpr int kMaxAtlasSide = 4096;
constexpr size_t kGlyphBytes = 14;
// zlib never packs more than about 1032 bytes into one.
constexpr uint64_t kMaxInflateRatio = 1032;

// Bounds-checked little-endian reader over the archive.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* Take(size_t n) {
    // `pos_` never exceeds `size_`, so the subtraction cannot wrap, whereas `pos_ + n` could with
    // a huge `n`.
    if (n > size_ - pos_) throw FormatError("Font archive is truncated");
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return ReadU16(Take(2)); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() { return ReadU32(Take(4)); }
  size_t Left() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Stores the two's complement bits, which I16 turns back: -3 is written as 0xFFFD.
void PutI16(std::vector<uint8_t>& out, int v) { PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v))); }

// True when every pixel is white apart from its alpha, so that storing alpha alone loses nothing.
// An atlas without pixels counts as coverage too.
bool IsCoverageAtlas(const TBitmapExAJPG& atlas) {
  return std::all_of(atlas.pixels.begin(), atlas.pixels.end(),
                     [](uint32_t p) { return (p & 0x00FFFFFFu) == 0x00FFFFFFu; });
}

FontData ReadFont(Reader& in) {
  FontData font;
  const uint8_t name_length = in.U8();
  if (name_length == 0) throw FormatError("Font archive has a font without a name");
  const uint8_t* name = in.Take(name_length);
  font.name.assign(name, name + name_length);
  font.size_px = in.U16();
  font.line_height = in.U16();
  font.ascent = in.I16();
  const int atlas_w = in.U16();
  const int atlas_h = in.U16();
  if (atlas_w > kMaxAtlasSide || atlas_h > kMaxAtlasSide)
    throw FormatError("Font atlas of \"" + font.name + "\" is too large");
  for (FontGlyph& g : font.glyphs) {
    g.x = in.U16();
    g.y = in.U16();
    g.w = in.U16();
    g.h = in.U16();
    g.xoff = in.I16();
    g.yoff = in.I16();
    g.advance = in.I16();
    // The 16-bit fields are added as int, so 65535 + 1 gives 65536 and not 0. A glyph of zero
    // width draws nothing, and its position is not checked.
    if (g.w != 0 && (g.x + g.w > atlas_w || g.y + g.h > atlas_h))
      throw FormatError("Glyph outside the atlas in font \"" + font.name + "\"");
  }
  const uint8_t kind = in.U8();
  if (kind != kAtlasCoverage && kind != kAtlasBgra)
    throw FormatError("Unknown atlas kind in font \"" + font.name + "\"");
  const uint32_t packed_size = in.U32();
  const uint8_t* packed = in.Take(packed_size);
  const size_t bpp = kind == kAtlasCoverage ? 1 : 4;
  const size_t raw_size = static_cast<size_t>(atlas_w) * atlas_h * bpp;
  // Tested before the buffer is allocated, so a tiny archive cannot demand a huge one. 100 packed
  // bytes allow at most 100 * 1032 + 64 = 103264 raw bytes, which rules out a 1024 x 1024 coverage
  // atlas. The ratio constant is 64-bit, so the product does not overflow.
  if (raw_size > packed_size * kMaxInflateRatio + 64)
    throw FormatError("Font atlas of \"" + font.name + "\" is damaged");
  std::vector<uint8_t> raw(raw_size);
  uLongf out_size = static_cast<uLongf>(raw_size);
  // uncompress wants a non-null destination even for an empty atlas.
  uint8_t dummy = 0;
  // zlib sets `out_size` to what it really produced; a stream that ends early but cleanly is
  // caught only by comparing it with the expected size.
  if (uncompress(raw_size ? raw.data() : &dummy, &out_size, packed, packed_size) != Z_OK || out_size != raw_size)
    throw FormatError("Font atlas of \"" + font.name + "\" is damaged");
  font.atlas.Resize(atlas_w, atlas_h);
  font.atlas.bits = 32;
  // A coverage byte becomes the alpha of a white pixel, 0x80 giving 0x80FFFFFF; the other kind is
  // taken as four bytes per pixel.
  for (size_t i = 0; i < font.atlas.pixels.size(); ++i)
    font.atlas.pixels[i] = bpp == 1 ? (static_cast<uint32_t>(raw[i]) << 24) | 0x00FFFFFFu : ReadU32(&raw[i * 4]);
  return font;
}

}  // namespace

std::vector<FontData> ReadFontArchive(const uint8_t* data, size_t size) {
  Reader in(data, size);
  // Input shorter than four bytes fails inside Take as truncated, before the comparison.
  if (!std::equal(kMagic, kMagic + 4, in.Take(4))) throw FormatError("Not a font archive");
  const uint16_t version = in.U16();
  if (version != kFontArchiveVersion)
    throw FormatError("Font archive version " + std::to_string(version) + " is not supported");
  const uint16_t count = in.U16();
  std::vector<FontData> fonts;
  for (uint16_t i = 0; i < count; ++i) fonts.push_back(ReadFont(in));
  // Leftover bytes mean that the count and the contents disagree, so the whole archive is refused.
  if (in.Left() != 0) throw FormatError("Font archive has trailing bytes");
  return fonts;
}

std::vector<uint8_t> WriteFontArchive(const std::vector<FontData>& fonts) {
  if (fonts.size() > 0xFFFF) throw FormatError("Too many fonts for one archive");
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutU16(out, kFontArchiveVersion);
  PutU16(out, static_cast<uint16_t>(fonts.size()));
  for (const FontData& font : fonts) {
    // The length is stored in one byte, and ReadFont refuses a length of 0.
    if (font.name.empty() || font.name.size() > 255) throw FormatError("Font name must be 1 to 255 characters");
    const TBitmapExAJPG& atlas = font.atlas;
    if (atlas.width > kMaxAtlasSide || atlas.height > kMaxAtlasSide)
      throw FormatError("Font atlas of \"" + font.name + "\" is too large");
    out.push_back(static_cast<uint8_t>(font.name.size()));
    out.insert(out.end(), font.name.begin(), font.name.end());
    PutU16(out, static_cast<uint16_t>(font.size_px));
    PutU16(out, static_cast<uint16_t>(font.line_height));
    PutI16(out, font.ascent);
    PutU16(out, static_cast<uint16_t>(atlas.width));
    PutU16(out, static_cast<uint16_t>(atlas.height));
    for (const FontGlyph& g : font.glyphs) {
      if (g.w != 0 && (g.x + g.w > atlas.width || g.y + g.h > atlas.height))
        throw FormatError("Glyph outside the atlas in font \"" + font.name + "\"");
      for (uint16_t v : {g.x, g.y, g.w, g.h}) PutU16(out, v);
      for (int16_t v : {g.xoff, g.yoff, g.advance}) PutI16(out, v);
    }
    // Decided from the pixels alone, so one pixel with a non-white colour, even a fully
    // transparent one, makes the whole atlas four bytes per pixel.
    const bool coverage = IsCoverageAtlas(atlas);
    out.push_back(coverage ? kAtlasCoverage : kAtlasBgra);
    std::vector<uint8_t> raw;
    raw.reserve(atlas.pixels.size() * (coverage ? 1 : 4));
    for (uint32_t p : atlas.pixels) {
      if (coverage)
        raw.push_back(static_cast<uint8_t>(p >> 24));
      else
        PutU32(raw, p);
    }
    // compressBound gives the worst-case size, so compress2 has room even for data that does not
    // shrink. It then lowers `packed_size` to the real length, and only that many bytes are
    // appended.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
      throw FormatError("Cannot compress the atlas of \"" + font.name + "\"");
    PutU32(out, static_cast<uint32_t>(packed_size));
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed_size));
  }
  return out;
}

// With duplicate names the first font wins. The result points into `fonts`, so it is valid only
// while that vector lives and is not reallocated.
const FontData* FindFont(const std::vector<FontData>& fonts, std::string_view name) {
  auto same = [name](const FontData& f) {
    return f.name.size() == name.size() && std::equal(f.name.begin(), f.name.end(), name.begin(), [](char a, char b) {
             // tolower is undefined for negative values, which a plain char above 127 may be;
             // hence the casts.
             return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
  };
  const auto it = std::find_if(fonts.begin(), fonts.end(), same);
  return it == fonts.end() ? nullptr : &*it;
}
