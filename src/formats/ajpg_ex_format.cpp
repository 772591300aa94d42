// The AJPG container: a 55-byte header, a colour JPEG and a grey mask JPEG
// whose level becomes the alpha channel; the whole file is scrambled.
#include <cstring>
#include <string>

#include "formats/bitmap.h"
#include "formats/codecs.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"

using namespace formats_detail;

namespace {

constexpr size_t kHeaderSize = 55;
// The signature field is wider than the eight bytes compared; two 8-byte sizes follow it, and 39 +
// 16 gives the 55-byte header.
constexpr size_t kSignatureSize = 39;
constexpr uint8_t kSignature[8] = {7, 'A', 'J', 'P', 'G', '_', 'E', 'X'};

// Little-endian: starts at the top byte and shifts down to p[0], the reverse of PutI64.
int64_t ReadI64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

void PutI64(std::vector<uint8_t>& out, int64_t value) {
  const auto v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// Takes the bytes by value because they are unscrambled in place. Nothing can be read before that
// step, so a wrong key normally shows up as a bad header.
void LoadAjpgFromMemory(std::vector<uint8_t> bytes, uint16_t key, TBitmapExAJPG& target,
                        const std::string& name_for_errors) {
  UnscrambleBytes(bytes, key);
  const size_t size = bytes.size();
  if (size < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
    throw FormatError("Bad AJPG_EX header in file " + Quoted(name_for_errors));
  if (size < kHeaderSize) throw FormatError("AJPG file " + Quoted(name_for_errors) + " is truncated");
  const int64_t colour_size = ReadI64(bytes.data() + kSignatureSize);
  const int64_t alpha_size = ReadI64(bytes.data() + kSignatureSize + 8);
  // Negative sizes must go first, as the casts below would turn them into huge unsigned values.
  if (colour_size < 0 || alpha_size < 0)
    throw FormatError("Bad AJPG_EX stream sizes in file " + Quoted(name_for_errors));
  const size_t body = size - kHeaderSize;
  // Subtracting instead of adding the two sizes avoids overflow. With a body of 100 bytes and a
  // colour stream of 60, the mask may take at most 40; bytes left over are accepted.
  if (static_cast<uint64_t>(colour_size) > body ||
      static_cast<uint64_t>(alpha_size) > body - static_cast<size_t>(colour_size))
    throw FormatError("AJPG file " + Quoted(name_for_errors) + " is truncated");

  const uint8_t* colour_stream = bytes.data() + kHeaderSize;
  const uint8_t* mask_stream = colour_stream + colour_size;
  const TBitmapExAJPG mask = DecodeJpeg(mask_stream, static_cast<size_t>(alpha_size));
  TBitmapExAJPG picture = DecodeJpeg(colour_stream, static_cast<size_t>(colour_size));
  // Our writer always makes the two the same size; anything else is damage,
  // and guessing the missing alpha would only hide it.
  if (mask.width != picture.width || mask.height != picture.height)
    throw FormatError("AJPG mask size differs from the picture in file " + Quoted(name_for_errors));
  // One index serves both pictures, which relies on the size check above.
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t m = mask.pixels[i];
    // The mask comes back as a colour picture, so its three channels are averaged: 90, 90 and 93
    // give alpha 91.
    const uint32_t alpha = ((m & 0xFF) + ((m >> 8) & 0xFF) + ((m >> 16) & 0xFF)) / 3;
    picture.pixels[i] = (picture.pixels[i] & 0x00FFFFFFu) | (alpha << 24);
  }
  picture.bits = 32;
  picture.IsPlaceholder = false;
  // The target is first touched here, so a throw on the way leaves the caller's picture as it was.
  target = std::move(picture);
}

void LoadAjpgImage(const std::string& file_name, uint16_t key, TBitmapExAJPG& target) {
  LoadAjpgFromMemory(ReadFileBytes(file_name), key, target, file_name);
}

std::vector<uint8_t> EncodeAjpg(const TBitmapExAJPG& image, uint16_t key, int quality) {
  const std::vector<uint8_t> colour = EncodeJpeg(image, quality);
  std::vector<uint8_t> grey(image.pixels.size());
  // Alpha is the top byte of each pixel; a 24-bit source holds 255 there and gets an all-white
  // mask.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint8_t>(image.pixels[i] >> 24);
  const std::vector<uint8_t> mask = EncodeGreyJpeg(image.width, image.height, grey, quality);

  std::vector<uint8_t> out(kSignature, kSignature + sizeof kSignature);
  // Zeros fill the rest of the signature field so that the sizes land at byte 39, where the loader
  // looks.
  out.resize(kSignatureSize, 0);
  PutI64(out, static_cast<int64_t>(colour.size()));
  PutI64(out, static_cast<int64_t>(mask.size()));
  out.insert(out.end(), colour.begin(), colour.end());
  out.insert(out.end(), mask.begin(), mask.end());
  // Comes last because the header is scrambled too, just as the loader unscrambles before its
  // first check.
  ScrambleBytes(out, key);
  return out;
}

// Encoding finishes before the write is called, so a picture that fails to encode never reaches
// the file.
void SaveAjpgImage(const std::string& file_name, const TBitmapExAJPG& image, uint16_t key, int quality) {
  WriteFileAtomic(file_name, EncodeAjpg(image, key, quality));
}
