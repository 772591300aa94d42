// Walks the art table and checks every generated picture as the game will read it:
// present in the data folder, decodable with its scramble key, at the table's size,
// and with something drawn in every pattern the table promises.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

bool PatternHasInk(const TBitmapExAJPG& bmp, const art::ArtEntry& e, int index) {
  const int x0 = (index % e.Columns()) * e.pattern_w, y0 = (index / e.Columns()) * e.pattern_h;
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
  static void SetUpTestSuite() { manifest_ = new art::Manifest(art::LoadManifest(FERRODUNE_ART_MANIFEST)); }
  static void TearDownTestSuite() {
    delete manifest_;
    manifest_ = nullptr;
  }
  static art::Manifest* manifest_;
  const std::filesystem::path data_{FERRODUNE_TEST_DATA};
};
art::Manifest* ArtFiles::manifest_ = nullptr;

TEST_F(ArtFiles, EveryPictureLoadsAtItsTableSizeWithEveryPatternDrawn) {
  ASSERT_FALSE(manifest_->entries.empty());
  for (const art::ArtEntry& e : manifest_->entries) {
    SCOPED_TRACE(e.file);
    const std::filesystem::path path = data_ / e.file;
    ASSERT_TRUE(std::filesystem::exists(path));
    TBitmapExAJPG bmp;
    ASSERT_NO_THROW(bmp = LoadAsGame(e, path));
    EXPECT_FALSE(bmp.IsPlaceholder);
    EXPECT_EQ(bmp.width, e.texture_w);
    EXPECT_EQ(bmp.height, e.texture_h);
    if (bmp.width != e.texture_w || bmp.height != e.texture_h) continue;
    for (int i = 0; i < e.count; ++i) EXPECT_TRUE(PatternHasInk(bmp, e, i)) << "pattern " << i << " is empty";
  }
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
      decoded_plain = bmp.width == e.texture_w && bmp.height == e.texture_h;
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
      {"too many patterns", "[[image]]\nfile='a.tga'\npattern=[48,48]\ntexture=[64,64]\ncount=2\nrecipe='x'\n"},
      {"pattern larger than texture", "[[image]]\nfile='a.tga'\npattern=[128,48]\ntexture=[64,64]\nrecipe='x'\n"},
      {"unknown scramble kind", "[[image]]\nfile='a.tga'\npattern=[8,8]\nscramble='maps'\nrecipe='x'\n"},
      {"listed twice", "[[image]]\nfile='a.tga'\npattern=[8,8]\nrecipe='x'\n[[image]]\nfile='a.tga'\npattern=[8,8]\nrecipe='x'\n"},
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

}  // namespace
