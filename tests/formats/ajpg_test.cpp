/*
 * Builds AJPG containers byte by byte, loads them and compares the pixels or the error text.
 * AjpgParts describes a container, Build lays it out and scrambles it with kKey, and Load decodes
 * the result. LoadError wraps Load and turns a FormatError into its message, so a test can damage
 * one part and compare strings. The last test works on disk instead, where SaveAjpgImage and
 * LoadAjpgImage have to agree with each other.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "temp_dir.h"

namespace {

constexpr uint16_t kKey = scramble_keys::kAjpg;

TBitmapExAJPG Flat(int w, int h, uint32_t colour) {
  TBitmapExAJPG bmp;
  bmp.Resize(w, h, colour);
  bmp.bits = 24;
  return bmp;
}

// The defaults form a container that loads, with picture and mask both 16 by 8, so a test sets
// just the part it wants to damage.
struct AjpgParts {
  std::vector<uint8_t> signature = {7, 'A', 'J', 'P', 'G', '_', 'E', 'X'};
  std::vector<uint8_t> colour = EncodeJpeg(Flat(16, 8, 0xFF204060u));
  std::vector<uint8_t> mask = EncodeJpeg(Flat(16, 8, 0xFF808080u));
  std::optional<int64_t> colour_size, alpha_size;  // unset: the real lengths
  std::vector<uint8_t> tail;
};

// Layout: signature from 0, filler up to 39, the two stream lengths at 39 and 47, then from 55 the
// colour stream, the mask and the tail. Scrambling comes last because it covers the whole
// container, header included.
std::vector<uint8_t> Build(const AjpgParts& p) {
  std::vector<uint8_t> out = p.signature;
  for (size_t i = out.size(); i < 39; ++i) out.push_back(static_cast<uint8_t>(0xA0 + i));  // junk, not read
  auto put = [&out](int64_t v) {
    // Low byte first. The cast to unsigned keeps the shift well defined for negative lengths: -5
    // goes out as FB followed by seven FF bytes.
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
  };
  put(p.colour_size.value_or(static_cast<int64_t>(p.colour.size())));
  put(p.alpha_size.value_or(static_cast<int64_t>(p.mask.size())));
  out.insert(out.end(), p.colour.begin(), p.colour.end());
  out.insert(out.end(), p.mask.begin(), p.mask.end());
  out.insert(out.end(), p.tail.begin(), p.tail.end());
  ScrambleBytes(out, kKey);
  return out;
}

TBitmapExAJPG Load(const AjpgParts& p, const std::string& name = "test.ajpg") {
  TBitmapExAJPG bmp;
  LoadAjpgFromMemory(Build(p), kKey, bmp, name);
  return bmp;
}

// An empty result means the load succeeded. Only FormatError is caught, so another exception type
// fails the test instead of passing for an expected message.
std::string LoadError(const AjpgParts& p) {
  try {
    Load(p, "graph\\x.ajpg");
  } catch (const FormatError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(AjpgReader, HeaderSignature) {
  const std::string bad = "Bad AJPG_EX header in file \"graph\\x.ajpg\"";
  struct Case {
    std::vector<uint8_t> signature;
    bool ok;
  };
  const Case cases[] = {
      {{7, 'A', 'J', 'P', 'G', '_', 'E', 'X'}, true},
      {{7, 'A', 'J', 'P', 'G', '_', 'E', 'X', 'Y', 'Z'}, true},  // bytes up to 38 are not read
      {{7, 'a', 'j', 'p', 'g', '_', 'e', 'x'}, false},
      {{8, 'A', 'J', 'P', 'G', '_', 'E', 'X', '!'}, false},
      {{6, 'A', 'J', 'P', 'G', '_', 'E', 'X'}, false},
      {{7, 'A', 'J', 'P', 'G', '_', 'E', 'Y'}, false},
  };
  for (const Case& c : cases) {
    AjpgParts parts;
    parts.signature = c.signature;
    EXPECT_EQ(LoadError(parts), c.ok ? "" : bad) << c.signature.size();
  }
  // Too short to hold a signature, or the wrong key: also a bad header.
  TBitmapExAJPG bmp;
  EXPECT_THROW(LoadAjpgFromMemory({1, 2, 3}, kKey, bmp, "x"), FormatError);
  EXPECT_THROW(LoadAjpgFromMemory(Build({}), kKey + 1, bmp, "x"), FormatError);
}

// The mask level is the plain mean of red, green and blue: pure green and pure red both give 255 /
// 3 = 85, where a brightness weighting would tell them apart. The tolerance of 2 absorbs JPEG
// loss.
TEST(AjpgReader, MaskLevelBecomesAlpha) {
  struct Case {
    uint32_t mask_colour;  // 0xAARRGGBB
    int alpha;
  };
  const Case cases[] = {
      {0xFF808080u, 128}, {0xFF00FF00u, 85}, {0xFFFFFFFFu, 255}, {0xFF000000u, 0}, {0xFFFF0000u, 85},
  };
  for (const Case& c : cases) {
    AjpgParts parts;
    parts.mask = EncodeJpeg(Flat(16, 8, c.mask_colour));
    const TBitmapExAJPG bmp = Load(parts);
    ASSERT_EQ(bmp.width, 16);
    ASSERT_EQ(bmp.height, 8);
    EXPECT_EQ(bmp.bits, 32);
    EXPECT_NEAR(static_cast<int>(bmp.At(3, 3) >> 24), c.alpha, 2) << std::hex << c.mask_colour;
    EXPECT_NEAR(static_cast<int>((bmp.At(3, 3) >> 16) & 0xFF), 0x20, 2);  // colour untouched
  }
}

TEST(AjpgReader, DamagedContainersAreErrors) {
  AjpgParts other_size;
  other_size.mask = EncodeJpeg(Flat(8, 8, 0xFFFFFFFFu));
  EXPECT_EQ(LoadError(other_size), "AJPG mask size differs from the picture in file \"graph\\x.ajpg\"");

  for (int64_t bad : {int64_t{-5}, INT64_MIN}) {
    AjpgParts negative;
    negative.alpha_size = bad;
    EXPECT_EQ(LoadError(negative), "Bad AJPG_EX stream sizes in file \"graph\\x.ajpg\"");
  }

  AjpgParts overrun;
  overrun.alpha_size = static_cast<int64_t>(overrun.mask.size()) + 1;
  EXPECT_EQ(LoadError(overrun), "AJPG file \"graph\\x.ajpg\" is truncated");

  AjpgParts huge;
  // Adding the 55 header bytes to this length would overflow int64_t, yet the answer must still be
  // the ordinary truncation message.
  huge.colour_size = INT64_MAX;
  EXPECT_EQ(LoadError(huge), "AJPG file \"graph\\x.ajpg\" is truncated");

  AjpgParts swapped;  // sizes that split the streams in the wrong place
  // The two lengths add up to less than the file holds, so this is not a truncation. The mask
  // stream now starts with the last 10 bytes of the colour stream, and the test asks for an error
  // without fixing its text.
  swapped.colour_size = static_cast<int64_t>(swapped.colour.size()) - 10;
  swapped.alpha_size = 10;
  EXPECT_NE(LoadError(swapped), "");

  AjpgParts with_tail;  // bytes after the mask are ignored
  with_tail.tail = {1, 2, 3, 4, 5};
  EXPECT_EQ(LoadError(with_tail), "");
}

using AjpgFileTest = TempDirTest;

TEST_F(AjpgFileTest, WriterAndReaderAgree) {
  TBitmapExAJPG image;
  image.Resize(40, 24, 0xC8FF8000u);                           // alpha 200
  for (int x = 0; x < 40; ++x) image.At(x, 20) = 0x00FF8000u;  // a transparent row
  SaveAjpgImage(Path("pic.ajpg"), image, kKey);

  // Stored scrambled: the signature is not readable on disk.
  const std::vector<uint8_t> raw = ReadFileBytes(Path("pic.ajpg"));
  EXPECT_NE(std::memcmp(raw.data() + 1, "AJPG_EX", 7), 0);

  TBitmapExAJPG loaded;
  LoadAjpgImage(Path("pic.ajpg"), kKey, loaded);
  ASSERT_EQ(loaded.width, 40);
  ASSERT_EQ(loaded.height, 24);
  EXPECT_NEAR(static_cast<int>(loaded.At(10, 5) >> 24), 200, 2);
  EXPECT_NEAR(static_cast<int>(loaded.At(10, 20) >> 24), 0, 12);  // JPEG rings at the edge
  EXPECT_NEAR(static_cast<int>((loaded.At(10, 5) >> 16) & 0xFF), 255, 2);

  EXPECT_THROW(LoadAjpgImage(Path("missing.ajpg"), kKey, loaded), std::runtime_error);
  // The failed load must leave the earlier picture in place.
  EXPECT_EQ(loaded.width, 40);
}
