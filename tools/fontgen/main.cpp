// fontgen: rasterizes the game's bitmap fonts with FreeType from a text source
// in assets/fonts/ and writes one font archive (docs/font_archive.md).
//   fontgen --source assets/fonts/font2.vtdb.toml --font-dir DIR --out FILE [--preview PNG]
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "formats/font_archive.h"

namespace fs = std::filesystem;

namespace {

// Windows-1252 extras for the otherwise empty codes 128..159 (0: none).
constexpr std::array<uint16_t, 32> kCp1252 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Picks both the FreeType load target (how outlines are hinted) and the render mode in
// RenderGlyph. Mono yields coverage of only 0 or 255; the other two give grey edges.
enum class RenderMode { Mono, Light, Normal };

// One [[font]] entry of the source. ReadSource passes its own fallbacks to value_or, equal to the
// defaults here, so a changed default has to be changed in both places.
struct FontSpec {
  std::string name;
  std::vector<std::string> faces;  // first one found under the font folder wins
  int size_px = 12;
  int line_height = 0;  // 0: the face's own
  RenderMode render = RenderMode::Normal;
  double embolden = 0;  // extra stroke in pixels
  int atlas_width = 256;
};

struct ArchiveSpec {
  bool scrambled = false;
  std::vector<FontSpec> fonts;
};

// Turns the TOML source into specs. Parse errors, a missing or empty font list, a nameless font
// and an unknown render mode all throw, so main stops before anything is written. "face" may be
// one string or an array in order of preference.
ArchiveSpec ReadSource(const std::string& path) {
  const toml::table doc = toml::parse_file(path);
  ArchiveSpec spec;
  spec.scrambled = doc["scrambled"].value_or(false);
  const toml::array* fonts = doc["font"].as_array();
  if (!fonts || fonts->empty()) throw std::runtime_error(path + ": no [[font]] entries");
  for (const toml::node& node : *fonts) {
    const toml::table& t = *node.as_table();
    FontSpec f;
    f.name = t["name"].value_or(std::string());
    if (f.name.empty()) throw std::runtime_error(path + ": a font without a name");
    if (const toml::array* faces = t["face"].as_array())
      for (const toml::node& face : *faces) f.faces.push_back(face.value_or(std::string()));
    else if (auto face = t["face"].value<std::string>())
      f.faces.push_back(*face);
    f.size_px = t["size_px"].value_or(12);
    f.line_height = t["line_height"].value_or(0);
    f.embolden = t["embolden"].value_or(0.0);
    f.atlas_width = t["atlas_width"].value_or(256);
    const std::string render = t["render"].value_or(std::string("normal"));
    if (render == "mono")
      f.render = RenderMode::Mono;
    else if (render == "light")
      f.render = RenderMode::Light;
    else if (render == "normal")
      f.render = RenderMode::Normal;
    else
      throw std::runtime_error(path + ": unknown render mode '" + render + "'");
    spec.fonts.push_back(std::move(f));
  }
  return spec;
}

// Owns the FreeType library for the length of the run. It has to outlive each FtFace, which holds
// because BuildFont closes its face before it returns.
struct FtLibrary {
  FT_Library lib = nullptr;
  FtLibrary() {
    if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType did not start");
  }
  ~FtLibrary() { FT_Done_FreeType(lib); }
};

// Closes the face on every way out of BuildFont, including the throws; the null check covers a
// face that was never opened.
struct FtFace {
  FT_Face face = nullptr;
  ~FtFace() {
    if (face) FT_Done_Face(face);
  }
};

// A glyph copied out of FreeType: coverage holds w * h bytes, row by row without padding. left and
// top run from the pen position on the baseline to the bitmap's top left corner, with top counted
// upwards.
struct Rendered {
  int code = 0;
  int w = 0, h = 0, left = 0, top = 0, advance = 0;
  std::vector<uint8_t> coverage;
};

std::string FindFace(const FontSpec& f, const fs::path& font_dir) {
  for (const std::string& face : f.faces)
    if (fs::exists(font_dir / face)) return (font_dir / face).string();
  std::string tried;
  for (const std::string& face : f.faces) tried += " " + (font_dir / face).string();
  throw std::runtime_error(f.name + ": no face file found, tried" + tried);
}

// Loads, optionally thickens and renders one character. A character the face lacks comes back with
// zero size and zero advance, so it takes no atlas space and no substitute box is drawn.
Rendered RenderGlyph(FT_Face face, const FontSpec& f, int code, uint32_t unicode) {
  Rendered r;
  r.code = code;
  const FT_UInt index = FT_Get_Char_Index(face, unicode);
  if (index == 0) return r;
  // Bitmaps embedded in the face are skipped, since the emboldening below works on outlines only.
  FT_Int32 load = FT_LOAD_NO_BITMAP;
  FT_Render_Mode mode = FT_RENDER_MODE_NORMAL;
  switch (f.render) {
    case RenderMode::Mono:
      load |= FT_LOAD_TARGET_MONO;
      mode = FT_RENDER_MODE_MONO;
      break;
    case RenderMode::Light:
      load |= FT_LOAD_TARGET_LIGHT;
      mode = FT_RENDER_MODE_LIGHT;
      break;
    case RenderMode::Normal: load |= FT_LOAD_TARGET_NORMAL; break;
  }
  if (FT_Load_Glyph(face, index, load)) throw std::runtime_error(f.name + ": glyph " + std::to_string(code));
  FT_GlyphSlot slot = face->glyph;
  // FreeType measures in 1/64 pixel here, so an embolden of 0.5 becomes 32. Zero or negative
  // values leave the outline alone.
  const FT_Pos extra = std::lround(f.embolden * 64);
  if (extra > 0 && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Only the horizontal strokes' width grows, so glyph heights stay put; the advance grows by
    // the same amount to keep the gaps between letters.
    FT_Outline_EmboldenXY(&slot->outline, extra, 0);
    slot->advance.x += extra;
  }
  if (FT_Render_Glyph(slot, mode)) throw std::runtime_error(f.name + ": render " + std::to_string(code));
  const FT_Bitmap& bm = slot->bitmap;
  r.advance = static_cast<int>(std::lround(slot->advance.x / 64.0));
  r.w = static_cast<int>(bm.width);
  r.h = static_cast<int>(bm.rows);
  r.left = slot->bitmap_left;
  r.top = slot->bitmap_top;
  r.coverage.resize(static_cast<size_t>(r.w) * r.h);
  for (int y = 0; y < r.h; ++y) {
    // Rows are pitch bytes apart, which can differ from the width. The buffer belongs to the glyph
    // slot and is reused by the next load, hence the copy.
    const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    for (int x = 0; x < r.w; ++x) {
      const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
      // Mono bitmaps pack eight pixels to a byte, leftmost in the highest bit: x = 10 reads byte
      // 1, shifted right by 5.
      const uint8_t v = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      r.coverage[static_cast<size_t>(y) * r.w + x] = v;
    }
  }
  return r;
}

// Renders codes 32 to 255, packs the non-empty glyphs into one atlas and records where each one
// lies and how it is placed on a line.
FontData BuildFont(FT_Library lib, const FontSpec& f, const fs::path& font_dir) {
  FtFace face;
  const std::string path = FindFace(f, font_dir);
  if (FT_New_Face(lib, path.c_str(), 0, &face.face)) throw std::runtime_error("cannot open " + path);
  if (FT_Set_Pixel_Sizes(face.face, 0, static_cast<FT_UInt>(f.size_px)))
    throw std::runtime_error(path + ": cannot set size");

  FontData font;
  font.name = f.name;
  font.size_px = f.size_px;
  const FT_Size_Metrics& m = face.face->size->metrics;
  // Rounds 1/64 pixels up to whole ones: 720 (11.25 px) gives 783 / 64 = 12. The descender is
  // negative below the baseline, so subtracting it below adds its depth.
  font.ascent = static_cast<int>((m.ascender + 63) / 64);
  const int natural = static_cast<int>((m.ascender - m.descender + 63) / 64);
  font.line_height = f.line_height > 0 ? f.line_height : natural;

  std::vector<Rendered> glyphs;
  for (int code = 32; code < 256; ++code) {
    uint32_t unicode = static_cast<uint32_t>(code);
    // Code 127 is skipped, 128 to 159 go through the table, and the rest equal their Unicode
    // values.
    if (code >= 127 && code < 160) unicode = code == 127 ? 0 : kCp1252[code - 128];
    if (unicode == 0) continue;
    if (code == 0xA0) unicode = ' ';  // no-break space looks like a space
    Rendered r = RenderGlyph(face.face, f, code, unicode);
    // Stored before the size test, so a space, which has no pixels, still moves the pen.
    font.glyphs[code].advance = static_cast<int16_t>(r.advance);
    if (r.w > 0 && r.h > 0) glyphs.push_back(std::move(r));
  }

  // Shelf packing, tallest first, a pixel of air around each cell so smooth
  // filtering never bleeds a neighbour in.
  std::vector<size_t> order(glyphs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices leaves glyphs in place, and the stable sort keeps equal heights in code order,
  // so the layout is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return glyphs[a].h > glyphs[b].h; });
  int x = 1, y = 1, shelf = 0;
  for (size_t i : order) {
    Rendered& r = glyphs[i];
    if (r.w + 2 > f.atlas_width) throw std::runtime_error(f.name + ": glyph wider than the atlas");
    // The extra 1 keeps the right margin: in a 256 wide atlas at x = 200, a 55 wide glyph fits
    // exactly and a 56 wide one starts a new shelf.
    if (x + r.w + 1 > f.atlas_width) {
      x = 1;
      y += shelf + 1;
      shelf = 0;
    }
    FontGlyph& g = font.glyphs[r.code];
    g.x = static_cast<uint16_t>(x);
    g.y = static_cast<uint16_t>(y);
    g.w = static_cast<uint16_t>(r.w);
    g.h = static_cast<uint16_t>(r.h);
    g.xoff = static_cast<int16_t>(r.left);
    // Turns the height above the baseline into a distance down from the top of the line: ascent 12
    // and top 9 give 3.
    g.yoff = static_cast<int16_t>(font.ascent - r.top);
    x += r.w + 1;
    shelf = std::max(shelf, r.h);
  }
  const int height = y + shelf + 1;
  // Empty pixels are transparent white, like the glyph pixels apart from alpha, so filtering at
  // the edges mixes in no dark colour.
  font.atlas.Resize(f.atlas_width, height, 0x00FFFFFFu);
  font.atlas.bits = 32;
  for (const Rendered& r : glyphs) {
    const FontGlyph& g = font.glyphs[r.code];
    for (int gy = 0; gy < r.h; ++gy)
      for (int gx = 0; gx < r.w; ++gx)
        font.atlas.At(g.x + gx, g.y + gy) =
            (static_cast<uint32_t>(r.coverage[static_cast<size_t>(gy) * r.w + gx]) << 24) | 0x00FFFFFFu;
  }
  return font;
}

// A sheet with each font's atlas and a few sample lines set with its metrics.
void WritePreview(const std::vector<FontData>& fonts, const std::string& path) {
  // The escapes are single Windows-1252 bytes, matching the glyph codes; \x80 and \x85 test the
  // table above. The height sum below counts two lines per font, so it must follow this list.
  const char* lines[] = {"The quick brown fox jumps over the lazy dog 0123456789",
                         "SCORE 12500  TIME 03:41  Mission 7: Outpost \xC4\xD6\xDC \xE9\xE8\xE7 \xDF \x80 \x85"};
  int width = 640, height = 4;
  for (const FontData& f : fonts) height += f.atlas.height + 2 * f.line_height + 12;
  TBitmapExAJPG sheet;
  sheet.Resize(width, height, 0xFF202830u);
  // Lays src over the sheet by its alpha and keeps the result opaque: white at alpha 128 over 0x20
  // gives 143. Pixels off the sheet are dropped, which cuts long sample lines at the right edge.
  auto blend = [&sheet](int px, int py, uint32_t src) {
    if (px < 0 || py < 0 || px >= sheet.width || py >= sheet.height) return;
    const uint32_t a = src >> 24;
    uint32_t& d = sheet.At(px, py);
    uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) {
      const uint32_t c = (((src >> s) & 0xFF) * a + ((d >> s) & 0xFF) * (255 - a)) / 255;
      out |= c << s;
    }
    d = out;
  };
  int top = 4;
  for (const FontData& f : fonts) {
    for (int y = 0; y < f.atlas.height; ++y)
      for (int x = 0; x < f.atlas.width && x + 4 < width; ++x) blend(4 + x, top + y, f.atlas.At(x, y));
    top += f.atlas.height + 4;
    for (const char* line : lines) {
      int pen = 4;
      for (const char* p = line; *p; ++p) {
        // The cast keeps bytes above 127 from becoming negative indices where char is signed.
        const FontGlyph& g = f.glyphs[static_cast<unsigned char>(*p)];
        for (int y = 0; y < g.h; ++y)
          for (int x = 0; x < g.w; ++x) blend(pen + g.xoff + x, top + g.yoff + y, f.atlas.At(g.x + x, g.y + y));
        pen += g.advance;
      }
      top += f.line_height;
    }
    top += 8;
  }
  sheet.SaveToFile(path);
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, out, preview;
  fs::path font_dir = "/usr/share/fonts/truetype";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--source")
      source = argv[i + 1];
    else if (arg == "--out")
      out = argv[i + 1];
    else if (arg == "--font-dir")
      font_dir = argv[i + 1];
    else if (arg == "--preview")
      preview = argv[i + 1];
    else {
      std::cerr << "fontgen: unknown option " << arg << "\n";
      return 2;
    }
  }
  // Either output alone is enough, so a preview can be made without writing an archive.
  if (source.empty() || (out.empty() && preview.empty())) {
    std::cerr << "usage: fontgen --source SPEC.toml [--font-dir DIR] [--out ARCHIVE] [--preview PNG]\n";
    return 2;
  }
  try {
    const ArchiveSpec spec = ReadSource(source);
    FtLibrary ft;
    std::vector<FontData> fonts;
    for (const FontSpec& f : spec.fonts) fonts.push_back(BuildFont(ft.lib, f, font_dir));
    if (!out.empty()) {
      std::vector<uint8_t> bytes = WriteFontArchive(fonts);
      // Scrambling works on the finished archive bytes, so it has to come after WriteFontArchive
      // and before the write.
      if (spec.scrambled) ScrambleBytes(bytes, scramble_keys::kFonts);
      const fs::path folder = fs::path(out).parent_path();
      // A bare file name has an empty parent path, and then there is no folder to create.
      if (!folder.empty()) fs::create_directories(folder);
      WriteFileAtomic(out, bytes);
    }
    if (!preview.empty()) WritePreview(fonts, preview);
  } catch (const std::exception& e) {
    std::cerr << "fontgen: " << source << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
