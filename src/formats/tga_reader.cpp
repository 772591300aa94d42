// TBitmapExAJPG: loading and saving by extension, and the TGA reader and writer.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "formats/bitmap.h"
#include "formats/codecs.h"
#include "formats/file_io.h"

using namespace formats_detail;

namespace {

constexpr size_t kTgaHeader = 18;

// Lower-case extension without the dot; a hint with no dot at all is taken
// as the extension itself ("tga" as well as "picture.tga").
std::string ExtensionOf(const std::string& name) {
  // The dot counts only after the last separator: "maps.v1/readme" has its dot at 4 and its slash
  // at 7, so the extension stays empty.
  const size_t dot = name.find_last_of('.');
  const size_t sep = name.find_last_of("/\\");
  std::string ext;
  if (dot == std::string::npos)
    ext = name;
  else if (sep == std::string::npos || dot > sep)
    ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Pixels are stored blue, green, red and then alpha in 32-bit files. A 24-bit pixel has no fourth
// byte to read, so it becomes opaque.
uint32_t ReadPixel(const uint8_t* p, size_t bpp) { return Bgra(p[0], p[1], p[2], bpp == 4 ? p[3] : 255); }

}  // namespace

namespace formats_detail {

TBitmapExAJPG DecodeTga(const uint8_t* data, size_t size) {
  if (size < kTgaHeader) throw FormatError("TGA file is truncated");
  const uint8_t id_length = data[0];
  const uint8_t colour_map_type = data[1];
  const uint8_t image_type = data[2];
  const uint8_t bits = data[16];
  const uint8_t descriptor = data[17];
  // Type 2 is raw true colour and type 10 is the same with run-length packets; both are handled
  // below.
  if (image_type != 2 && image_type != 10) throw FormatError("TGA graphics is not in True-Color");
  if (colour_map_type != 0) throw FormatError("Color-mapped TGA is not supported");
  if (bits != 32 && bits != 24) throw FormatError("Invalid TGA Bit-depth!");
  if (descriptor & 16) throw FormatError("Mirrored TGA is not supported!");
  // A clear bit 5 in the descriptor means that the bottom row comes first in the file.
  const bool bottom_up = (descriptor & 32) == 0;
  const int width = ReadU16(data + 12);
  const int height = ReadU16(data + 14);
  const size_t bpp = bits / 8;

  // The optional ID text sits between header and pixels. Colour maps were refused above, so
  // nothing else has to be skipped.
  size_t pos = kTgaHeader + id_length;
  if (pos > size) throw FormatError("TGA file is truncated");
  const size_t total = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Refuse before allocating: raw pixels must all be there, and a run-length
  // packet of 1 + bpp bytes gives at most 128 pixels.
  const size_t remaining = size - pos;
  // Dividing the remaining bytes avoids multiplying a size from the header. With 50 bytes left,
  // 32-bit packets take 5 each, so at most 50 / 5 * 128 = 1280 pixels are accepted.
  if (image_type == 2 ? total > remaining / bpp : total > remaining / (1 + bpp) * 128)
    throw FormatError("TGA file is truncated");

  std::vector<uint32_t> stored(total);
  if (image_type == 2) {
    for (size_t i = 0; i < total; ++i, pos += bpp) stored[i] = ReadPixel(data + pos, bpp);
  } else {
    size_t filled = 0;
    while (filled < total) {
      if (pos >= size) throw FormatError("TGA file is truncated");
      // The low seven bits hold the count less one and the top bit marks a run: 0x83 repeats one
      // pixel 4 times, while 0x03 is followed by 4 separate pixels.
      const uint8_t packet = data[pos++];
      // A packet that runs past the picture is cut at its end.
      const size_t count = std::min<size_t>((packet & 127u) + 1, total - filled);
      if (packet & 128u) {
        if (size - pos < bpp) throw FormatError("TGA file is truncated");
        std::fill_n(stored.begin() + static_cast<std::ptrdiff_t>(filled), count, ReadPixel(data + pos, bpp));
        pos += bpp;
      } else {
        // Checked for the whole packet at once, so the copy loop needs no test of its own.
        if ((size - pos) / bpp < count) throw FormatError("TGA file is truncated");
        for (size_t i = 0; i < count; ++i, pos += bpp) stored[filled + i] = ReadPixel(data + pos, bpp);
      }
      filled += count;
    }
  }

  TBitmapExAJPG out;
  out.Resize(width, height);
  out.bits = bits;
  for (int y = 0; y < height; ++y) {
    // Rows come out top first: in a bottom-up picture 3 rows high, row 0 is taken from stored row
    // 2.
    const int stored_row = bottom_up ? height - 1 - y : y;
    std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>(stored_row) * width, width,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
  }
  return out;
}

}  // namespace formats_detail

std::vector<uint8_t> EncodeTga(const TBitmapExAJPG& image) {
  // Both checks come before any output: the loop below knows only 3 or 4 bytes per pixel, and the
  // header has 16 bits for each side.
  if (image.bits != 24 && image.bits != 32) throw FormatError("Invalid pixel format!");
  if (image.width > 0xFFFF || image.height > 0xFFFF) throw FormatError("Picture too large for a TGA file");
  const size_t bpp = image.bits == 24 ? 3 : 4;
  std::vector<uint8_t> out(kTgaHeader, 0);
  out.reserve(kTgaHeader + image.pixels.size() * bpp);
  out[2] = 2;
  // Sizes are written low byte first: a width of 800 is 0x0320, stored as 20 03.
  out[12] = static_cast<uint8_t>(image.width);
  out[13] = static_cast<uint8_t>(image.width >> 8);
  out[14] = static_cast<uint8_t>(image.height);
  out[15] = static_cast<uint8_t>(image.height >> 8);
  out[16] = static_cast<uint8_t>(bpp * 8);
  out[17] = 32;  // top row first
  for (uint32_t p : image.pixels)
    for (size_t c = 0; c < bpp; ++c) out.push_back(static_cast<uint8_t>(p >> (8 * c)));
  return out;
}

void TBitmapExAJPG::Resize(int w, int h, uint32_t fill) {
  // Refused before any member changes, as a negative side would turn into a huge size_t. The old
  // pixels are not kept: every one becomes the fill value.
  if (w < 0 || h < 0) throw FormatError("Invalid picture size");
  width = w;
  height = h;
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
}

void TBitmapExAJPG::LoadFromFile(const std::string& file_name) {
  IsPlaceholder = false;
  std::error_code ec;
  // A missing file is no error here but gives a placeholder. The error_code overload keeps the
  // test itself from throwing; a file that exists but does not decode still throws.
  if (!std::filesystem::is_regular_file(file_name, ec)) {
    MakePlaceholder();
    return;
  }
  const std::vector<uint8_t> bytes = ReadFileBytes(file_name);
  LoadFromMemory(bytes.data(), bytes.size(), file_name);
}

void TBitmapExAJPG::LoadFromMemory(const uint8_t* data, size_t size, const std::string& ext_hint) {
  // The extension alone picks the decoder, the content is not probed. Anything not listed, an
  // empty extension included, goes to the BMP decoder.
  const std::string ext = ExtensionOf(ext_hint);
  TBitmapExAJPG decoded;
  if (ext == "tga")
    decoded = DecodeTga(data, size);
  else if (ext == "jpg" || ext == "jpeg" || ext == "dat")
    decoded = DecodeJpeg(data, size);
  else if (ext == "png")
    decoded = DecodePng(data, size);
  else
    decoded = DecodeBmp(data, size);
  // Only a complete decode replaces the picture.
  *this = std::move(decoded);
  IsPlaceholder = false;
}

void TBitmapExAJPG::SaveToFile(const std::string& file_name) const {
  const std::string ext = ExtensionOf(file_name);
  // The picture is encoded completely in memory first, so an encoder that throws leaves an
  // existing file untouched.
  std::vector<uint8_t> bytes;
  if (ext == "jpg" || ext == "jpeg")
    bytes = EncodeJpeg(*this);
  else if (ext == "tga")
    bytes = EncodeTga(*this);
  else if (ext == "png")
    bytes = EncodePng(*this);
  else
    bytes = EncodeBmp(*this);
  WriteFileAtomic(file_name, bytes);
}
