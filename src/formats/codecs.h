#pragma once
// Decoders and encoders behind TBitmapExAJPG. Every decoder checks each size
// against the buffer and caps the picture by what the bytes can hold, so a
// damaged file is a FormatError, never a huge allocation or a stray read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/bitmap.h"

namespace formats_detail {

// Largest side we accept from any file; the engine's textures are far smaller.
inline constexpr int kMaxSide = 16384;

TBitmapExAJPG DecodeTga(const uint8_t* data, size_t size);
TBitmapExAJPG DecodeJpeg(const uint8_t* data, size_t size);
TBitmapExAJPG DecodePng(const uint8_t* data, size_t size);
TBitmapExAJPG DecodeBmp(const uint8_t* data, size_t size);
std::vector<uint8_t> EncodeBmp(const TBitmapExAJPG& image);
// Grey JPEG of one byte per pixel (the AJPG mask).
std::vector<uint8_t> EncodeGreyJpeg(int width, int height, const std::vector<uint8_t>& grey, int quality);

inline uint32_t Bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(r) << 16) |
         (static_cast<uint32_t>(a) << 24);
}
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace formats_detail
