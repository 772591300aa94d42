// Writes a few valid files of each kind as starting points for the fuzzers.
//   make_seeds OUT_DIR   -> OUT_DIR/{tga,ajpg,font_archive,bitmap}/...
#include <filesystem>
#include <string>
#include <vector>

#include "formats/bitmap.h"
#include "formats/codecs.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "formats/font_archive.h"

namespace fs = std::filesystem;

namespace {

// Alpha keeps only the low eight bits of x * 40, so column 15 gives 600 - 512 = 88. Green has no
// such wrap: up to nine rows fit (8 * 30 = 240), but a tenth would give 270 and spill into the red
// bits.
TBitmapExAJPG Sample(int w, int h, int bits) {
  TBitmapExAJPG bmp;
  bmp.Resize(w, h);
  bmp.bits = bits;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bmp.At(x, y) = (static_cast<uint32_t>(x * 40) << 24) | (static_cast<uint32_t>(y * 30) << 8) |
                     (x < w / 2 ? 0x00FF0000u : 0x000000FFu);
  return bmp;
}

// Missing folders are made first, so OUT_DIR need not exist.
void Put(const fs::path& dir, const std::string& name, std::vector<uint8_t> bytes) {
  fs::create_directories(dir);
  WriteFileAtomic((dir / name).string(), bytes);
}

// A run-length TGA with both packet kinds, bottom-up.
std::vector<uint8_t> RleTga() {
  std::vector<uint8_t> t(18, 0);
  t[2] = 10;
  t[12] = 6;
  t[14] = 2;
  t[16] = 24;
  // The packets must cover width times height, here 6 * 2 = 12 pixels, so a change to the header's
  // size needs a matching body.
  const std::vector<uint8_t> body = {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9, 0x85, 10, 11, 12};
  t.insert(t.end(), body.begin(), body.end());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path out = argv[1];
  Put(out / "tga", "plain32.tga", EncodeTga(Sample(5, 3, 32)));
  Put(out / "tga", "plain24.tga", EncodeTga(Sample(4, 4, 24)));
  Put(out / "tga", "rle24.tga", RleTga());

  std::vector<uint8_t> ajpg = EncodeAjpg(Sample(16, 8, 32), scramble_keys::kAjpg, 50);
  UnscrambleBytes(ajpg, scramble_keys::kAjpg);  // the fuzzer scrambles its input itself
  Put(out / "ajpg", "small.ajpg", ajpg);

  FontData font;
  font.name = "seed.font";
  font.size_px = 8;
  font.line_height = 10;
  font.ascent = 7;
  font.atlas.Resize(8, 8, 0x80FFFFFFu);
  // The glyph's 4 by 6 box at the corner lies inside the 8 by 8 atlas, as a valid seed needs.
  font.glyphs['A'] = {.x = 0, .y = 0, .w = 4, .h = 6, .xoff = 0, .yoff = 1, .advance = 5};
  Put(out / "font_archive", "one.font", WriteFontArchive({font}));

  // The bitmap fuzzer strips the first byte and takes it modulo 3 to pick the reader, so each seed
  // needs that byte in front of the real file.
  auto tagged = [](uint8_t tag, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), tag);
    return bytes;
  };
  Put(out / "bitmap", "a.bmp", tagged(0, formats_detail::EncodeBmp(Sample(5, 3, 32))));
  // 3 % 3 is 0, so this tag reaches the BMP reader too.
  Put(out / "bitmap", "b.bmp", tagged(3, formats_detail::EncodeBmp(Sample(3, 2, 24))));
  Put(out / "bitmap", "a.png", tagged(1, EncodePng(Sample(5, 3, 32))));
  Put(out / "bitmap", "a.jpg", tagged(2, EncodeJpeg(Sample(9, 9, 24), 50)));
  return 0;
}
