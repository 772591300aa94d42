// Walks the art table and checks every generated picture as the game will read it:
// present in the data folder, decodable with its scramble key, cut by the file's own
// size into at least as many patterns as the table promises, each with something drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "manifest.h"

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads a picture the way the resource loader does for its kind of file.
TBitmapExAJPG LoadAsGame(const art::ArtEntry& e, const std::filesystem::path& path) {
  TBitmapExAJPG bmp;
  if (e.Extension() == ".ajpg") {
    LoadAjpgImage(path.string(), scramble_keys::kAjpg, bmp);
  } else if (e.scramble != art::Scramble::None) {
    std::vector<uint8_t> bytes = ReadAll(path);
    UnscrambleBytes(bytes, art::ScrambleKey(e.scramble));
    bmp.LoadFromMemory(bytes.data(), bytes.size(), e.Extension());
  } else {
    bmp.LoadFromFile(path.string());
  }
  return bmp;
}

// The engine cuts the decoded file, whatever the texture size, into patterns in reading order.
int Columns(const TBitmapExAJPG& bmp, const art::ArtEntry& e) { return bmp.width / e.pattern_w; }
int PatternsInFile(const TBitmapExAJPG& bmp, const art::ArtEntry& e) {
  return Columns(bmp, e) * (bmp.height / e.pattern_h);
}

bool PatternHasInk(const TBitmapExAJPG& bmp, const art::ArtEntry& e, int index) {
  const int cols = Columns(bmp, e);
  const int x0 = (index % cols) * e.pattern_w, y0 = (index / cols) * e.pattern_h;
  const bool has_alpha = e.Extension() != ".jpg" && e.Extension() != ".bmp";
  for (int y = y0; y < y0 + e.pattern_h; ++y)
    for (int x = x0; x < x0 + e.pattern_w; ++x) {
      const uint32_t p = bmp.At(x, y);
      if (has_alpha ? (p >> 24) > 8 : (p & 0xFFFFFF) != 0) return true;
    }
  return false;
}

class ArtFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { manifest_.emplace(art::LoadManifest(FERRODUNE_ART_MANIFEST)); }
  static void TearDownTestSuite() { manifest_.reset(); }
  static std::optional<art::Manifest> manifest_;
  const std::filesystem::path data_{FERRODUNE_TEST_DATA};
};
std::optional<art::Manifest> ArtFiles::manifest_;

TEST_F(ArtFiles, EveryPictureLoadsWithEveryPromisedPatternDrawn) {
  ASSERT_FALSE(manifest_->entries.empty());
  for (const art::ArtEntry& e : manifest_->entries) {
    SCOPED_TRACE(e.file);
    const std::filesystem::path path = data_ / e.file;
    ASSERT_TRUE(std::filesystem::exists(path));
    TBitmapExAJPG bmp;
    ASSERT_NO_THROW(bmp = LoadAsGame(e, path));
    EXPECT_FALSE(bmp.IsPlaceholder);
    const int patterns = PatternsInFile(bmp, e);
    EXPECT_GE(patterns, e.count) << bmp.width << "x" << bmp.height << " holds too few patterns";
    for (int i = 0; i < std::min(patterns, e.count); ++i)
      EXPECT_TRUE(PatternHasInk(bmp, e, i)) << "pattern " << i << " is empty";
  }
}

// A creature that reaches past its pattern shows up on screen cut off by a
// straight line. The monster sheets keep every solid pixel off the pattern's rim
// (bombs aside: their warning rings fill the cell on purpose, as the arena's do).
TEST_F(ArtFiles, MonsterPatternsAreNotCutAtTheirEdges) {
  constexpr uint32_t kSolid = 96;
  int sheets = 0;
  for (const art::ArtEntry& e : manifest_->entries) {
    if (e.file.rfind("graph/enemy", 0) != 0 || e.recipe == "bomb") continue;
    SCOPED_TRACE(e.file);
    ++sheets;
    const TBitmapExAJPG bmp = LoadAsGame(e, data_ / e.file);
    const int cols = Columns(bmp, e);
    for (int i = 0; i < std::min(PatternsInFile(bmp, e), e.count); ++i) {
      const int x0 = (i % cols) * e.pattern_w, y0 = (i / cols) * e.pattern_h;
      int cut = 0;
      for (int k = 0; k < e.pattern_w; ++k)
        cut += (bmp.At(x0 + k, y0) >> 24) > kSolid || (bmp.At(x0 + k, y0 + e.pattern_h - 1) >> 24) > kSolid;
      for (int k = 0; k < e.pattern_h; ++k)
        cut += (bmp.At(x0, y0 + k) >> 24) > kSolid || (bmp.At(x0 + e.pattern_w - 1, y0 + k) >> 24) > kSolid;
      EXPECT_EQ(cut, 0) << "pattern " << i << " is cut at its edge";
    }
  }
  EXPECT_GT(sheets, 0);
}

TEST_F(ArtFiles, ScrambledFilesDoNotDecodeAsPlainFiles) {
  for (const art::ArtEntry& e : manifest_->entries) {
    if (e.scramble == art::Scramble::None) continue;
    SCOPED_TRACE(e.file);
    std::vector<uint8_t> bytes = ReadAll(data_ / e.file);
    TBitmapExAJPG bmp;
    bool decoded_plain = false;
    try {
      bmp.LoadFromMemory(bytes.data(), bytes.size(), e.Extension());
      decoded_plain = bmp.width == e.FileWidth() && bmp.height == e.FileHeight();
    } catch (const std::exception&) {
    }
    EXPECT_FALSE(decoded_plain);
  }
}

TEST(ArtManifest, RejectsInconsistentEntries) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ferrodune_art_manifest_test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* name;
    const char* body;
  };
  const Case cases[] = {
      {"grown past the largest file",
       "[[image]]\nfile='a.tga'\npattern=[48,48]\ntexture=[64,64]\ncount=100\nrecipe='x'\n"},
      {"no patterns", "[[image]]\nfile='a.tga'\npattern=[8,8]\ncount=0\nrecipe='x'\n"},
      {"pattern larger than texture", "[[image]]\nfile='a.tga'\npattern=[128,48]\ntexture=[64,64]\nrecipe='x'\n"},
      {"unknown scramble kind", "[[image]]\nfile='a.tga'\npattern=[8,8]\nscramble='maps'\nrecipe='x'\n"},
      {"format the game does not use", "[[image]]\nfile='a.tga'\npattern=[8,8]\nformat=3\nrecipe='x'\n"},
      {"listed twice",
       "[[image]]\nfile='a.tga'\npattern=[8,8]\nrecipe='x'\n[[image]]\nfile='a.tga'\npattern=[8,8]\nrecipe='x'\n"},
      {"no recipe", "[[image]]\nfile='a.tga'\npattern=[8,8]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / "manifest.toml";
    std::ofstream(file) << c.body;
    EXPECT_THROW(art::LoadManifest(file.string()), std::runtime_error);
  }
  std::filesystem::remove_all(dir);
}

// A sheet that needs more patterns than its texture holds keeps the texture's width
// and grows by whole rows; one that fits stays exactly the texture.
TEST(ArtManifest, FileGrowsByRowsOfPatternsPastTheTexture) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ferrodune_art_grow_test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* entry;
    int width, height;
  };
  const Case cases[] = {
      {"pattern=[48,48]\ntexture=[256,128]\ncount=9", 256, 128},   // fits
      {"pattern=[16,16]\ntexture=[256,16]\ncount=17", 256, 32},    // one more row
      {"pattern=[48,48]\ntexture=[64,64]\ncount=30", 64, 1440},    // one column, 16 spare pixels beside it
      {"pattern=[48,64]\ntexture=[256,256]\ncount=24", 256, 320},  // 5 columns: a fifth row
      {"pattern=[32,32]\ncount=30", 32, 960},                      // texture defaults to the pattern
      {"pattern=[163,234]\ntexture=[256,256]", 256, 256},          // one pattern in a larger texture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const std::filesystem::path file = dir / "manifest.toml";
    std::ofstream(file) << "[[image]]\nfile='a.tga'\nrecipe='x'\n" << c.entry << "\n";
    const art::Manifest m = art::LoadManifest(file.string());
    ASSERT_EQ(m.entries.size(), 1u);
    EXPECT_EQ(m.entries[0].FileWidth(), c.width);
    EXPECT_EQ(m.entries[0].FileHeight(), c.height);
    EXPECT_GE(m.entries[0].Capacity(), m.entries[0].count);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
