/*
 * Checks the byte scrambler in memory and on files. The tests scramble known bytes, then undo it
 * with the right key, a neighbouring key, or after a change in the middle, which shows that each
 * output byte feeds the key for those after it.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "temp_dir.h"

namespace {

std::vector<uint8_t> SampleBytes() {
  // iota runs past 255 and wraps in the byte, so bytes[256] is 0 again.
  std::vector<uint8_t> bytes(300);
  std::iota(bytes.begin(), bytes.end(), 0);
  bytes[10] = 0;
  bytes[11] = 0;  // runs of equal bytes must still scramble differently
  return bytes;
}

}  // namespace

TEST(Scrambler, RoundTripOnlyWithTheSameKey) {
  const std::vector<uint8_t> plain = SampleBytes();
  std::vector<uint8_t> data = plain;
  ScrambleBytes(data, scramble_keys::kMap);
  EXPECT_NE(data, plain);
  EXPECT_EQ(data[0], plain[0] ^ (scramble_keys::kMap >> 8));  // first byte meets the start key

  std::vector<uint8_t> back = data;
  UnscrambleBytes(back, scramble_keys::kMap);
  EXPECT_EQ(back, plain);

  std::vector<uint8_t> wrong = data;
  UnscrambleBytes(wrong, scramble_keys::kMap + 1);
  EXPECT_NE(wrong, plain);
}

TEST(Scrambler, KeyRunsOverTheScrambledBytes) {
  // Changing one byte changes what follows it, not what comes before.
  std::vector<uint8_t> a = SampleBytes(), b = SampleBytes();
  // Byte 100 differs by itself, so the check of the knock-on effect starts at 101.
  b[100] ^= 0x55;
  ScrambleBytes(a, scramble_keys::kOther);
  ScrambleBytes(b, scramble_keys::kOther);
  EXPECT_TRUE(std::equal(a.begin(), a.begin() + 100, b.begin()));
  EXPECT_FALSE(std::equal(a.begin() + 101, a.end(), b.begin() + 101));
}

using ScrambleFileTest = TempDirTest;

TEST_F(ScrambleFileTest, FileRoundTripAndMissingFile) {
  const std::string path = Path("data.bin");
  const std::vector<uint8_t> plain = SampleBytes();
  WriteFileAtomic(path, plain);
  ScrambleFile(path, scramble_keys::kProgress);
  // The file must hold exactly what ScrambleBytes gives, so files and memory buffers are
  // interchangeable.
  std::vector<uint8_t> on_disk = ReadFileBytes(path);
  std::vector<uint8_t> expected = plain;
  ScrambleBytes(expected, scramble_keys::kProgress);
  EXPECT_EQ(on_disk, expected);
  UnscrambleFile(path, scramble_keys::kProgress);
  EXPECT_EQ(ReadFileBytes(path), plain);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);

  // A missing input must throw and must not leave a new, empty file behind.
  EXPECT_THROW(ScrambleFile(Path("missing.bin"), 1), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(Path("missing.bin")));
}
