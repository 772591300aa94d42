/*
 * Translates between readable TOML map text and the MapFileData record that the binary map encoder
 * and decoder use. ParseMapSource parses the TOML, then fills the record section by section
 * through a Reader, which checks types, ranges and unknown keys; the first problem throws
 * MapSourceError and no partial map is returned. WriteMapSource goes the other way, giving symbols
 * to the distinct tiles and bonuses it meets and noting in a list what the source has no key for.
 * Both directions share the legends, the scenery field table and the channel table, so a change
 * there affects reading and writing together. Defaults must agree as well, because the writer
 * leaves out many values that the reader will fill in.
 */
#include "map_source.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

// ---------------------------------------------------------------- legends

// Object codes and their grid letters; codes without a letter go to [[object]].
constexpr std::array<std::pair<int, char>, 28> kObjects{{
    {0, '.'},  {1, '1'},  {2, '2'},  {3, '3'},  {4, 'w'},  {5, 'a'},  {6, 'b'},  {7, 'c'},  {8, 'd'},  {9, 'e'},
    {10, 'f'}, {11, 'g'}, {12, 'h'}, {13, 'i'}, {14, 'j'}, {15, 'k'}, {16, 'l'}, {17, 'm'}, {18, 'S'}, {19, 'n'},
    {20, 'p'}, {21, 'W'}, {22, 'q'}, {23, 'r'}, {24, 'o'}, {25, 'B'}, {26, 's'}, {27, 'H'},
}};

// Returns -1 for a letter outside the legend, which ReadGrid turns into an error. The '.' of an
// empty place is itself in the legend as code 0, so it needs no special case.
int ObjectCode(char symbol) {
  for (auto [code, ch] : kObjects)
    if (ch == symbol) return code;
  return -1;
}

// Bonus choice names, by choice index; the unnamed indices lay nothing.
constexpr std::array<const char*, kBonusChoices> kBonusNames{
    "bomb_plus", "dist_bomb", "fire_plus",  "",          "health_plus", "live_plus",  "speed_plus",
    "push_bomb", "freeze",    "50_scores",  "100_scores", "200_scores", "stop_bomb",  "bonus_ticks",
    "lemon",     "",          "",           "",          "",            "",           ""};

// WriteMapSource hands these out by position, so the characters must be distinct. They must also
// be single bytes other than '.' and space, because ReadGrid measures a cell as three bytes,
// splits cells at white space and takes '.' as nothing.
constexpr const char* kTileSymbols = "#%&@=+$ABCDEFGHIJKLMNOPQRSTUVXYZ0456789<>^~!?;:|/";
// Characters may appear in the tile set too: the place within a cell decides which table a symbol
// is looked up in.
constexpr const char* kBonusSymbols = "*fbhlsvxz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZacdegijkmnopqrtuy+-!?$%&@#";

// The position in this table is the number stored in header.kind, so "training" is 2. Reordering
// the entries would change the meaning of existing maps.
constexpr std::array<const char*, 4> kKinds{"none", "story", "training", "survival"};

// ---------------------------------------------------------------- text

// Map texts are single bytes; the source is UTF-8. Bytes 128..255 are taken as Latin-1.
std::string ToUtf8(const std::string& bytes) {
  std::string out;
  for (unsigned char ch : bytes) {
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else {
      // A Latin-1 byte becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 =
      // 0xA9.
      out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

// Builds a TOML basic string. The text is turned into UTF-8 before escaping, so the bytes of a
// two-byte character pass through the default branch unchanged.
std::string Quote(const std::string& bytes) {
  std::string out = "\"";
  for (char c : ToUtf8(bytes)) {
    const unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04X", u);
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

std::string Float(float f) {
  char buf[32];
  // Nine significant digits are enough to bring back the same float when the text is read again.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  std::string s = buf;
  // Without a point or exponent the text would be a TOML integer, so 3 becomes 3.0. Forms such as
  // 1e+10, inf and nan already contain one of the listed letters and stay as they are.
  if (s.find_first_of(".eEni") == std::string::npos) s += ".0";
  return s;
}

// ---------------------------------------------------------------- reading helpers

class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Messages read like "castle.toml: [grid] row 3: needs 17 cells, has 16". Since this never
  // returns, callers use a pointer or value straight after its check without a further branch.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw MapSourceError(source_ + ": " + where + ": " + what);
  }

  // Every key of `t` must be one of `known`.
  void OnlyKeys(const toml::table& t, const std::string& where, std::initializer_list<const char*> known) const {
    for (const auto& [key, node] : t) {
      (void)node;
      bool ok = false;
      for (const char* k : known) ok = ok || key.str() == k;
      // Without this a misspelt optional key would be passed over and its default used in silence.
      if (!ok) Fail(where, "unknown key '" + std::string(key.str()) + "'");
    }
  }

  // A missing key returns def without a range check, so a caller may pass a default outside
  // lo..hi. Both limits are inclusive.
  int64_t Int(const toml::table& t, const std::string& where, const char* key, int64_t def, int64_t lo,
              int64_t hi) const {
    const toml::node* n = t.get(key);
    if (n == nullptr) return def;
    std::optional<int64_t> v = n->value<int64_t>();
    // Flags stored as numbers may also be written as true or false, giving 1 or 0.
    if (!v && n->is_boolean()) v = *n->value<bool>() ? 1 : 0;
    if (!v) Fail(where, std::string("'") + key + "' must be an integer");
    if (*v < lo || *v > hi)
      Fail(where, std::string("'") + key + "' = " + std::to_string(*v) + " is outside " + std::to_string(lo) +
                      ".." + std::to_string(hi));
    return *v;
  }

  bool Bool(const toml::table& t, const std::string& where, const char* key, bool def) const {
    const toml::node* n = t.get(key);
    if (n == nullptr) return def;
    if (n->is_boolean()) return *n->value<bool>();
    // WriteMapSource writes the active flag of a switched-off zone as `active = 0`, so integers
    // must be accepted here.
    if (n->is_integer()) return *n->value<int64_t>() != 0;
    Fail(where, std::string("'") + key + "' must be true or false");
  }

  // A text field of at most `max` bytes.
  std::string Text(const toml::table& t, const std::string& where, const char* key, const std::string& def,
                   int max) const {
    const toml::node* n = t.get(key);
    if (n == nullptr) return def;
    const std::optional<std::string> v = n->value<std::string>();
    if (!v) Fail(where, std::string("'") + key + "' must be a string");
    // The limit applies to map bytes, after conversion. An accented Latin-1 letter takes two bytes
    // in the source but counts as one.
    const std::string bytes = FromUtf8(*v, where);
    if (static_cast<int>(bytes.size()) > max)
      Fail(where, std::string("'") + key + "' is longer than " + std::to_string(max) + " characters");
    return bytes;
  }

  // A missing key gives an empty list before the counts are looked at, so optional lists such as
  // links and cycle_colours may be left out. A key that is present must hold between min_n and
  // max_n integers, both inclusive.
  std::vector<int64_t> Ints(const toml::table& t, const std::string& where, const char* key, size_t min_n,
                            size_t max_n) const {
    std::vector<int64_t> out;
    const toml::node* n = t.get(key);
    if (n == nullptr) return out;
    const toml::array* a = n->as_array();
    if (a == nullptr) Fail(where, std::string("'") + key + "' must be an array of integers");
    for (const toml::node& e : *a) {
      const std::optional<int64_t> v = e.value<int64_t>();
      if (!v) Fail(where, std::string("'") + key + "' must be an array of integers");
      out.push_back(*v);
    }
    if (out.size() < min_n || out.size() > max_n)
      Fail(where, std::string("'") + key + "' needs " + std::to_string(min_n) +
                      (max_n != min_n ? " to " + std::to_string(max_n) : std::string()) + " values");
    return out;
  }

  // The reverse of ToUtf8, which can fail: a map text has one byte per character, so code points
  // above 0xFF have no form in it.
  std::string FromUtf8(const std::string& s, const std::string& where) const {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
        // Joins the five low bits of the lead byte and the six of the next: 0xC3 0xA9 gives (3 <<
        // 6) | 0x29 = 0xE9. The sequence 0xC4 0x81 gives 0x101 and is refused below.
        const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
        if (cp > 0xFF) Fail(where, "text holds a character the game cannot show");
        out.push_back(static_cast<char>(cp));
        // The second byte has been used up, so the loop must not look at it as a character of its
        // own.
        ++i;
      } else {
        // Longer UTF-8 sequences, such as the three bytes of the euro sign, end here.
        Fail(where, "text holds a character the game cannot show");
      }
    }
    return out;
  }

 private:
  std::string source_;
};

// Null means the table is absent, and the caller decides what that means: [tiles] and [bonus] may
// be missing, [map] and [grid] may not. The pointer looks into root and is valid just as long as
// root is.
const toml::table* SubTable(const Reader& rd, const toml::table& root, const char* key) {
  const toml::node* n = root.get(key);
  if (n == nullptr) return nullptr;
  if (!n->is_table()) rd.Fail(key, "must be a table");
  return n->as_table();
}

// Returns the records in the order of the source, as pointers into root. The order carries
// meaning, because scenery names its texture by position. A missing list is the same as an empty
// one.
std::vector<const toml::table*> TableArray(const Reader& rd, const toml::table& root, const char* key) {
  std::vector<const toml::table*> out;
  const toml::node* n = root.get(key);
  if (n == nullptr) return out;
  const toml::array* a = n->as_array();
  if (a == nullptr) rd.Fail(key, "must be written as [[" + std::string(key) + "]]");
  for (const toml::node& e : *a) {
    // A plain array such as `texture = [1, 2]` passes the array test above but holds no tables.
    if (!e.is_table()) rd.Fail(key, "must be written as [[" + std::string(key) + "]]");
    out.push_back(e.as_table());
  }
  if (out.size() > 65535) rd.Fail(key, "more than 65535 records");
  return out;
}

// Counts from 1 for the reader of the message, while indices inside the map count from 0:
// "[[texture]] #1" is the one scenery calls texture 0.
std::string Where(const char* list, size_t i) { return "[[" + std::string(list) + "]] #" + std::to_string(i + 1); }

// A zone: `rect = [x, y, width, height]` in world pixels or `cells = [c0, r0, c1, r1]`.
void ReadZone(const Reader& rd, const toml::table& t, const std::string& where, int32_t& x, int32_t& y,
              int32_t& w, int32_t& h) {
  const bool has_rect = t.get("rect") != nullptr, has_cells = t.get("cells") != nullptr;
  // The two flags are equal when both keys are given and when neither is, so one test refuses both
  // cases.
  if (has_rect == has_cells) rd.Fail(where, "needs either 'rect' or 'cells'");
  if (has_rect) {
    const auto v = rd.Ints(t, where, "rect", 4, 4);
    for (int64_t e : v)
      if (e < INT32_MIN || e > INT32_MAX) rd.Fail(where, "'rect' value out of range");
    // Unlike cells, a rect is not tied to the arena: its numbers are kept as written, within 32
    // bits.
    x = static_cast<int32_t>(v[0]);
    y = static_cast<int32_t>(v[1]);
    w = static_cast<int32_t>(v[2]);
    h = static_cast<int32_t>(v[3]);
    return;
  }
  const auto v = rd.Ints(t, where, "cells", 4, 4);
  // The outer limits on the first and last cell, together with their order, bound all four
  // numbers: columns 0..16 and rows 0..12.
  if (v[0] < 0 || v[2] > 16 || v[1] < 0 || v[3] > 12 || v[2] < v[0] || v[3] < v[1])
    rd.Fail(where, "'cells' must be [first column, first row, last column, last row] inside the arena");
  // Cells are 48 pixels wide and high, and the last cell is part of the zone, hence the + 1. With
  // cells = [2, 1, 4, 1] this gives x = 96, y = 48, width 48 * 3 = 144 and height 48.
  x = static_cast<int32_t>(48 * v[0]);
  y = static_cast<int32_t>(48 * v[1]);
  w = static_cast<int32_t>(48 * (v[2] - v[0] + 1));
  h = static_cast<int32_t>(48 * (v[3] - v[1] + 1));
}

// Instruction texts: lines end with CR LF in the map; the source writes plain new lines.
std::string ToMapLines(const std::string& s) {
  std::string out;
  for (char c : s) {
    // The '\r' is added without looking at what precedes the '\n', so text that already has CR LF
    // would gain a second CR. WriteMapSource therefore tests the round trip before it uses this
    // form.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string FromMapLines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Drops a CR just when an LF follows it; a lone CR stays in the text.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// ---------------------------------------------------------------- scenery fields

struct SceneryField {
  // Serves as the TOML key and is made from the member's C++ name by FERRO_FIELD, so renaming a
  // SceneryItem member renames its key in map sources too.
  const char* name;
  // Inclusive limits, which ReadScenery hands to Reader::Int before set is called.
  int64_t lo, hi;
  // Values travel as int64_t, which is wide enough for signed and unsigned 32-bit fields alike, so
  // one loop can handle members of different types.
  std::function<int64_t(const SceneryItem&)> get;
  std::function<void(SceneryItem&, int64_t)> set;
};

// Makes one table entry from a member name: the key text, its limits, and a pair of functions to
// read and store it. The store casts to the member's own type, so lo and hi must fit that type or
// a checked value would still be cut.
#define FERRO_FIELD(field, lo, hi)                                                                 \
  SceneryField {                                                                                   \
    #field, lo, hi, [](const SceneryItem& s) { return static_cast<int64_t>(s.field); },            \
        [](SceneryItem& s, int64_t v) { s.field = static_cast<decltype(s.field)>(v); }            \
  }

// The table is built on the first call and shared from then on. ReadScenery takes its known keys,
// defaults and limits from here, and WriteMapSource writes keys in this order, so adding a simple
// numeric member takes one new entry.
const std::vector<SceneryField>& SceneryFields() {
  static const std::vector<SceneryField> fields = {
      FERRO_FIELD(texture, 0, 65535),       FERRO_FIELD(layer, 0, 255),         FERRO_FIELD(angle, 0, 255),
      FERRO_FIELD(zoom, 0, 65535),          FERRO_FIELD(rgb, 0, 0xFFFFFFFF),    FERRO_FIELD(alpha, 0, 0xFFFFFFFF),
      FERRO_FIELD(effect, 0, 0xFFFFFFFF),   FERRO_FIELD(x, -32768, 32767),      FERRO_FIELD(dx, -32768, 32767),
      FERRO_FIELD(y, -32768, 32767),        FERRO_FIELD(dy, -32768, 32767),     FERRO_FIELD(pattern, 0, 255),
      FERRO_FIELD(frame_anim, 0, 255),      FERRO_FIELD(frame_count, 0, 255),   FERRO_FIELD(frame_delay, 0, 255),
      FERRO_FIELD(frame_counter, 0, 255),   FERRO_FIELD(cycle, 0, 255),         FERRO_FIELD(cycle_index, 0, 255),
      FERRO_FIELD(cycle_steps, 0, 65535),   FERRO_FIELD(cycle_step, 0, 255),    FERRO_FIELD(cycle_count, 0, 255),
      FERRO_FIELD(reserved1, 0, 65535),     FERRO_FIELD(src_x, INT32_MIN, INT32_MAX),
      FERRO_FIELD(src_y, INT32_MIN, INT32_MAX), FERRO_FIELD(flip, 0, 255),      FERRO_FIELD(mirror, 0, 255),
      FERRO_FIELD(reserved2, 0, 255),       FERRO_FIELD(free_quad, 0, 255),     FERRO_FIELD(repeat_x, 0, 255),
      FERRO_FIELD(repeat_y, 0, 255),
  };
  return fields;
}
#undef FERRO_FIELD

// Fields whose names say hex reads better.
bool IsColourField(const char* name) {
  // Copied into a std::string so that == compares the characters and not the pointers. This
  // affects writing alone: the reader takes decimal and hex integers alike.
  const std::string n = name;
  return n == "rgb" || n == "alpha" || n == "effect";
}

// Pairs a TOML key with a pointer to member, so a loop can reach the same channel in whichever
// item it holds, as s.*(c.member).
struct ChannelRef {
  const char* name;
  AnimChannel SceneryItem::*member;
};
constexpr std::array<ChannelRef, 7> kChannels{{
    {"alpha_anim", &SceneryItem::alpha_channel},
    {"zoom_anim", &SceneryItem::zoom_channel},
    {"angle_anim", &SceneryItem::angle_channel},
    {"dx_anim", &SceneryItem::dx_channel},
    {"dy_anim", &SceneryItem::dy_channel},
    {"src_x_anim", &SceneryItem::src_x_channel},
    {"src_y_anim", &SceneryItem::src_y_channel},
}};

// Starts from a default SceneryItem and overwrites what the table names. Key names are checked
// first, against both shared tables.
SceneryItem ReadScenery(const Reader& rd, const toml::table& t, const std::string& where) {
  SceneryItem s;
  for (const auto& [key, node] : t) {
    (void)node;
    const std::string k(key.str());
    // These two keys hold arrays and have no entry in the field or channel tables, so they are
    // named here and read separately below.
    bool known = k == "cycle_colours" || k == "corners";
    for (const SceneryField& f : SceneryFields()) known = known || k == f.name;
    for (const ChannelRef& c : kChannels) known = known || k == c.name;
    if (!known) rd.Fail(where, "unknown key '" + k + "'");
  }
  // The default is the value the fresh item already has. WriteMapSource omits fields equal to
  // those of a default item, so the two must keep using the same starting point.
  for (const SceneryField& f : SceneryFields()) f.set(s, rd.Int(t, where, f.name, f.get(s), f.lo, f.hi));
  const auto colours = rd.Ints(t, where, "cycle_colours", 0, 10);
  for (size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] < 0 || colours[i] > 0xFFFFFFFF) rd.Fail(where, "'cycle_colours' value out of range");
    // Colours fill the slots from the front; slots beyond the list keep the item's default.
    s.cycle_colours[i] = static_cast<uint32_t>(colours[i]);
  }
  for (const ChannelRef& c : kChannels) {
    const toml::node* n = t.get(c.name);
    if (n == nullptr) continue;
    if (!n->is_table()) rd.Fail(where, std::string("'") + c.name + "' must be a table");
    const toml::table& ct = *n->as_table();
    const std::string cw = where + " " + c.name;
    rd.OnlyKeys(ct, cw, {"enable", "mode", "period", "base", "amplitude", "reserved"});
    // A reference into s, so the assignments below change the item itself.
    AnimChannel& a = s.*(c.member);
    // Naming a channel switches it on unless enable says otherwise. The writer always puts enable
    // in the table, so a channel that is off but has other values set survives the round trip.
    a.enable = static_cast<uint8_t>(rd.Int(ct, cw, "enable", 1, 0, 255));
    a.mode = static_cast<uint8_t>(rd.Int(ct, cw, "mode", 0, 0, 255));
    a.reserved = static_cast<uint16_t>(rd.Int(ct, cw, "reserved", 0, 0, 65535));
    a.period = static_cast<int32_t>(rd.Int(ct, cw, "period", 0, INT32_MIN, INT32_MAX));
    a.base = static_cast<int32_t>(rd.Int(ct, cw, "base", 0, INT32_MIN, INT32_MAX));
    a.amplitude = static_cast<int32_t>(rd.Int(ct, cw, "amplitude", 0, INT32_MIN, INT32_MAX));
  }
  if (const toml::node* n = t.get("corners")) {
    const toml::array* a = n->as_array();
    // Corners come all four together or not at all; without the key the item keeps its defaults.
    if (a == nullptr || a->size() != 4) rd.Fail(where, "'corners' needs four { x, y, colour } tables");
    for (size_t i = 0; i < 4; ++i) {
      const toml::table* ct = (*a)[i].as_table();
      if (ct == nullptr) rd.Fail(where, "'corners' needs four { x, y, colour } tables");
      rd.OnlyKeys(*ct, where + " corners", {"x", "y", "colour"});
      const std::optional<double> x = (*ct)["x"].value<double>(), y = (*ct)["y"].value<double>();
      // A corner without x or y gets 0 for it.
      s.corners[i].x = static_cast<float>(x.value_or(0));
      s.corners[i].y = static_cast<float>(y.value_or(0));
      s.corners[i].colour = static_cast<uint32_t>(rd.Int(*ct, where, "colour", 0, 0, 0xFFFFFFFF));
    }
  }
  return s;
}

// ---------------------------------------------------------------- grid

struct TileDef {
  FileCell cell;  // object_code unused
};

// Gives the tile part of a cell from a [tiles] entry. The object code is left alone here, since
// ReadGrid sets it for each cell.
FileCell TileCell(const Reader& rd, const toml::node& n, const std::string& where) {
  FileCell c;
  // The short form `"#" = 12` means a visible, solid tile with pattern 12. Anything else needs the
  // table form.
  if (const std::optional<int64_t> p = n.value<int64_t>()) {
    if (*p < 0 || *p > 255) rd.Fail(where, "pattern out of 0..255");
    c.has_tile = c.visible = c.solid = 1;
    c.pattern = static_cast<uint8_t>(*p);
    return c;
  }
  const toml::table* t = n.as_table();
  if (t == nullptr) rd.Fail(where, "must be a pattern number or { pattern, visible, solid }");
  rd.OnlyKeys(*t, where, {"pattern", "tile", "visible", "solid", "reserved"});
  // The flags default to true, as in the short form, so a table has to name just what differs, for
  // example { pattern = 5, solid = false }.
  c.has_tile = rd.Bool(*t, where, "tile", true) ? 1 : 0;
  c.pattern = static_cast<uint8_t>(rd.Int(*t, where, "pattern", 0, 0, 255));
  c.visible = rd.Bool(*t, where, "visible", true) ? 1 : 0;
  c.solid = rd.Bool(*t, where, "solid", true) ? 1 : 0;
  c.reserved = static_cast<uint8_t>(rd.Int(*t, where, "reserved", 0, 0, 255));
  return c;
}

int BonusChoice(const Reader& rd, const toml::node& e, const std::string& where) {
  // Numbers cover choices that have no name, which is also how WriteMapSource writes them.
  if (const std::optional<int64_t> v = e.value<int64_t>()) {
    if (*v < 0 || *v >= kBonusChoices) rd.Fail(where, "bonus choice out of 0..20");
    return static_cast<int>(*v);
  }
  if (const std::optional<std::string> s = e.value<std::string>()) {
    // The match gives the position in kBonusNames, so "health_plus" is choice 4. The empty() test
    // keeps an empty string from matching a choice without a name.
    for (int i = 0; i < kBonusChoices; ++i)
      if (*s == kBonusNames[static_cast<size_t>(i)] && !s->empty()) return i;
    rd.Fail(where, "unknown bonus '" + *s + "'");
  }
  rd.Fail(where, "a bonus is a name or a choice number");
}

// Accepts two forms: a bare list, which implies lay = 1, and a table that can set lay to another
// value. Both end in the same loop over the list.
BonusPermission BonusDef(const Reader& rd, const toml::node& n, const std::string& where) {
  BonusPermission b;
  const toml::array* list = n.as_array();
  if (const toml::table* t = n.as_table()) {
    rd.OnlyKeys(*t, where, {"lay", "allowed"});
    b.lay = static_cast<uint8_t>(rd.Int(*t, where, "lay", 1, 0, 255));
    const toml::node* a = t->get("allowed");
    // A table without `allowed` is legal and leaves the list null, so no choice is marked below.
    list = a != nullptr ? a->as_array() : nullptr;
    if (a != nullptr && list == nullptr) rd.Fail(where, "'allowed' must be a list of bonuses");
  } else if (list != nullptr) {
    b.lay = 1;
  } else {
    rd.Fail(where, "must be a list of bonuses or { lay, allowed }");
  }
  if (list != nullptr)
    for (const toml::node& e : *list) b.allowed[static_cast<size_t>(BonusChoice(rd, e, where))] = 1;
  return b;
}

// Reads the symbol tables first, because the rows refer to them, then the 13 rows, then the
// [[object]] records that override single cells.
void ReadGrid(const Reader& rd, const toml::table& root, MapFileData& d) {
  std::map<char, FileCell> tiles;
  std::map<char, BonusPermission> bonuses;
  if (const toml::table* t = SubTable(rd, root, "tiles"))
    for (const auto& [key, node] : *t) {
      const std::string k(key.str());
      // '.' stands for an empty place and a space separates cells, so neither can be a symbol. The
      // size counts bytes, which also refuses a character outside ASCII.
      if (k.size() != 1 || k[0] == '.' || k[0] == ' ') rd.Fail("[tiles]", "symbol '" + k + "' must be one character other than '.'");
      tiles[k[0]] = TileCell(rd, node, "[tiles] '" + k + "'");
    }
  if (const toml::table* t = SubTable(rd, root, "bonus"))
    for (const auto& [key, node] : *t) {
      const std::string k(key.str());
      if (k.size() != 1 || k[0] == '.' || k[0] == ' ') rd.Fail("[bonus]", "symbol '" + k + "' must be one character other than '.'");
      // Kept apart from the tiles, so one character may name a tile in [tiles] and a bonus in
      // [bonus].
      bonuses[k[0]] = BonusDef(rd, node, "[bonus] '" + k + "'");
    }
  const toml::table* grid = SubTable(rd, root, "grid");
  if (grid == nullptr) rd.Fail("[grid]", "missing: a map needs its 13 rows");
  rd.OnlyKeys(*grid, "[grid]", {"rows"});
  const toml::array* rows = grid->get("rows") != nullptr ? grid->get("rows")->as_array() : nullptr;
  if (rows == nullptr || rows->size() != kMapRows) rd.Fail("[grid]", "'rows' must hold 13 strings");
  for (int r = 0; r < kMapRows; ++r) {
    const std::string where = "[grid] row " + std::to_string(r);
    const std::optional<std::string> row = (*rows)[static_cast<size_t>(r)].value<std::string>();
    if (!row) rd.Fail(where, "must be a string");
    // Splitting at any run of white space lets rows be lined up with extra spaces.
    std::istringstream in(*row);
    std::vector<std::string> cells;
    for (std::string tok; in >> tok;) cells.push_back(tok);
    if (cells.size() != kMapColumns) rd.Fail(where, "needs 17 cells, has " + std::to_string(cells.size()));
    for (int c = 0; c < kMapColumns; ++c) {
      const std::string& tok = cells[static_cast<size_t>(c)];
      const std::string cw = where + " column " + std::to_string(c);
      // A cell such as "#w*" is tile '#', object 'w' and bonus '*'; "..." is a cell with none of
      // them.
      if (tok.size() != 3) rd.Fail(cw, "a cell is three characters: tile, object, bonus ('" + tok + "')");
      FileCell f;
      if (tok[0] != '.') {
        const auto it = tiles.find(tok[0]);
        if (it == tiles.end()) rd.Fail(cw, std::string("tile '") + tok[0] + "' is not in [tiles]");
        f = it->second;
      }
      const int code = ObjectCode(tok[1]);
      if (code < 0) rd.Fail(cw, std::string("unknown object '") + tok[1] + "'");
      // Must come after the tile is copied in, since that copy replaces the whole cell, object
      // code included.
      f.object_code = static_cast<uint8_t>(code);
      d.cell(c, r) = f;
      if (tok[2] != '.') {
        const auto it = bonuses.find(tok[2]);
        if (it == bonuses.end()) rd.Fail(cw, std::string("bonus '") + tok[2] + "' is not in [bonus]");
        d.bonus_at(c, r) = it->second;
        d.has_bonus = true;
      }
    }
  }
  // Runs after the rows, so a record here replaces the object letter of its cell. This is how
  // codes without a letter get into a map. The counter i serves the messages alone.
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "object")) {
    const std::string where = Where("object", i++);
    rd.OnlyKeys(*t, where, {"column", "row", "code"});
    // The default of -1 never reaches the grid: the test for missing keys below fails first, and
    // it has to stay ahead of the d.cell call.
    const int c = static_cast<int>(rd.Int(*t, where, "column", -1, 0, 16));
    const int r = static_cast<int>(rd.Int(*t, where, "row", -1, 0, 12));
    if (t->get("column") == nullptr || t->get("row") == nullptr || t->get("code") == nullptr)
      rd.Fail(where, "needs 'column', 'row' and 'code'");
    d.cell(c, r).object_code = static_cast<uint8_t>(rd.Int(*t, where, "code", 0, 0, 255));
  }
}

}  // namespace

// The reverse of ObjectCode. It returns 0 for a code without a letter, which tells WriteMapSource
// to write an [[object]] record.
char ObjectSymbol(int code) {
  for (auto [c, ch] : kObjects)
    if (c == code) return ch;
  return 0;
}

// Fills the record from the top down and returns it when each section has passed. Syntax errors
// and content errors both leave as MapSourceError.
MapFileData ParseMapSource(const std::string& text, const std::string& source_name) {
  const Reader rd(source_name);
  toml::table root;
  try {
    // The parser's own exception is turned into a MapSourceError that starts with
    // name:line:column, so callers have one type to catch.
    root = toml::parse(text, source_name);
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << source_name << ":" << e.source().begin.line << ":" << e.source().begin.column << ": "
        << e.description();
    throw MapSourceError(msg.str());
  }
  // Done before any section is read, so a mistyped section name is reported instead of being taken
  // for a missing one.
  rd.OnlyKeys(root, "top level",
              {"map", "tiles", "bonus", "grid", "object", "texture", "scenery", "script_zone", "waypoint", "trigger",
               "sound"});
  MapFileData d;
  // The grid is mandatory, so a compiled map has its walls section whether or not any tile is
  // placed.
  d.has_walls = true;
  d.has_bonus = true;  // always written, so a map never inherits another's bonuses
  const toml::table* m = SubTable(rd, root, "map");
  if (m == nullptr) rd.Fail("[map]", "missing");
  rd.OnlyKeys(*m, "[map]",
              {"kind", "title", "subtitle", "background", "tile_set", "rain", "fog", "online_scores", "pathfinder",
               "devel"});
  const std::string kind = rd.Text(*m, "[map]", "kind", "none", 16);
  const auto kit = std::find(kKinds.begin(), kKinds.end(), kind);
  if (kit == kKinds.end()) rd.Fail("[map]", "kind must be story, training, survival or none");
  // The distance from the start of the table is the stored number: "story" gives 1, and a missing
  // key falls back to "none" and gives 0.
  d.header.kind = static_cast<uint8_t>(kit - kKinds.begin());
  d.header.title = rd.Text(*m, "[map]", "title", "unknown", kMapTitleLength);
  d.header.title2 = rd.Text(*m, "[map]", "subtitle", "", kMapTitleLength);
  d.header.background = rd.Text(*m, "[map]", "background", "", kMapFileNameLength);
  d.header.tile_set = rd.Text(*m, "[map]", "tile_set", "", kMapFileNameLength);
  d.header.rain_allowed = rd.Bool(*m, "[map]", "rain", false) ? 1 : 0;
  d.header.fog_allowed = rd.Bool(*m, "[map]", "fog", false) ? 1 : 0;
  d.has_devel = rd.Bool(*m, "[map]", "devel", true);
  // Bytes 0 and 2 are the ones with keys of their own. The rest keep their defaults, and
  // WriteMapSource reports them as dropped when they are not zero.
  d.devel.bytes[0] = rd.Bool(*m, "[map]", "online_scores", false) ? 1 : 0;
  d.devel.bytes[2] = static_cast<uint8_t>(rd.Int(*m, "[map]", "pathfinder", 0, 0, 255));

  ReadGrid(rd, root, d);

  // Textures have to be read before the scenery, whose texture numbers are checked against this
  // list.
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "texture")) {
    const std::string where = Where("texture", i++);
    rd.OnlyKeys(*t, where, {"name", "texture", "pattern"});
    TextureRecord rec;
    rec.name = rd.Text(*t, where, "name", "", kTextureNameLength);
    if (rec.name.empty()) rd.Fail(where, "needs a 'name'");
    const auto tex = rd.Ints(*t, where, "texture", 2, 2), pat = rd.Ints(*t, where, "pattern", 2, 2);
    for (int64_t v : {tex[0], tex[1], pat[0], pat[1]})
      if (v < 1 || v > 65535) rd.Fail(where, "sizes must lie in 1..65535");
    // The range check above has already limited the sizes to 1..65535, so these casts lose
    // nothing.
    rec.texture_width = static_cast<uint16_t>(tex[0]);
    rec.texture_height = static_cast<uint16_t>(tex[1]);
    rec.pattern_width = static_cast<uint16_t>(pat[0]);
    rec.pattern_height = static_cast<uint16_t>(pat[1]);
    d.textures.push_back(rec);
  }
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "scenery")) {
    const std::string where = Where("scenery", i++);
    d.scenery.push_back(ReadScenery(rd, *t, where));
    // Texture numbers count from 0: with two textures, 0 and 1 are valid and 2 is refused. Nothing
    // has to be undone for the item just added, since the exception discards the whole map.
    if (d.scenery.back().texture >= d.textures.size()) rd.Fail(where, "'texture' names no [[texture]]");
  }
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "script_zone")) {
    const std::string where = Where("script_zone", i++);
    rd.OnlyKeys(*t, where,
                {"active", "rect", "cells", "script", "start_block", "rearm_delay", "rearm_countdown", "reserved"});
    ScriptZone z;
    z.active = rd.Bool(*t, where, "active", true) ? 1 : 0;
    z.reserved = static_cast<uint8_t>(rd.Int(*t, where, "reserved", 0, 0, 255));
    ReadZone(rd, *t, where, z.x, z.y, z.width, z.height);
    z.script = rd.Text(*t, where, "script", "", kScriptNameLength);
    z.start_block = rd.Text(*t, where, "start_block", "", kScriptNameLength);
    z.rearm_delay = static_cast<uint32_t>(rd.Int(*t, where, "rearm_delay", 0, 0, UINT32_MAX));
    z.rearm_countdown = static_cast<uint32_t>(rd.Int(*t, where, "rearm_countdown", 0, 0, UINT32_MAX));
    d.script_zones.push_back(z);
  }
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "waypoint")) {
    const std::string where = Where("waypoint", i++);
    rd.OnlyKeys(*t, where, {"x", "y", "links", "reserved"});
    Waypoint w;
    w.reserved = static_cast<int32_t>(rd.Int(*t, where, "reserved", 0, INT32_MIN, INT32_MAX));
    w.x = static_cast<int32_t>(rd.Int(*t, where, "x", 0, INT32_MIN, INT32_MAX));
    w.y = static_cast<int32_t>(rd.Int(*t, where, "y", 0, INT32_MIN, INT32_MAX));
    const auto links = rd.Ints(*t, where, "links", 0, kWaypointLinks);
    for (size_t k = 0; k < links.size(); ++k) {
      if (links[k] < -1 || links[k] > 32767) rd.Fail(where, "a link is a waypoint number or -1");
      // Links lie in -1..32767, which int16_t holds without loss. Slots not listed keep the
      // default of Waypoint.
      w.links[k] = static_cast<int16_t>(links[k]);
    }
    d.waypoints.push_back(w);
  }
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "trigger")) {
    const std::string where = Where("trigger", i++);
    rd.OnlyKeys(*t, where, {"active", "rect", "cells", "rearm_delay", "rearm_countdown", "text", "raw_text"});
    TriggerZone z;
    z.active = rd.Bool(*t, where, "active", true) ? 1 : 0;
    ReadZone(rd, *t, where, z.x, z.y, z.width, z.height);
    z.rearm_delay = static_cast<uint32_t>(rd.Int(*t, where, "rearm_delay", 0, 0, UINT32_MAX));
    z.rearm_countdown = static_cast<uint32_t>(rd.Int(*t, where, "rearm_countdown", 0, 0, UINT32_MAX));
    // Exactly one of the two keys must be there; having both or neither makes the sides equal.
    if ((t->get("text") != nullptr) == (t->get("raw_text") != nullptr)) rd.Fail(where, "needs 'text'");
    // `text` uses plain new lines and is converted, so its limit here is just a loose first one.
    // `raw_text` is stored as written and is held to the real limit at once.
    z.text = t->get("text") != nullptr ? ToMapLines(rd.Text(*t, where, "text", "", 100000))
                                       : rd.Text(*t, where, "raw_text", "", kTriggerTextLength);
    // Checked after the conversion, because each line break grows from one byte to two: 250
    // characters with 6 line breaks among them make 256 bytes and are refused.
    if (z.text.size() > static_cast<size_t>(kTriggerTextLength))
      rd.Fail(where, "'text' is longer than 255 characters (each line break counts two)");
    d.triggers.push_back(z);
  }
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "sound")) {
    const std::string where = Where("sound", i++);
    rd.OnlyKeys(*t, where, {"x", "y", "sound", "distance_scale", "reserved"});
    SoundPointRecord s;
    s.x = static_cast<int32_t>(rd.Int(*t, where, "x", 0, INT32_MIN, INT32_MAX));
    s.y = static_cast<int32_t>(rd.Int(*t, where, "y", 0, INT32_MIN, INT32_MAX));
    s.sound = rd.Text(*t, where, "sound", "", kSoundNameLength);
    s.distance_scale = static_cast<int32_t>(rd.Int(*t, where, "distance_scale", 1, INT32_MIN, INT32_MAX));
    // Zero lies inside the allowed range above, so it needs a test of its own.
    if (s.distance_scale == 0) rd.Fail(where, "'distance_scale' must not be 0");
    s.reserved = static_cast<int32_t>(rd.Int(*t, where, "reserved", 0, INT32_MIN, INT32_MAX));
    d.sound_points.push_back(s);
  }
  return d;
}

// ---------------------------------------------------------------- writing

namespace {

// Gives TOML array text such as [48, 96]; an empty list gives [].
std::string IntList(std::initializer_list<int64_t> v) {
  std::string s = "[";
  bool first = true;
  for (int64_t e : v) {
    s += (first ? "" : ", ") + std::to_string(e);
    first = false;
  }
  return s + "]";
}

void WriteZone(std::ostringstream& o, int32_t x, int32_t y, int32_t w, int32_t h) {
  // The cells form is used just when ReadZone would rebuild the same numbers: whole 48-pixel
  // steps, a positive size and a place inside the arena. For x = 96 and width 144 the columns are
  // 2 and (96 + 144) / 48 - 1 = 4, which read back as 48 * (4 - 2 + 1) = 144. Other zones are
  // written as rect.
  const bool aligned = x >= 0 && y >= 0 && w > 0 && h > 0 && x % 48 == 0 && y % 48 == 0 && w % 48 == 0 &&
                       h % 48 == 0 && (x + w) / 48 - 1 <= 16 && (y + h) / 48 - 1 <= 12;
  if (aligned)
    o << "cells = " << IntList({x / 48, y / 48, (x + w) / 48 - 1, (y + h) / 48 - 1}) << "\n";
  else
    o << "rect = " << IntList({x, y, w, h}) << "\n";
}

// Leaves object_code out on purpose of the comparison, so cells that differ just in their object
// share one tile symbol.
bool SameTile(const FileCell& a, const FileCell& b) {
  return a.has_tile == b.has_tile && a.pattern == b.pattern && a.visible == b.visible && a.solid == b.solid &&
         a.reserved == b.reserved;
}

// Compares with a default FileCell, which is what ReadGrid starts from when the tile is '.'. A
// cell without a tile but with a pattern or reserved value is therefore not empty and gets a
// symbol.
bool EmptyTile(const FileCell& f) { return SameTile(f, FileCell{}); }

}  // namespace

// Collects the whole text in memory and returns it. Content without a place in the source is named
// in `dropped`, which may be null, and writing goes on; running out of symbols throws
// MapSourceError, because distinct tiles or bonuses could no longer be told apart.
std::string WriteMapSource(const MapFileData& d, std::vector<std::string>* dropped) {
  auto drop = [&](const std::string& what) {
    if (dropped != nullptr) dropped->push_back(what);
  };
  std::ostringstream o;
  o << "# Ferrodune map source (docs/map_source.md). Compile with mapc.\n\n";
  o << "[map]\n";
  // A kind outside the table is written as "none", and its number is reported on the next line.
  o << "kind = " << Quote(d.header.kind < kKinds.size() ? kKinds[d.header.kind] : "none") << "\n";
  if (d.header.kind >= kKinds.size()) drop("map kind " + std::to_string(d.header.kind));
  o << "title = " << Quote(d.header.title) << "\n";
  if (!d.header.title2.empty()) o << "subtitle = " << Quote(d.header.title2) << "\n";
  o << "background = " << Quote(d.header.background) << "\n";
  o << "tile_set = " << Quote(d.header.tile_set) << "\n";
  o << "rain = " << (d.header.rain_allowed ? "true" : "false") << "\n";
  o << "fog = " << (d.header.fog_allowed ? "true" : "false") << "\n";
  if (d.header.rain_allowed > 1 || d.header.fog_allowed > 1) drop("rain/fog values above 1");
  if (d.header.reserved != 0) drop("reserved header bytes");
  if (d.has_devel) {
    o << "online_scores = " << (d.devel.bytes[0] ? "true" : "false") << "\n";
    // int{} makes the stream print a number; a byte-sized value would be printed as a character.
    o << "pathfinder = " << int{d.devel.bytes[2]} << "\n";
    for (size_t i = 0; i < d.devel.bytes.size(); ++i)
      if (i != 0 && i != 2 && d.devel.bytes[i] != 0) drop("reserved devel byte " + std::to_string(i));
    if (d.devel.bytes[0] > 1) drop("online score byte above 1");
  } else {
    // Needed because the reader assumes the section is present when the key is missing.
    o << "devel = false\n";
  }
  if (!d.has_walls) drop("missing walls section (an empty one is written)");

  // Tile and bonus symbols, assigned in reading order.
  std::vector<std::pair<char, FileCell>> tiles;
  std::vector<std::pair<char, BonusPermission>> bonuses;
  std::vector<std::array<std::string, kMapColumns>> grid(kMapRows);
  // Positions and codes of objects without a letter, kept until the grid is finished and then
  // written as [[object]] records.
  std::vector<std::pair<std::pair<int, int>, int>> odd_objects;
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapColumns; ++c) {
      const FileCell& f = d.cell(c, r);
      // Starts as "...", and the tile, object and bonus steps each replace their own place.
      std::string tok(3, '.');
      if (!EmptyTile(f)) {
        // The first cell with a new kind of tile takes the next free symbol: the first kind gets
        // '#', the second '%'. Later cells with the same tile reuse it.
        auto it = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return SameTile(t.second, f); });
        if (it == tiles.end()) {
          const size_t n = tiles.size();
          if (n >= std::char_traits<char>::length(kTileSymbols)) throw MapSourceError("too many kinds of tile");
          tiles.push_back({kTileSymbols[n], f});
          // push_back may move the elements, so the iterator is taken afresh.
          it = tiles.end() - 1;
        }
        tok[0] = it->first;
      }
      const char obj = ObjectSymbol(f.object_code);
      if (obj == 0) odd_objects.push_back({{c, r}, f.object_code});
      // The '.' holds the place; the [[object]] record written after the grid supplies the real
      // code.
      tok[1] = obj == 0 ? '.' : obj;
      const BonusPermission& b = d.bonus_at(c, r);
      // An all-default permission stays '.', so it uses up no symbol.
      if (d.has_bonus && !(b == BonusPermission{})) {
        auto it = std::find_if(bonuses.begin(), bonuses.end(), [&](const auto& e) { return e.second == b; });
        if (it == bonuses.end()) {
          const size_t n = bonuses.size();
          if (n >= std::char_traits<char>::length(kBonusSymbols)) throw MapSourceError("too many kinds of bonus");
          bonuses.push_back({kBonusSymbols[n], b});
          it = bonuses.end() - 1;
        }
        tok[2] = it->first;
      }
      grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = tok;
    }
  // Looks at the column and row just past the arena. The source rows have no room for these cells,
  // so any content in them is reported.
  for (int c = 0; c < kFileColumns; ++c)
    for (int r = 0; r < kFileRows; ++r)
      if ((c == kMapColumns || r == kMapRows) &&
          (!(d.cell(c, r) == FileCell{}) || (d.has_bonus && !(d.bonus_at(c, r) == BonusPermission{}))))
        drop("spare cell " + std::to_string(c) + "," + std::to_string(r));

  o << "\n[tiles]\n";
  for (const auto& [sym, f] : tiles) {
    o << Quote(std::string(1, sym)) << " = ";
    // This is the case TileCell's short form stands for, so the pattern number says it all.
    if (f.has_tile && f.visible && f.solid && f.reserved == 0) {
      o << int{f.pattern} << "\n";
      continue;
    }
    o << "{ pattern = " << int{f.pattern};
    // Flags are written just when they differ from the defaults TileCell uses for a table.
    if (!f.has_tile) o << ", tile = false";
    if (!f.visible) o << ", visible = false";
    if (!f.solid) o << ", solid = false";
    if (f.reserved != 0) o << ", reserved = " << int{f.reserved};
    o << " }\n";
    if (f.has_tile > 1 || f.visible > 1 || f.solid > 1) drop("cell flag values above 1");
  }
  if (!bonuses.empty()) {
    o << "\n[bonus]\n";
    for (const auto& [sym, b] : bonuses) {
      std::string list = "[";
      for (int i = 0; i < kBonusChoices; ++i) {
        if (b.allowed[static_cast<size_t>(i)] == 0) continue;
        if (b.allowed[static_cast<size_t>(i)] != 1) drop("bonus flag values above 1");
        const char* name = kBonusNames[static_cast<size_t>(i)];
        // The list starts as "[", so a size above 1 means an entry is already there and a comma is
        // due. A choice without a name is written as its number, which BonusChoice accepts.
        list += (list.size() > 1 ? ", " : "") + (*name != 0 ? Quote(name) : std::to_string(i));
      }
      list += "]";
      o << Quote(std::string(1, sym)) << " = ";
      // BonusDef reads a bare list as lay = 1, so other values of lay need the table form.
      if (b.lay == 1)
        o << list << "\n";
      else
        o << "{ lay = " << int{b.lay} << ", allowed = " << list << " }\n";
    }
  }
  o << "\n[grid]\n# tile, object, bonus per cell; columns 0..16, rows 0..12\nrows = [\n";
  for (const auto& row : grid) {
    std::string line;
    // Cells are joined by one space: 17 cells of three characters and 16 spaces make 67
    // characters, which ReadGrid splits again.
    for (const std::string& tok : row) line += (line.empty() ? "" : " ") + tok;
    o << "  " << Quote(line) << ",\n";
  }
  o << "]\n";
  for (const auto& [cell, code] : odd_objects)
    o << "\n[[object]]\ncolumn = " << cell.first << "\nrow = " << cell.second << "\ncode = " << code << "\n";

  for (const TextureRecord& t : d.textures) {
    o << "\n[[texture]]\nname = " << Quote(t.name) << "\n";
    o << "texture = " << IntList({t.texture_width, t.texture_height}) << "\n";
    o << "pattern = " << IntList({t.pattern_width, t.pattern_height}) << "\n";
    if (t.runtime != 0) drop("texture run-time handle");
  }
  // The yardstick for what may be left out: ReadScenery begins with the same default item and so
  // restores the omitted values.
  const SceneryItem def;
  for (const SceneryItem& s : d.scenery) {
    o << "\n[[scenery]]\n";
    for (const SceneryField& f : SceneryFields()) {
      const int64_t v = f.get(s);
      const std::string n = f.name;
      // Fields at their default are skipped, apart from these four, which are written for every
      // item.
      if (v == f.get(def) && n != "texture" && n != "layer" && n != "x" && n != "y") continue;
      o << f.name << " = " << (IsColourField(f.name) ? Hex(static_cast<uint32_t>(v)) : std::to_string(v)) << "\n";
    }
    if (!(s.cycle_colours == def.cycle_colours)) {
      // Trailing zero colours are cut, while zeros between others stay because position matters:
      // 0xFF, 0, 0x80 followed by zeros gives three values.
      size_t n = s.cycle_colours.size();
      while (n > 0 && s.cycle_colours[n - 1] == 0) --n;
      o << "cycle_colours = [";
      for (size_t i = 0; i < n; ++i) o << (i ? ", " : "") << Hex(s.cycle_colours[i]);
      o << "]\n";
    }
    for (const ChannelRef& c : kChannels) {
      const AnimChannel& a = s.*(c.member);
      if (a == AnimChannel{}) continue;
      o << c.name << " = { enable = " << int{a.enable} << ", mode = " << int{a.mode} << ", period = " << a.period
        << ", base = " << a.base << ", amplitude = " << a.amplitude;
      if (a.reserved != 0) o << ", reserved = " << a.reserved;
      o << " }\n";
    }
    // One changed corner is enough to write all four, since the reader accepts no shorter list.
    if (!(s.corners == def.corners)) {
      o << "corners = [\n";
      for (const SceneryCorner& k : s.corners)
        o << "  { x = " << Float(k.x) << ", y = " << Float(k.y) << ", colour = " << Hex(k.colour) << " },\n";
      o << "]\n";
    }
  }
  for (const ScriptZone& z : d.script_zones) {
    o << "\n[[script_zone]]\n";
    if (z.active != 1) o << "active = " << int{z.active} << "\n";
    WriteZone(o, z.x, z.y, z.width, z.height);
    o << "script = " << Quote(z.script) << "\nstart_block = " << Quote(z.start_block) << "\n";
    if (z.rearm_delay != 0) o << "rearm_delay = " << z.rearm_delay << "\n";
    if (z.rearm_countdown != 0) o << "rearm_countdown = " << z.rearm_countdown << "\n";
    if (z.reserved != 0) o << "reserved = " << int{z.reserved} << "\n";
  }
  for (const Waypoint& w : d.waypoints) {
    o << "\n[[waypoint]]\nx = " << w.x << "\ny = " << w.y << "\n";
    // Unused links at the end are cut off, but a -1 between others is kept so that the later links
    // stay in their slots. When all are -1 the result is `links = []`, which the reader accepts.
    size_t n = w.links.size();
    while (n > 0 && w.links[n - 1] == -1) --n;
    o << "links = [";
    for (size_t i = 0; i < n; ++i) o << (i ? ", " : "") << w.links[i];
    o << "]\n";
    if (w.reserved != 0) o << "reserved = " << w.reserved << "\n";
  }
  for (const TriggerZone& z : d.triggers) {
    o << "\n[[trigger]]\n";
    if (z.active != 1) o << "active = " << int{z.active} << "\n";
    WriteZone(o, z.x, z.y, z.width, z.height);
    if (z.rearm_delay != 0) o << "rearm_delay = " << z.rearm_delay << "\n";
    if (z.rearm_countdown != 0) o << "rearm_countdown = " << z.rearm_countdown << "\n";
    const std::string plain = FromMapLines(z.text);
    // The plain form is used just when the reader would rebuild the same bytes. "A\r\nB" becomes
    // "A\nB" and converts back exactly; a stored "A\nB" would come back with an added CR, so it is
    // written as raw_text.
    if (ToMapLines(plain) == z.text)
      o << "text = " << Quote(plain) << "\n";
    else
      o << "raw_text = " << Quote(z.text) << "\n";
  }
  for (const SoundPointRecord& s : d.sound_points) {
    o << "\n[[sound]]\nx = " << s.x << "\ny = " << s.y << "\nsound = " << Quote(s.sound) << "\n";
    // Left out at 1, the value the reader assumes when the key is missing.
    if (s.distance_scale != 1) o << "distance_scale = " << s.distance_scale << "\n";
    if (s.reserved != 0) o << "reserved = " << s.reserved << "\n";
    // These two fields have no key in the source, so values left in them are reported, not
    // written.
    if (s.runtime_sample != 0 || s.runtime_channel != 0) drop("sound run-time handles");
  }
  return o.str();
}
