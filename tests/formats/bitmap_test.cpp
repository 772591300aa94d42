/*
 * Checks loading and saving of TGA, PNG, BMP and JPEG pictures through TBitmapExAJPG. The TGA
 * tests assemble files in memory with MakeTga and read them through DecodeTga, or through TgaError
 * when the message matters. The file tests write into a scratch folder and compare what comes
 * back, pixel for pixel where the format is lossless. Two failures are kept apart: a missing file
 * yields a placeholder picture, while a damaged one throws FormatError and leaves the old picture
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "formats/bitmap.h"
#include "formats/file_io.h"
#include "temp_dir.h"

namespace {

// The defaults describe an uncompressed 32-bit picture stored top row first. Designated
// initialisers must follow the declaration order, which is why callers write id_length before
// width.
struct TgaHeader {
  uint8_t type = 2, colour_map = 0, bits = 32, descriptor = 32, id_length = 0;
  uint16_t width = 0, height = 0;
};

// Writes the 18-byte header with 16-bit sizes low byte first, then the id field, then the body.
// The header bytes not set here stay zero, and the id field is filled with 0xEE so that it shows
// up if it is read as pixels.
std::vector<uint8_t> MakeTga(const TgaHeader& h, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> out(18, 0);
  out[0] = h.id_length;
  out[1] = h.colour_map;
  out[2] = h.type;
  out[12] = static_cast<uint8_t>(h.width);
  out[13] = static_cast<uint8_t>(h.width >> 8);
  out[14] = static_cast<uint8_t>(h.height);
  out[15] = static_cast<uint8_t>(h.height >> 8);
  out[16] = h.bits;
  out[17] = h.descriptor;
  out.insert(out.end(), h.id_length, 0xEE);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The header announces 200 id bytes, but of the 218 bytes built only 40 are kept, so 22 bytes
// follow the header.
std::vector<uint8_t> IdPastTheEnd() {
  std::vector<uint8_t> bytes = MakeTga({.id_length = 200}, {});
  bytes.resize(40);
  return bytes;
}

TBitmapExAJPG DecodeTga(const std::vector<uint8_t>& bytes) {
  TBitmapExAJPG bmp;
  bmp.LoadFromMemory(bytes.data(), bytes.size(), ".tga");
  return bmp;
}

// Gives "" when the picture decodes, so the same helper serves for comparing messages and for
// proving that an error occurred.
std::string TgaError(const std::vector<uint8_t>& bytes) {
  try {
    DecodeTga(bytes);
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

// A picture with every channel varying, alpha included.
TBitmapExAJPG Gradient(int w, int h, int bits) {
  TBitmapExAJPG bmp;
  bmp.Resize(w, h);
  bmp.bits = bits;
  // The factors keep each colour inside its own byte for the sizes used here: at 13 by 7 the
  // largest red is 12 * 9 = 108. From 30 columns on, red would spill into alpha. At 24 bits alpha
  // is fixed at 0xFF, the value a file without alpha loads with.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bmp.At(x, y) = (bits == 32 ? static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) << 24 : 0xFF000000u) |
                     static_cast<uint32_t>(x * 9) << 16 | static_cast<uint32_t>(y * 7) << 8 |
                     static_cast<uint32_t>((x + y) * 3);
  return bmp;
}

}  // namespace

// Cases with several faults pin the order of the checks: type, colour map, depth, then mirroring.
// The second case has all four wrong and must still be reported as a wrong type.
TEST(TgaReader, HeaderErrorsInTheirOrder) {
  struct Case {
    TgaHeader header;
    const char* message;
  };
  const Case cases[] = {
      {{.type = 1}, "TGA graphics is not in True-Color"},
      {{.type = 3, .colour_map = 1, .bits = 16, .descriptor = 16}, "TGA graphics is not in True-Color"},
      {{.type = 2, .colour_map = 1}, "Color-mapped TGA is not supported"},
      {{.type = 10, .colour_map = 1, .bits = 16, .descriptor = 16}, "Color-mapped TGA is not supported"},
      {{.bits = 16}, "Invalid TGA Bit-depth!"},
      {{.type = 10, .bits = 8, .descriptor = 16}, "Invalid TGA Bit-depth!"},
      {{.descriptor = 16}, "Mirrored TGA is not supported!"},
      {{.descriptor = 48}, "Mirrored TGA is not supported!"},
  };
  for (const Case& c : cases) EXPECT_EQ(TgaError(MakeTga(c.header, {})), c.message) << c.message;
}

TEST(TgaReader, TruncatedFilesAreErrorsWithoutHugeAllocations) {
  // 82 bytes of body against a claimed 65535 by 65535 picture, which at 4 bytes a pixel would take
  // about 17 GB. Read as a run-length packet, 0x7F announces 128 raw pixels, or 512 bytes, so that
  // variant runs dry in its first packet.
  const std::vector<uint8_t> junk(100 - 18, 0x7F);
  // The last two cases end at different points: 0x81 is a complete run of 2 pixels that leaves 2
  // of 4 unfilled, while 0x03 announces 4 raw pixels and brings the bytes of one.
  const std::vector<std::vector<uint8_t>> files = {
      {1, 2, 3},                                                     // short header
      MakeTga({.width = 2, .height = 2}, std::vector<uint8_t>(15)),  // one byte short
      IdPastTheEnd(),
      MakeTga({.width = 65535, .height = 65535}, junk),
      MakeTga({.type = 10, .width = 65535, .height = 65535}, junk),
      MakeTga({.type = 10, .bits = 24, .width = 4, .height = 1}, {0x81, 1, 2, 3}),  // input ends
      MakeTga({.type = 10, .bits = 24, .width = 4, .height = 1}, {0x03, 1, 2, 3}),
  };
  for (const auto& f : files) EXPECT_EQ(TgaError(f), "TGA file is truncated") << f.size();
}

// The top bit of a packet byte marks a run and the low seven bits hold the count minus one. 0x00
// is thus one raw pixel and 0xFF a run of 128, together the 129 columns.
TEST(TgaReader, RunLengthPacketsAndCutAtTheEnd) {
  // Packet 0: one raw pixel. Packet 255: the next pixel 128 times.
  const auto bmp = DecodeTga(MakeTga({.type = 10, .width = 129, .height = 1}, {0x00, 1, 2, 3, 4, 0xFF, 5, 6, 7, 8}));
  // Pixels are stored blue, green, red, alpha, so the bytes 1, 2, 3, 4 read as 0x04030201.
  EXPECT_EQ(bmp.At(0, 0), 0x04030201u);
  for (int x = 1; x < 129; ++x) ASSERT_EQ(bmp.At(x, 0), 0x08070605u) << x;

  // Packets longer than the picture stop at its last pixel.
  const auto cut =
      DecodeTga(MakeTga({.type = 10, .bits = 24, .width = 3, .height = 1}, {0x00, 9, 9, 9, 0x85, 1, 2, 3}));
  // 0x85 is a run of 6 pixels, of which the 2 remaining columns take their share.
  EXPECT_EQ(cut.At(2, 0), 0xFF030201u);
  // 0x04 announces 5 raw pixels, or 15 bytes, but the picture needs 2 and the body holds 6. The
  // count has to be cut to the picture before the input length is checked, or this would be
  // reported as truncated.
  const auto raw_cut = DecodeTga(MakeTga({.type = 10, .bits = 24, .width = 2, .height = 1}, {0x04, 1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(raw_cut.At(1, 0), 0xFF020202u);
}

TEST(TgaReader, BottomUpAndTopDownRowsAndIdField) {
  const std::vector<uint8_t> rows = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};  // two stored rows
  // The 5 id bytes lie between header and pixels; if they were not skipped, the first pixel would
  // read as 0xEEEEEE.
  const auto top = DecodeTga(MakeTga({.bits = 24, .descriptor = 32, .id_length = 5, .width = 2, .height = 2}, rows));
  EXPECT_EQ(top.At(0, 0), 0xFF010101u);
  EXPECT_EQ(top.At(1, 1), 0xFF040404u);
  EXPECT_EQ(top.bits, 24);
  // With descriptor 0 the first stored row is the bottom one, so pixel 3, which opens the second
  // stored row, lands at the top left.
  const auto bottom = DecodeTga(MakeTga({.bits = 24, .descriptor = 0, .width = 2, .height = 2}, rows));
  EXPECT_EQ(bottom.At(0, 0), 0xFF030303u);
  EXPECT_EQ(bottom.At(1, 1), 0xFF020202u);
}

using BitmapFileTest = TempDirTest;

TEST_F(BitmapFileTest, LosslessFormatsRoundTripWithAlpha) {
  // The upper-case name checks that the extension is matched without regard to case, and "24" in a
  // name selects the depth.
  for (const char* name : {"pic.tga", "PIC.TGA", "pic.png", "pic.bmp", "pic24.tga", "pic24.png", "pic24.bmp"}) {
    const int bits = std::string(name).find("24") != std::string::npos ? 24 : 32;
    const TBitmapExAJPG original = Gradient(13, 7, bits);  // odd width exercises row padding
    original.SaveToFile(Path(name));
    TBitmapExAJPG loaded;
    loaded.LoadFromFile(Path(name));
    EXPECT_FALSE(loaded.IsPlaceholder);
    EXPECT_EQ(loaded.bits, bits) << name;
    EXPECT_EQ(loaded.width, 13);
    EXPECT_EQ(loaded.pixels, original.pixels) << name;
  }
}

TEST_F(BitmapFileTest, JpegRoundTripOfAFlatColour) {
  TBitmapExAJPG flat;
  flat.Resize(32, 24, 0xFF3080C0u);
  flat.SaveToFile(Path("flat.jpg"));
  TBitmapExAJPG loaded;
  loaded.LoadFromFile(Path("flat.jpg"));
  ASSERT_EQ(loaded.width, 32);
  ASSERT_EQ(loaded.height, 24);
  EXPECT_EQ(loaded.bits, 24);
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(static_cast<int>((loaded.At(5, 5) >> shift) & 0xFF), static_cast<int>((flat.At(5, 5) >> shift) & 0xFF),
                2);
  EXPECT_EQ(loaded.At(5, 5) >> 24, 0xFFu);
}

TEST_F(BitmapFileTest, MissingFileGivesThePlaceholder) {
  TBitmapExAJPG bmp;
  bmp.LoadFromFile(Path("nothing.tga"));
  EXPECT_TRUE(bmp.IsPlaceholder);
  EXPECT_EQ(bmp.width, 64);
  EXPECT_EQ(bmp.height, 64);
  EXPECT_EQ(bmp.At(5, 25), 0xFFFFAE00u);  // text background is orange
  // Lower bounds out of 4096 pixels, so the exact shape of the letters can change without breaking
  // the test.
  int black = 0, orange = 0;
  for (uint32_t p : bmp.pixels) {
    black += p == 0xFF000000u;
    orange += p == 0xFFFFAE00u;
  }
  EXPECT_GT(black, 40);  // the letters are there
  EXPECT_GT(orange, 500);

  // A real file afterwards clears the flag.
  Gradient(2, 2, 32).SaveToFile(Path("real.tga"));
  bmp.LoadFromFile(Path("real.tga"));
  EXPECT_FALSE(bmp.IsPlaceholder);
  EXPECT_EQ(bmp.width, 2);
}

TEST_F(BitmapFileTest, FailedLoadKeepsThePictureAndSaveChecksTheFormat) {
  WriteFileAtomic(Path("bad.tga"), MakeTga({.bits = 16}, {}));
  TBitmapExAJPG bmp = Gradient(3, 3, 32);
  EXPECT_THROW(bmp.LoadFromFile(Path("bad.tga")), FormatError);
  EXPECT_EQ(bmp.width, 3);

  // The field is set without converting the pixels. The save must refuse this depth before it
  // creates the file, as the last check shows.
  bmp.bits = 16;
  try {
    bmp.SaveToFile(Path("out.tga"));
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "Invalid pixel format!");
  }
  EXPECT_FALSE(std::filesystem::exists(Path("out.tga")));
}

TEST(BitmapDecoders, DamagedStreamsAreFormatErrors) {
  TBitmapExAJPG flat;
  flat.Resize(64, 64, 0xFF102030u);
  const std::vector<uint8_t> jpeg = EncodeJpeg(flat);
  const std::vector<uint8_t> png = EncodePng(flat);
  struct Case {
    std::vector<uint8_t> bytes;
    const char* ext;
  };
  // The halved files keep a valid start, so the error has to come from the missing rest. The 60
  // zero bytes are longer than the usual 54 bytes of BMP headers but lack the "BM" mark.
  const Case cases[] = {
      {{jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)}, "jpg"},
      {{jpeg.begin(), jpeg.begin() + 20}, "jpg"},
      {{0xFF, 0xD8, 0x00}, "jpeg"},
      {{}, "jpg"},
      {{png.begin(), png.begin() + static_cast<long>(png.size() / 2)}, "png"},
      {{1, 2, 3, 4}, "png"},
      {{'B', 'M', 0}, "bmp"},
      {std::vector<uint8_t>(60, 0), "bmp"},
  };
  for (const Case& c : cases) {
    TBitmapExAJPG bmp;
    // For the empty case data() may be null, so the decoder has to go by the size of 0.
    EXPECT_THROW(bmp.LoadFromMemory(c.bytes.data(), c.bytes.size(), c.ext), FormatError)
        << c.ext << " " << c.bytes.size();
  }
}
