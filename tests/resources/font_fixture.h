/*
 * Builds small fonts in memory, packs them with WriteFontArchive and stores them under a game's
 * data paths. WriteTestFonts writes the full good set. WriteFontFile can afterwards replace a
 * single archive, which is how tests damage one file and leave the others intact.
 */
#pragma once
// The five font archives LoadFonts needs, written into a test's data folder,
// so start-up can get past its fatal font check without the data build.
#include <filesystem>
#include <string>
#include <vector>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "formats/font_archive.h"
#include "game/game.h"

inline FontData TestFont(const std::string& name) {
  FontData f;
  f.name = name;
  f.size_px = 12;
  f.line_height = 15;
  f.ascent = 11;
  f.atlas.Resize(8, 8, 0xFFFFFFFFu);
  // The one glyph in the font, with an advance of 5 that a test can look for after loading.
  f.glyphs['A'] = {.x = 0, .y = 0, .w = 4, .h = 6, .xoff = 0, .yoff = 2, .advance = 5};
  return f;
}

inline void WriteFontFile(Game& g, const std::string& game_path, const std::vector<FontData>& fonts, bool scrambled) {
  std::vector<uint8_t> bytes = WriteFontArchive(fonts);
  // Of the set below only fonts.fnt is stored scrambled. The other four are written as they are.
  if (scrambled) ScrambleBytes(bytes, scramble_keys::kFonts);
  const std::string path = g.Path(game_path);
  // Must come before the write, since a new test folder need not have data\system yet.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFileAtomic(path, bytes);
}

inline void WriteTestFonts(Game& g) {
  WriteFontFile(g, "data\\system\\fonts.fnt", {TestFont("console.font")}, true);
  WriteFontFile(g, "data\\system\\font2.vtdb", {TestFont("arialblack.font")}, false);
  WriteFontFile(g, "data\\system\\font3.vtdb", {TestFont("other.font"), TestFont("Exocet.font")}, false);
  WriteFontFile(g, "data\\system\\font4.vtdb", {TestFont("Anonymous.font")}, false);
  WriteFontFile(g, "data\\system\\font5.vtdb", {TestFont("Verdana.font")}, false);
}
