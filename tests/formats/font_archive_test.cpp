/*
 * Checks that font archives survive a round trip and that damaged ones are refused. SampleFont
 * makes fonts with known metrics, WriteFontArchive turns them into bytes, and Read parses those
 * for ExpectSame to compare. The damage test starts from a good archive and cuts it, changes one
 * byte or adds one. When FERRODUNE_TEST_DATA is defined, a further test opens the archives built
 * for the game.
 */
#include <gtest/gtest.h>

#include <vector>

#include "formats/font_archive.h"

namespace {

// The coloured flag chooses between white and tinted pixels, so a test can cover both kinds of
// atlas.
FontData SampleFont(const std::string& name, bool coloured) {
  FontData font;
  font.name = name;
  font.size_px = 12;
  font.line_height = 15;
  font.ascent = 11;
  font.atlas.Resize(16, 8);
  // Shifting by 24 drops what exceeds a byte, so alpha is i * 17 modulo 256: pixel 16 gets 272 -
  // 256 = 16.
  for (size_t i = 0; i < font.atlas.pixels.size(); ++i)
    font.atlas.pixels[i] = (static_cast<uint32_t>(i * 17) << 24) | (coloured ? 0x00FF8040u : 0x00FFFFFFu);
  // The glyphs touch the edges of the 16 by 8 atlas without crossing them: 'A' ends at row 1 + 7 =
  // 8, and glyph 255 at column 8 + 8 = 16. The space has an advance but no picture.
  font.glyphs['A'] = {.x = 2, .y = 1, .w = 5, .h = 7, .xoff = 1, .yoff = -2, .advance = 6};
  font.glyphs[255] = {.x = 8, .y = 0, .w = 8, .h = 8, .xoff = 0, .yoff = 3, .advance = 9};
  font.glyphs[' '].advance = 4;
  return font;
}

void ExpectSame(const FontData& a, const FontData& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.size_px, b.size_px);
  EXPECT_EQ(a.line_height, b.line_height);
  EXPECT_EQ(a.ascent, b.ascent);
  for (int c = 0; c < 256; ++c) {
    const FontGlyph &x = a.glyphs[c], &y = b.glyphs[c];
    EXPECT_TRUE(x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h && x.xoff == y.xoff && x.yoff == y.yoff &&
                x.advance == y.advance)
        << c;
  }
  EXPECT_EQ(a.atlas.width, b.atlas.width);
  EXPECT_EQ(a.atlas.pixels, b.atlas.pixels);
}

std::vector<FontData> Read(const std::vector<uint8_t>& bytes) { return ReadFontArchive(bytes.data(), bytes.size()); }

}  // namespace

TEST(FontArchive, RoundTripOfWhiteAndColouredAtlases) {
  const std::vector<FontData> fonts = {SampleFont("console.font", false), SampleFont("Exocet.font", true)};
  const std::vector<FontData> back = Read(WriteFontArchive(fonts));
  ASSERT_EQ(back.size(), 2u);
  ExpectSame(back[0], fonts[0]);
  ExpectSame(back[1], fonts[1]);
  // Names match without regard to case but must be complete, ".font" included. The result points
  // into the vector, so it is valid only while that vector lives unchanged.
  EXPECT_EQ(FindFont(back, "exocet.FONT"), &back[1]);
  EXPECT_EQ(FindFont(back, "Exocet"), nullptr);
  EXPECT_TRUE(Read(WriteFontArchive({})).empty());
}

TEST(FontArchive, DamageIsAFormatError) {
  const std::vector<uint8_t> good = WriteFontArchive({SampleFont("a.font", false), SampleFont("b.font", true)});
  // Every cut, however short, is reported rather than read past.
  for (size_t n = 0; n < good.size(); ++n) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    ASSERT_THROW(Read(cut), FormatError) << n;
  }
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // Offsets into the first font: 8 header, 1 + 6 name, 6 metrics, 4 atlas size, 256 x 14 glyphs.
  const size_t glyph_a = 8 + 7 + 6 + 4 + 'A' * 14;
  // Works out as 8 + 7 + 6 + 4 = 25 for the glyph table and 25 + 256 * 14 = 3609 for the kind
  // byte. Four size bytes follow it, then the packed pixels. The glyph case writes x = 15 for 'A',
  // whose width of 5 then reaches column 20 of 16. A change to the format or to the first font's
  // name moves these offsets.
  const size_t atlas_kind = 8 + 7 + 6 + 4 + 256 * 14;
  const Case cases[] = {
      {"magic", 0, 'X'},
      {"version", 4, 2},
      {"glyph outside the atlas", glyph_a, 15},
      {"atlas kind", atlas_kind, 7},
      {"packed size", atlas_kind + 4, 0x7F},
      {"zlib stream", atlas_kind + 5 + 4, 0xFF},
      {"name length 0", 8, 0},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so that one damaged byte is tested at a time.
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    EXPECT_THROW(Read(bad), FormatError) << c.what;
  }
  std::vector<uint8_t> trailing = good;
  // One byte too many is an error as well: the archive has to end where its last font ends.
  trailing.push_back(0);
  EXPECT_THROW(Read(trailing), FormatError);
}

#ifdef FERRODUNE_TEST_DATA
#include <filesystem>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"

// The archives the font tool built for the game: the names the game asks for,
// and every printable ASCII character present.
TEST(FontArchive, GeneratedArchivesHoldTheGamesFonts) {
  struct Case {
    const char* file;
    bool scrambled;
    const char* font;
  };
  const Case cases[] = {
      {"fonts.fnt", true, "console.font"},   {"font2.vtdb", false, "arialblack.font"},
      {"font3.vtdb", false, "Exocet.font"},  {"font4.vtdb", false, "Anonymous.font"},
      {"font5.vtdb", false, "Verdana.font"},
  };
  const std::filesystem::path folder = std::filesystem::path(FERRODUNE_TEST_DATA) / "system";
  // Only this one file is probed. If it exists and another archive is missing, the test fails
  // instead of being skipped.
  if (!std::filesystem::exists(folder / "font2.vtdb")) GTEST_SKIP() << "fonts not built";
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = ReadFileBytes((folder / c.file).string());
    if (c.scrambled) UnscrambleBytes(bytes, scramble_keys::kFonts);
    const std::vector<FontData> fonts = Read(bytes);
    const FontData* font = FindFont(fonts, c.font);
    ASSERT_NE(font, nullptr) << c.file;
    EXPECT_GT(font->line_height, 0);
    // 33 to 126 are the visible characters. The space is checked apart, since it needs an advance
    // but no width.
    for (int ch = 33; ch < 127; ++ch) {
      EXPECT_GT(font->glyphs[ch].w, 0) << c.font << " " << static_cast<char>(ch);
      EXPECT_GT(font->glyphs[ch].advance, 0) << c.font << " " << static_cast<char>(ch);
    }
    EXPECT_GT(font->glyphs[' '].advance, 0);
  }
}
#endif
