// PNG through libpng's simplified API, which keeps its own setjmp inside and
// reports failure as a return value with a message.
#include <string>

#include <png.h>

#include "formats/codecs.h"

namespace formats_detail {

// Owns the libpng image for one read or write. The version must be set before libpng is called,
// and the destructor frees what libpng holds when a FormatError leaves the function too. Copying
// is off because two copies would free the same internal state.
struct PngImage {
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

TBitmapExAJPG DecodePng(const uint8_t* data, size_t size) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.image, data, size))
    throw FormatError(std::string("PNG error: ") + png.image.message);
  const uint32_t width = png.image.width;
  const uint32_t height = png.image.height;
  // Deflate packs at most about 1032 bytes into one, and a pixel takes at
  // least a bit; a header claiming more than that is damage.
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  // Tested before Resize allocates: a 100-byte stream may claim at most 100 * 8 * 1032 = 825600
  // pixels.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      pixels > static_cast<uint64_t>(size) * 8 * 1032)
    throw FormatError("PNG picture size does not fit its stream");
  // Read the alpha flag now, since the next line overwrites the file's own format with the one
  // wanted for output.
  const bool has_alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Set between begin and finish, this makes libpng convert palette, grey or 16-bit files to four
  // bytes per pixel.
  png.image.format = PNG_FORMAT_BGRA;
  TBitmapExAJPG out;
  out.Resize(static_cast<int>(width), static_cast<int>(height));
  if (!png_image_finish_read(&png.image, nullptr, out.pixels.data(), static_cast<png_int_32>(width * 4), nullptr))
    throw FormatError(std::string("PNG error: ") + png.image.message);
  out.bits = has_alpha ? 32 : 24;
  return out;
}

}  // namespace formats_detail

std::vector<uint8_t> EncodePng(const TBitmapExAJPG& image) {
  if (image.width <= 0 || image.height <= 0) throw FormatError("Cannot encode an empty picture as PNG");
  formats_detail::PngImage png;
  png.image.width = static_cast<png_uint_32>(image.width);
  png.image.height = static_cast<png_uint_32>(image.height);
  const void* rows = image.pixels.data();
  std::vector<uint8_t> bgr;
  png_int_32 stride = image.width * 4;
  if (image.bits == 24) {
    png.image.format = PNG_FORMAT_BGR;
    // The fourth byte of each pixel is dropped: 0xFF102030 becomes 30 20 10, blue first.
    bgr.reserve(image.pixels.size() * 3);
    for (uint32_t p : image.pixels) {
      bgr.push_back(static_cast<uint8_t>(p));
      bgr.push_back(static_cast<uint8_t>(p >> 8));
      bgr.push_back(static_cast<uint8_t>(p >> 16));
    }
    rows = bgr.data();
    stride = image.width * 3;
  } else {
    png.image.format = PNG_FORMAT_BGRA;
  }
  // With a null buffer the first call only works out the size; the second fills a buffer of that
  // length.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, rows, stride, nullptr))
    throw FormatError(std::string("PNG error: ") + png.image.message);
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&png.image, out.data(), &size, 0, rows, stride, nullptr))
    throw FormatError(std::string("PNG error: ") + png.image.message);
  out.resize(size);
  return out;
}
