/*
 * Reads the art table from TOML into checked entries, stopping with an exception at the first bad
 * one. LoadManifest takes each image table in turn, leans on ReadPair and ParseScramble for single
 * fields, and passes keys it does not know on to the recipe as text. The checks run in a fixed
 * order, since the row arithmetic divides by sizes tested just before it. The other two functions
 * answer small questions about an entry: its file extension and its scrambler start key.
 */
#include "manifest.h"

#include <toml++/toml.h>
#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

#include "formats/crypt_lib.h"

namespace art {

std::string ArtEntry::Extension() const {
  auto dot = file.rfind('.');
  std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

uint16_t ScrambleKey(Scramble kind) {
  switch (kind) {
    case Scramble::MenuAndPlayer: return scramble_keys::kMenuAndPlayer;
    case Scramble::CursorConsole: return scramble_keys::kCursorConsole;
    case Scramble::ExplosionWalls: return scramble_keys::kExplosionWalls;
    case Scramble::Other: return scramble_keys::kOther;
    case Scramble::None: break;
  }
  return 0;
}

namespace {

Scramble ParseScramble(const std::string& s, const std::string& file) {
  if (s.empty() || s == "none") return Scramble::None;
  if (s == "menu_player") return Scramble::MenuAndPlayer;
  if (s == "cursor_console") return Scramble::CursorConsole;
  if (s == "explosion_walls") return Scramble::ExplosionWalls;
  if (s == "other") return Scramble::Other;
  throw std::runtime_error(file + ": unknown scramble kind '" + s + "'");
}

void ReadPair(const toml::table& t, const char* key, int& a, int& b, const std::string& file) {
  const toml::array* arr = t[key].as_array();
  if (!arr || arr->size() != 2) throw std::runtime_error(file + ": '" + key + "' must be [width, height]");
  // An element that cannot be read as an integer becomes 0, so the positive test below rejects it
  // too.
  a = static_cast<int>((*arr)[0].value_or<int64_t>(0));
  b = static_cast<int>((*arr)[1].value_or<int64_t>(0));
  if (a <= 0 || b <= 0) throw std::runtime_error(file + ": '" + key + "' must be positive");
}

}  // namespace

Manifest LoadManifest(const std::string& path) {
  Manifest m;
  toml::table root;
  try {
    root = toml::parse_file(path);
  } catch (const toml::parse_error& e) {
    throw std::runtime_error(path + ": " + std::string(e.description()));
  }
  const toml::array* images = root["image"].as_array();
  if (!images) throw std::runtime_error(path + ": no [[image]] entries");
  for (const toml::node& node : *images) {
    const toml::table* t = node.as_table();
    if (!t) throw std::runtime_error(path + ": [[image]] must be a table");
    ArtEntry e;
    e.file = (*t)["file"].value_or<std::string>("");
    if (e.file.empty()) throw std::runtime_error(path + ": entry without 'file'");
    ReadPair(*t, "pattern", e.pattern_w, e.pattern_h, e.file);
    if (t->contains("texture")) {
      ReadPair(*t, "texture", e.texture_w, e.texture_h, e.file);
    } else {
      e.texture_w = e.pattern_w;
      e.texture_h = e.pattern_h;
    }
    // Past this test Columns() is at least 1, so the row division below cannot divide by zero.
    if (e.pattern_w > e.texture_w || e.pattern_h > e.texture_h)
      throw std::runtime_error(e.file + ": pattern larger than texture");
    if (e.texture_w > kMaxFileSide || e.texture_h > kMaxFileSide)
      throw std::runtime_error(e.file + ": texture larger than " + std::to_string(kMaxFileSide));
    const int64_t count = (*t)["count"].value_or<int64_t>(1);
    if (count < 1) throw std::runtime_error(e.file + ": 'count' must be at least 1");
    // Rounds up to whole rows: 10 patterns of 48x48 on a 128 wide texture sit 2 to a row, so (10 +
    // 1) / 2 = 5 rows and a file 240 pixels high.
    const int64_t rows = (count + e.Columns() - 1) / e.Columns();
    if (rows * e.pattern_h > kMaxFileSide)
      throw std::runtime_error(e.file + ": " + std::to_string(count) + " patterns make the file " +
                               std::to_string(rows * e.pattern_h) + " pixels high");
    e.count = static_cast<int>(count);
    e.scramble = ParseScramble((*t)["scramble"].value_or<std::string>("none"), e.file);
    e.format = static_cast<int>((*t)["format"].value_or<int64_t>(5));
    if (e.format != 1 && e.format != 5 && e.format != 7)
      throw std::runtime_error(e.file + ": 'format' must be 1, 5 or 7");
    e.recipe = (*t)["recipe"].value_or<std::string>("");
    if (e.recipe.empty()) throw std::runtime_error(e.file + ": no recipe");
    // A key missing from this set is handed to the recipe as a parameter, so a new table field
    // must be added here as well.
    static const std::set<std::string> kTableKeys = {"file",     "pattern", "texture", "count",
                                                     "scramble", "format",  "recipe"};
    for (const auto& [key, value] : *t) {
      const std::string k(key.str());
      if (kTableKeys.count(k)) continue;
      if (auto s = value.value<std::string>()) {
        e.params[k] = *s;
      } else if (auto d = value.value<double>()) {
        std::ostringstream text;
        // Default stream formatting keeps six significant digits; Ctx::Num turns the text back
        // into a number.
        text << *d;
        e.params[k] = text.str();
      } else {
        throw std::runtime_error(e.file + ": parameter '" + k + "' must be a string or a number");
      }
    }
    // Compared before the push, so an entry never meets itself.
    for (const ArtEntry& other : m.entries)
      if (other.file == e.file) throw std::runtime_error(e.file + ": listed twice");
    m.entries.push_back(std::move(e));
  }
  return m;
}

}  // namespace art
