#pragma once
// TBitmapExAJPG: a 32- or 24-bit picture with TGA, JPEG, PNG and BMP load/save,
// and the AJPG container (colour JPEG + grey mask JPEG, scrambled).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Every reader and writer failure is reported as this, with the game's message text.
struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TBitmapExAJPG {
 public:
  // Pixels are always held as 32 bits, rows top first, bytes B, G, R, A per pixel
  // (so a uint32_t reads 0xAARRGGBB). `bits` remembers whether the source was 24 or 32 bit;
  // 24-bit sources get alpha 255.
  int width = 0;
  int height = 0;
  int bits = 32;
  std::vector<uint32_t> pixels;
  bool IsPlaceholder = false;

  void Resize(int w, int h, uint32_t fill = 0);
  uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  // By extension, without regard to case: .tga, .jpg/.jpeg/.dat (JPEG), .png, else BMP.
  // A file that does not exist gives the "NO IMAGE" placeholder and no error.
  void LoadFromFile(const std::string& file_name);
  // Decode from memory; `ext_hint` is the extension used to pick the decoder.
  void LoadFromMemory(const uint8_t* data, size_t size, const std::string& ext_hint);
  // .jpg (JPEG, default quality), .tga (uncompressed, top row first), .png, else BMP.
  void SaveToFile(const std::string& file_name) const;
  void MakePlaceholder();
};

// AJPG reader: unscrambles the whole file with `key`, checks the header, decodes
// colour and mask. Throws FormatError ("Bad AJPG_EX header in file \"name\"" etc).
void LoadAjpgImage(const std::string& file_name, uint16_t key, TBitmapExAJPG& target);
void LoadAjpgFromMemory(std::vector<uint8_t> bytes, uint16_t key, TBitmapExAJPG& target,
                        const std::string& name_for_errors);
// AJPG writer for the data tools: colour JPEG of RGB, mask JPEG of alpha as grey.
void SaveAjpgImage(const std::string& file_name, const TBitmapExAJPG& image, uint16_t key, int quality = 92);
// The same container as bytes, already scrambled with `key`.
std::vector<uint8_t> EncodeAjpg(const TBitmapExAJPG& image, uint16_t key, int quality = 92);
// Encode to bytes (used by the tools to scramble before writing).
std::vector<uint8_t> EncodeTga(const TBitmapExAJPG& image);
std::vector<uint8_t> EncodePng(const TBitmapExAJPG& image);
std::vector<uint8_t> EncodeJpeg(const TBitmapExAJPG& image, int quality = 92);
