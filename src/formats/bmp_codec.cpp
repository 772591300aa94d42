// Windows bitmap files: uncompressed 24- and 32-bit, which is all our tools write.
#include <string>

#include "formats/codecs.h"

namespace formats_detail {
namespace {

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

}  // namespace

TBitmapExAJPG DecodeBmp(const uint8_t* data, size_t size) {
  // Guarantees 54 bytes, which covers the fixed header offsets read below and keeps the
  // subtraction in the header size check from wrapping.
  if (size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M')
    throw FormatError("Not a Windows bitmap file");
  const uint32_t pixel_offset = ReadU32(data + 10);
  const uint32_t header_size = ReadU32(data + 14);
  if (header_size < kInfoHeader || header_size > size - kFileHeader) throw FormatError("Unsupported bitmap header");
  const int32_t width = static_cast<int32_t>(ReadU32(data + 18));
  const int32_t raw_height = static_cast<int32_t>(ReadU32(data + 22));
  const int bit_count = ReadU16(data + 28);
  const uint32_t compression = ReadU32(data + 30);
  if (bit_count != 24 && bit_count != 32) throw FormatError("Unsupported bitmap bit depth");
  // 32-bit files may name their channel masks; we only take the usual layout.
  if (compression == kBiBitfields && bit_count == 32) {
    // The three masks take bytes 54 to 65, just past the 40-byte info header, so 12 more bytes
    // must be there before they are read.
    if (size < kFileHeader + kInfoHeader + 12 || ReadU32(data + 54) != 0x00FF0000u ||
        ReadU32(data + 58) != 0x0000FF00u || ReadU32(data + 62) != 0x000000FFu)
      throw FormatError("Unsupported bitmap channel masks");
  } else if (compression != kBiRgb) {
    throw FormatError("Compressed bitmaps are not supported");
  }
  const bool top_down = raw_height < 0;
  // A negative height marks rows stored top first. It is widened to 64 bits before the sign change
  // because the lowest 32-bit value has no positive counterpart.
  const int64_t height = top_down ? -static_cast<int64_t>(raw_height) : raw_height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) throw FormatError("Invalid bitmap size");
  const size_t bpp = static_cast<size_t>(bit_count) / 8;
  // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and a stride of
  // 16.
  const size_t stride = (static_cast<size_t>(width) * bpp + 3) & ~static_cast<size_t>(3);
  // The offset is tested first so that the subtraction cannot wrap. This also runs before Resize,
  // so a small file claiming a large picture is refused without allocating it.
  if (pixel_offset > size || stride * static_cast<size_t>(height) > size - pixel_offset)
    throw FormatError("Bitmap file is truncated");

  TBitmapExAJPG out;
  out.Resize(width, static_cast<int>(height));
  out.bits = bit_count;
  bool any_alpha = false;
  for (int y = 0; y < out.height; ++y) {
    // In a bottom-up file of 3 rows, picture row 0 comes from stored row 2.
    const int stored_row = top_down ? y : out.height - 1 - y;
    const uint8_t* src = data + pixel_offset + stride * static_cast<size_t>(stored_row);
    for (int x = 0; x < out.width; ++x, src += bpp) {
      const uint8_t a = bpp == 4 ? src[3] : 255;
      // Gathered over the whole picture: a single nonzero alpha byte means the channel is real and
      // is kept as stored.
      any_alpha |= a != 0;
      out.At(x, y) = Bgra(src[0], src[1], src[2], a);
    }
  }
  // Most programs leave the fourth byte 0; such a picture is meant opaque.
  if (bpp == 4 && !any_alpha)
    for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return out;
}

std::vector<uint8_t> EncodeBmp(const TBitmapExAJPG& image) {
  if (image.width <= 0 || image.height <= 0) throw FormatError("Cannot save an empty picture as a bitmap");
  // Only 24 drops the alpha; any other value of bits writes four bytes a pixel.
  const size_t bpp = image.bits == 24 ? 3 : 4;
  const size_t stride = (static_cast<size_t>(image.width) * bpp + 3) & ~static_cast<size_t>(3);
  const size_t pixel_bytes = stride * static_cast<size_t>(image.height);
  std::vector<uint8_t> out;
  out.reserve(kFileHeader + kInfoHeader + pixel_bytes);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, static_cast<uint32_t>(kFileHeader + kInfoHeader + pixel_bytes));
  PutU32(out, 0);
  // Pixels start right after the two headers, at byte 54, since no masks or palette are written.
  PutU32(out, static_cast<uint32_t>(kFileHeader + kInfoHeader));
  PutU32(out, kInfoHeader);
  PutU32(out, static_cast<uint32_t>(image.width));
  PutU32(out, static_cast<uint32_t>(image.height));  // bottom-up, as usual
  PutU16(out, 1);
  PutU16(out, static_cast<uint16_t>(bpp * 8));
  PutU32(out, kBiRgb);
  PutU32(out, static_cast<uint32_t>(pixel_bytes));
  PutU32(out, 2835);  // 72 dpi
  PutU32(out, 2835);
  PutU32(out, 0);
  PutU32(out, 0);
  // Bottom row first, to match the positive height in the header.
  for (int y = image.height - 1; y >= 0; --y) {
    const size_t row_start = out.size();
    for (int x = 0; x < image.width; ++x) {
      const uint32_t p = image.At(x, y);
      // Low byte first gives B, G, R and then A; at three bytes a pixel the loop stops before
      // alpha.
      for (size_t c = 0; c < bpp; ++c) out.push_back(static_cast<uint8_t>(p >> (8 * c)));
    }
    // Pads the row with zeros up to the stride; pixel_bytes in the header already counts this
    // padding.
    out.resize(row_start + stride, 0);
  }
  return out;
}

}  // namespace formats_detail
