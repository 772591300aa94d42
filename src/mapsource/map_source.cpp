/*
 * Turns TOML text into the records of a map, and such records back into text. Both directions walk
 * a record with VisitFields: SourceIn checks and fills each field, SourceOut renders it, so the
 * two share one description of keys, limits and defaults. ParseMapSource reads the header, then
 * the symbol tables and the grid, then the lists; checks across records wait until the records
 * they compare are in. WriteMapSource goes in the same order and makes up the symbols as it meets
 * new tiles and bonuses. Bad input ends a read with a MapSourceError naming the place, while a
 * write notes in `dropped` what it could not carry over.
 */
#include "mapsource/map_source.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <concepts>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>

#include "shell/paths.h"
#include "world/map_fields.h"
#include "world/trigger_text.h"

namespace {

// ---------------------------------------------------------------- legends

// Object codes and their grid letters; codes without a letter go to [[object]].
constexpr std::array<std::pair<int, char>, 28> kObjects{{
    {0, '.'},  {1, '1'},  {2, '2'},  {3, '3'},  {4, 'w'},  {5, 'a'},  {6, 'b'},  {7, 'c'},  {8, 'd'},  {9, 'e'},
    {10, 'f'}, {11, 'g'}, {12, 'h'}, {13, 'i'}, {14, 'j'}, {15, 'k'}, {16, 'l'}, {17, 'm'}, {18, 'S'}, {19, 'n'},
    {20, 'p'}, {21, 'W'}, {22, 'q'}, {23, 'r'}, {24, 'o'}, {25, 'B'}, {26, 's'}, {27, 'H'},
}};

// Case matters: 'w' is code 4 and 'W' is code 21. Code 0 is a real answer, for '.', so callers
// must test for a negative result.
int ObjectCode(char symbol) {
  for (auto [code, ch] : kObjects)
    if (ch == symbol) return code;
  return -1;
}

// WriteMapSource hands these out from the left, so the first kind of tile becomes '#' and the
// length caps the number of kinds. A symbol must not repeat, or the written table would hold the
// same key twice; '.' and space have their own meaning in the grid. A source may use other
// characters too.
constexpr const char* kTileSymbols = "#%&@=+$ABCDEFGHIJKLMNOPQRSTUVXYZ0456789<>^~!?;:|/";
constexpr const char* kBonusSymbols = "*fbhlsvxz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZacdegijkmnopqrtuy+-!?$%&@#";

// ---------------------------------------------------------------- text

// Map texts are single bytes; the source is UTF-8. Bytes 128..255 are taken as Latin-1.
std::string ToUtf8(const std::string& bytes) {
  // Each byte from 128 up becomes two: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  std::string out;
  // The loop variable must be unsigned: where plain char is signed, a byte such as 0xE9 would be
  // negative, pass the test below and go out unencoded.
  for (unsigned char ch : bytes) {
    if (ch < 0x80) {
      out.push_back(static_cast<char>(ch));
    } else {
      out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
      out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
    }
  }
  return out;
}

// Makes a TOML basic string. The bytes are turned into UTF-8 first, so the loop sees the lead and
// following bytes of a wide character one by one and lets them through unchanged.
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

// Nine significant digits are enough to get the same float back when the text is read.
std::string Float(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  std::string s = buf;
  // A whole number prints without a point, so 1 becomes "1.0" and stays a float in TOML. The
  // letters in the set leave exponents, inf and nan as they are.
  if (s.find_first_of(".eEni") == std::string::npos) s += ".0";
  return s;
}

// ---------------------------------------------------------------- reading helpers

class Reader {
 public:
  explicit Reader(std::string source) : source_(std::move(source)) {}

  // Never returns, so callers may use a pointer or an optional right after the check that calls
  // this.
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    throw MapSourceError(source_ + ": " + where + ": " + what);
  }

  // Every key of `t` must be one of `known`.
  void OnlyKeys(const toml::table& t, const std::string& where, std::initializer_list<const char*> known) const {
    // A misspelt key would otherwise go unnoticed and leave its field at the default.
    for (const auto& [key, node] : t) {
      (void)node;
      bool ok = false;
      for (const char* k : known) ok = ok || key.str() == k;
      if (!ok) Fail(where, "unknown key '" + std::string(key.str()) + "'");
    }
  }

  // The same check for the key list that SourceIn gathers while it visits fields.
  void OnlyKeys(const toml::table& t, const std::string& where, const std::vector<std::string>& known) const {
    for (const auto& [key, node] : t) {
      (void)node;
      if (std::find(known.begin(), known.end(), key.str()) == known.end())
        Fail(where, "unknown key '" + std::string(key.str()) + "'");
    }
  }

  // Returns `def` for a missing key without testing it against lo..hi, so a caller can pass a
  // value outside the range to stand for "not given".
  int64_t Int(const toml::table& t, const std::string& where, const char* key, int64_t def, int64_t lo,
              int64_t hi) const {
    const toml::node* n = t.get(key);
    if (n == nullptr) return def;
    std::optional<int64_t> v = n->value<int64_t>();
    // true counts as 1 and false as 0.
    if (!v && n->is_boolean()) v = *n->value<bool>() ? 1 : 0;
    if (!v) Fail(where, std::string("'") + key + "' must be an integer");
    if (*v < lo || *v > hi)
      Fail(where, std::string("'") + key + "' = " + std::to_string(*v) + " is outside " + std::to_string(lo) + ".." +
                      std::to_string(hi));
    return *v;
  }

  // Takes an integer as well, any value but 0 being true; strings and floats are refused.
  bool Bool(const toml::table& t, const std::string& where, const char* key, bool def) const {
    const toml::node* n = t.get(key);
    if (n == nullptr) return def;
    if (n->is_boolean()) return *n->value<bool>();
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
    const std::string bytes = FromUtf8(*v, where);
    // The limit applies to the converted bytes, so an accented letter counts once although the
    // source spends two bytes on it.
    if (static_cast<int>(bytes.size()) > max)
      Fail(where, std::string("'") + key + "' is longer than " + std::to_string(max) + " characters");
    return bytes;
  }

  // A missing key gives an empty list even when min_n is above 0. Callers that index the result
  // must first make sure the key is there, as ReadZone and Pair do.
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

  // The reverse of ToUtf8: accepts one-byte characters and those two-byte ones that fit in a
  // single byte.
  std::string FromUtf8(const std::string& s, const std::string& where) const {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
        // Joins five bits of the lead byte with six of the next: 0xC3 0xA9 gives (3 << 6) | 0x29 =
        // 0xE9.
        const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
        // Two bytes can encode values up to 0x7FF, but a map text has only one byte for each
        // character.
        if (cp > 0xFF) Fail(where, "text holds a character the game cannot show");
        out.push_back(static_cast<char>(cp));
        // The second byte is used up here; without this step the loop would take it for a new
        // character and fail.
        ++i;
      } else {
        // Reached by longer sequences, such as the euro sign with its three bytes.
        Fail(where, "text holds a character the game cannot show");
      }
    }
    return out;
  }

 private:
  std::string source_;
};

// Null means the section is absent, and the caller decides whether that is an error; a key of the
// wrong type always fails. The result points into `root`, which must outlive it.
const toml::table* SubTable(const Reader& rd, const toml::table& root, const char* key) {
  const toml::node* n = root.get(key);
  if (n == nullptr) return nullptr;
  if (!n->is_table()) rd.Fail(key, "must be a table");
  return n->as_table();
}

// An absent list is the same as an empty one. The pointers lead into `root` and keep the order of
// the source, which gives records their index.
std::vector<const toml::table*> TableArray(const Reader& rd, const toml::table& root, const char* key) {
  std::vector<const toml::table*> out;
  const toml::node* n = root.get(key);
  if (n == nullptr) return out;
  const toml::array* a = n->as_array();
  if (a == nullptr) rd.Fail(key, "must be written as [[" + std::string(key) + "]]");
  for (const toml::node& e : *a) {
    if (!e.is_table()) rd.Fail(key, "must be written as [[" + std::string(key) + "]]");
    out.push_back(e.as_table());
  }
  if (out.size() > 65535) rd.Fail(key, "more than 65535 records");
  return out;
}

// Counts from 1 for the reader of the message: index 0 of "texture" becomes "[[texture]] #1".
std::string Where(const char* list, size_t i) { return "[[" + std::string(list) + "]] #" + std::to_string(i + 1); }

// A zone: `rect = [x, y, width, height]` in world pixels or `cells = [c0, r0, c1, r1]`.
void ReadZone(const Reader& rd, const toml::table& t, const std::string& where, int32_t& x, int32_t& y, int32_t& w,
              int32_t& h) {
  const bool has_rect = t.get("rect") != nullptr, has_cells = t.get("cells") != nullptr;
  // The two flags are equal when both keys are given and when neither is, so one test refuses both
  // cases.
  if (has_rect == has_cells) rd.Fail(where, "needs either 'rect' or 'cells'");
  if (has_rect) {
    const auto v = rd.Ints(t, where, "rect", 4, 4);
    // Checked before the casts below, which would otherwise cut a large number down to some other
    // coordinate. Negative values are allowed in a `rect`.
    for (int64_t e : v)
      if (e < INT32_MIN || e > INT32_MAX) rd.Fail(where, "'rect' value out of range");
    x = static_cast<int32_t>(v[0]);
    y = static_cast<int32_t>(v[1]);
    w = static_cast<int32_t>(v[2]);
    h = static_cast<int32_t>(v[3]);
    return;
  }
  const auto v = rd.Ints(t, where, "cells", 4, 4);
  // The last column and row are part of the zone, so they may equal the first ones, and 16 and 12
  // are the highest allowed.
  if (v[0] < 0 || v[2] > 16 || v[1] < 0 || v[3] > 12 || v[2] < v[0] || v[3] < v[1])
    rd.Fail(where, "'cells' must be [first column, first row, last column, last row] inside the arena");
  // A cell is 48 pixels wide and high. Cells [2, 1, 4, 1] give x = 96, y = 48, w = 48 * 3 = 144
  // and h = 48; the + 1 counts the last cell in.
  x = static_cast<int32_t>(48 * v[0]);
  y = static_cast<int32_t>(48 * v[1]);
  w = static_cast<int32_t>(48 * (v[2] - v[0] + 1));
  h = static_cast<int32_t>(48 * (v[3] - v[1] + 1));
}

// ---------------------------------------------------------------- records from a source

std::string Quoted(const char* key) { return std::string("'") + key + "'"; }

std::string Span(int64_t lo, int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// The limits a field takes in a source: its own, else its stored type's.
template <class T>
std::pair<int64_t, int64_t> Limits(const Field& f) {
  // A field with hi below lo has no limits of its own. The range of T then keeps the later cast
  // from changing the value.
  if (f.hi >= f.lo) return {f.lo, f.hi};
  return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

// "a, b or c"
std::string OneOf(std::span<const char* const> names) {
  // Two names give "a or b" and three give "a, b or c": the last one is joined with "or", the
  // others with commas.
  std::string s;
  for (size_t i = 0; i < names.size(); ++i)
    s += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
  return s;
}

// The key of the field a bare value stands for.
struct MainKey {
  // Stays null when the visited record marks no field kMain. ReadEntry uses it as a table key, so
  // a record read from a bare value needs such a field.
  const char* key = nullptr;
  void Note(const Field& f) {
    if (f.Has(Field::kMain)) key = f.key;
  }
  // This and the methods below take whatever arguments VisitFields passes after the field and
  // ignore them, so the visit never changes the record. A new kind of field needs a method here as
  // well as in SourceIn and SourceOut.
  template <class... A>
  void Int(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Float(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Text(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Array(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Pair(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Zone(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Record(const Field& f, A&&...) {
    Note(f);
  }
  template <class... A>
  void Records(const Field& f, A&&...) {
    Note(f);
  }
};

// Declared ahead because SourceIn and ReadTable call each other when one table holds another.
template <class R>
void ReadTable(const Reader& rd, const toml::table& t, const std::string& where, R& rec);

// Fills a record from one source table, a field at a time; keys left out keep the record's default.
class SourceIn {
 public:
  // Keeps references to the reader and the table, so both must outlive the visitor; only `where`
  // is held by value.
  SourceIn(const Reader& rd, const toml::table& t, std::string where) : rd_(rd), t_(t), where_(std::move(where)) {}

  // Every key of the table must belong to a field visited so far, or be one of `extra`.
  void CheckKeys(std::initializer_list<const char*> extra = {}) {
    // Call it after the last VisitFields on this table, since a key not yet visited would be
    // reported as unknown. ParseMapSource visits two records before its one call.
    keys_.insert(keys_.end(), extra.begin(), extra.end());
    rd_.OnlyKeys(t_, where_, keys_);
  }

  // Names, booleans and plain numbers are read in different ways, but the kNonZero test at the end
  // covers them all, and a value that came from a missing key too.
  template <std::integral T>
  void Int(const Field& f, T& v) {
    if (!Known(f.key)) return;
    const toml::node* n = t_.get(f.key);
    if (n == nullptr) {
      // For some fields a missing key means something other than the default of a fresh record.
      // SourceOut::Int allows for the same rule when it decides what to leave out.
      if (f.has_absent) v = static_cast<T>(f.absent);
    } else if (!f.names.empty()) {
      const std::optional<std::string> name = n->value<std::string>();
      // The value stored is the position in the list, so the third name gives 2. Anything but a
      // string leaves `name` empty and ends in the same error as an unknown name.
      const auto it = name ? std::find(f.names.begin(), f.names.end(), *name) : f.names.end();
      if (it == f.names.end()) rd_.Fail(where_, std::string(f.key) + " must be " + OneOf(f.names));
      v = static_cast<T>(it - f.names.begin());
    } else if (f.Has(Field::kBool)) {
      v = rd_.Bool(t_, where_, f.key, false) ? 1 : 0;
    } else {
      const auto [lo, hi] = Limits<T>(f);
      // The key is known to be present here, so the 0 passed as default is not used.
      v = static_cast<T>(rd_.Int(t_, where_, f.key, 0, lo, hi));
    }
    if (f.Has(Field::kNonZero) && v == 0) rd_.Fail(where_, Quoted(f.key) + " must not be 0");
  }

  void Float(const Field& f, float& v) {
    if (!Known(f.key) || t_.get(f.key) == nullptr) return;
    const std::optional<double> d = t_.get(f.key)->value<double>();
    if (!d) rd_.Fail(where_, Quoted(f.key) + " must be a number");
    // Rounds to the nearest float; the digits written by the free function Float come back as the
    // same value.
    v = static_cast<float>(*d);
  }

  // `length` is the limit in bytes as stored in the map. Fields marked kLines can be given in two
  // ways: under their own key with plain new lines, or as `raw_text`, taken byte for byte.
  void Text(const Field& f, std::string& v, int length) {
    if (!Known(f.key)) return;
    if (f.Has(Field::kLines)) {
      // Listed as known even when absent, or CheckKeys would refuse it later.
      keys_.push_back("raw_text");
      const bool plain = t_.get(f.key) != nullptr;
      // Equal flags mean both keys or neither; exactly one must be there.
      if (plain == (t_.get("raw_text") != nullptr)) rd_.Fail(where_, "needs " + Quoted(f.key));
      if (!plain) {
        v = rd_.Text(t_, where_, "raw_text", "", length);
        return;
      }
      // The wide limit only lets the text through to ToMapLines; the real one is tested
      // afterwards, when line breaks have grown. "ab", a new line and "cd" are 5 characters in the
      // source and 6 in the map.
      v = ToMapLines(rd_.Text(t_, where_, f.key, "", 100000));
      if (v.size() > static_cast<size_t>(length))
        rd_.Fail(where_, Quoted(f.key) + " is longer than " + std::to_string(length) +
                             " characters (each line break counts two)");
      return;
    }
    // The present value serves as the default, so a missing key leaves it alone. A required field
    // then fails if it ends up empty, whether the key was missing or held an empty string.
    v = rd_.Text(t_, where_, f.key, v, length);
    if (f.Has(Field::kRequired) && v.empty()) rd_.Fail(where_, "needs a " + Quoted(f.key));
  }

  template <std::integral T, size_t N>
  void Array(const Field& f, std::array<T, N>& a) {
    if (!Known(f.key) || t_.get(f.key) == nullptr) return;
    const toml::array* list = t_.get(f.key)->as_array();
    if (list == nullptr) rd_.Fail(where_, Quoted(f.key) + " must be a list");
    if (!f.names.empty()) {  // flags, named by their index
      // A list that is given replaces the record's default flags rather than adding to them.
      a.fill(0);
      for (const toml::node& e : *list) a[Choice(f, e, N)] = 1;
      return;
    }
    // A list may be shorter than the array, and the rest takes `f.fill`: [5, 6] for four places
    // gives 5, 6, fill, fill. SourceOut::Array relies on this when it cuts the tail.
    const std::vector<int64_t> v = rd_.Ints(t_, where_, f.key, 0, N);
    const auto [lo, hi] = Limits<T>(f);
    for (size_t i = 0; i < N; ++i) {
      if (i < v.size() && (v[i] < lo || v[i] > hi))
        rd_.Fail(where_, Quoted(f.key) + " values must lie in " + Span(lo, hi));
      a[i] = static_cast<T>(i < v.size() ? v[i] : f.fill);
    }
  }

  template <std::integral T>
  void Pair(const Field& f, T& a, T& b) {
    if (!Known(f.key)) return;
    if (t_.get(f.key) == nullptr) {
      if (f.Has(Field::kRequired)) rd_.Fail(where_, "needs " + Quoted(f.key));
      return;
    }
    // Ints would return an empty list for a missing key, so the test above must come first for
    // v[0] and v[1] to exist.
    const std::vector<int64_t> v = rd_.Ints(t_, where_, f.key, 2, 2);
    const auto [lo, hi] = Limits<T>(f);
    for (int64_t e : v)
      if (e < lo || e > hi) rd_.Fail(where_, Quoted(f.key) + " values must lie in " + Span(lo, hi));
    a = static_cast<T>(v[0]);
    b = static_cast<T>(v[1]);
  }

  // `rect = [x, y, width, height]` in world pixels or `cells = [c0, r0, c1, r1]`.
  void Zone(const Field&, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    // Both spellings are made known here, and ReadZone insists on one of them, so a record with a
    // zone cannot leave it out.
    keys_.push_back("rect");
    keys_.push_back("cells");
    ReadZone(rd_, t_, where_, x, y, w, h);
  }

  template <class R>
  void Record(const Field& f, R& rec) {
    if (!Known(f.key) || t_.get(f.key) == nullptr) return;
    const toml::table* t = t_.get(f.key)->as_table();
    if (t == nullptr) rd_.Fail(where_, Quoted(f.key) + " must be a table");
    // The longer `where` makes an error inside the nested table name the whole path. Keys missing
    // there keep what `rec` already holds.
    ReadTable(rd_, *t, where_ + " " + f.key, rec);
  }

  template <class R, size_t N>
  void Records(const Field& f, std::array<R, N>& recs) {
    if (!Known(f.key) || t_.get(f.key) == nullptr) return;
    const toml::array* a = t_.get(f.key)->as_array();
    // Unlike a list of numbers, this one must have exactly N entries; short lists are not filled
    // up.
    const std::string need = Quoted(f.key) + " needs " + std::to_string(N) + " tables";
    if (a == nullptr || a->size() != N) rd_.Fail(where_, need);
    for (size_t i = 0; i < N; ++i) {
      const toml::table* t = (*a)[i].as_table();
      if (t == nullptr) rd_.Fail(where_, need);
      ReadTable(rd_, *t, where_ + " " + f.key, recs[i]);
    }
  }

 private:
  // Has a side effect: it notes the key for CheckKeys. Visit methods call it before looking into
  // the table, so a key that is absent still counts as known. A null key marks a field that a
  // source cannot set.
  bool Known(const char* key) {
    if (key == nullptr) return false;
    keys_.push_back(key);
    return true;
  }

  // A flag's index, by its name or its number.
  size_t Choice(const Field& f, const toml::node& e, size_t n) const {
    // Numbers are checked against the size of the array, not the count of names, which lets a
    // source reach flags that have no name.
    if (const std::optional<int64_t> v = e.value<int64_t>()) {
      if (*v < 0 || *v >= static_cast<int64_t>(n))
        rd_.Fail(where_, Quoted(f.key) + " choice " + std::to_string(*v) + " is outside " +
                             Span(0, static_cast<int64_t>(n) - 1));
      return static_cast<size_t>(*v);
    }
    const std::optional<std::string> s = e.value<std::string>();
    if (!s) rd_.Fail(where_, Quoted(f.key) + " lists names or numbers");
    // An empty entry in the list marks a flag without a name, so an empty string must not match
    // it; such a flag is chosen by number.
    for (size_t i = 0; i < f.names.size(); ++i)
      if (!s->empty() && *s == f.names[i]) return i;
    rd_.Fail(where_, Quoted(f.key) + " has no choice '" + *s + "'");
  }

  const Reader& rd_;
  const toml::table& t_;
  std::string where_;
  // Grows with every field visited and is what CheckKeys compares the table against.
  std::vector<std::string> keys_;
};

template <class R>
void ReadTable(const Reader& rd, const toml::table& t, const std::string& where, R& rec) {
  // Each table gets a visitor of its own, so the keys of a nested table are never mixed up with
  // those of the outer one.
  SourceIn in(rd, t, where);
  VisitFields(in, rec);
  in.CheckKeys();
}

// A table, or a bare value that stands for the record's main field.
template <class R>
R ReadEntry(const Reader& rd, const toml::node& n, const std::string& where) {
  // Starts from the record's defaults, so an entry needs to state only what differs.
  R rec;
  if (const toml::table* t = n.as_table()) {
    ReadTable(rd, *t, where, rec);
    return rec;
  }
  MainKey main;
  VisitFields(main, rec);
  toml::table bare;
  // Wraps the bare value in a table with one key, the main field's, so that it passes the same
  // checks as the long form. The visit is needed because insert wants the concrete type of the
  // node.
  n.visit([&](const auto& value) { bare.insert(main.key, value); });
  ReadTable(rd, bare, where, rec);
  return rec;
}

template <class R>
void ReadList(const Reader& rd, const toml::table& root, const char* key, std::vector<R>& out) {
  // The index only numbers the records for error messages. Records are appended in source order,
  // which matters for textures, as scenery refers to them by position.
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, key)) {
    R rec;
    ReadTable(rd, *t, Where(key, i++), rec);
    out.push_back(std::move(rec));
  }
}

// ---------------------------------------------------------------- records into a source

// What a decompile leaves out, each named once.
void Drop(std::vector<std::string>* dropped, const std::string& what) {
  // A null list turns the notes off; callers need not test for it.
  if (dropped != nullptr && std::find(dropped->begin(), dropped->end(), what) == dropped->end())
    dropped->push_back(what);
}

// A size above 1 means that something follows the opening bracket, so the first number gets no
// comma: {96, 48} gives "[96, 48]".
std::string IntList(std::initializer_list<int64_t> v) {
  std::string s = "[";
  for (int64_t e : v) s += (s.size() > 1 ? ", " : "") + std::to_string(e);
  return s + "]";
}

// One "key = value" of a record, already rendered. RecordLines sorts by `group`, and `main` lets
// EntryText shorten an entry to its bare value.
struct SourceLine {
  std::string key, value;
  int group = 0;  // plain values, lists, tables, lists of tables, spare bytes: in that order
  bool main = false;
};

// Declared ahead because SourceOut renders nested records through RecordLines, which itself uses
// SourceOut.
template <class R>
std::vector<SourceLine> RecordLines(const R& rec, std::vector<std::string>* dropped);

// Renders every field of a record; with the defaults of a first pass, keeps the
// lines a source needs: fields off their default and those always written.
class SourceOut {
 public:
  // Null `defaults` marks the first pass, which only collects texts. In the second pass the list
  // is read through the pointer, so it must stay alive and unchanged.
  SourceOut(std::vector<std::string>* dropped, const std::vector<std::string>* defaults)
      : dropped_(dropped), defaults_(defaults) {}

  std::vector<SourceLine> lines;
  // One text for every field visited, in visiting order, even for fields that yield no line. Emit
  // finds a field's default by this position.
  std::vector<std::string> rendered;

  template <std::integral T>
  void Int(const Field& f, const T& v) {
    // The first pass renders what a missing key would be read as. With a record default of 0 and
    // an absent value of 5, a 5 can be left out, but a 0 must be written, or it would come back as
    // 5.
    const int64_t x = defaults_ == nullptr && f.has_absent ? f.absent : static_cast<int64_t>(v);
    std::string text;
    if (f.key != nullptr && !f.names.empty()) {
      const bool named = x >= 0 && static_cast<size_t>(x) < f.names.size() && *f.names[static_cast<size_t>(x)] != 0;
      // A number without a name cannot be written here: the loss is noted and the first name takes
      // its place.
      if (!named) Lose(std::string(f.key) + " " + std::to_string(x));
      text = Quote(f.names[named ? static_cast<size_t>(x) : 0]);
    } else if (f.Has(Field::kBool)) {
      // `true` is read back as 1, so any larger value is noted as lost.
      if (x > 1) Lose(std::string(f.key) + " values above 1");
      text = x != 0 ? "true" : "false";
    } else {
      text = f.Has(Field::kHex) ? Hex(static_cast<uint32_t>(x)) : std::to_string(x);
    }
    Emit(f, 0, f.key, std::move(text));
  }

  // The leading :: reaches the free function, which this method's own name would otherwise hide.
  void Float(const Field& f, const float& v) { Emit(f, 0, f.key, ::Float(v)); }

  void Text(const Field& f, const std::string& v, int) {
    if (f.Has(Field::kLines)) {
      const std::string plain = FromMapLines(v);
      // Plain text is used only if reading it would give the same bytes. A lone LF fails the test,
      // since ToMapLines would put a CR before it, and the text goes out as `raw_text`.
      if (ToMapLines(plain) == v)
        Emit(f, 0, f.key, Quote(plain));
      else
        Emit(f, 0, "raw_text", Quote(v));
      return;
    }
    Emit(f, 0, f.key, Quote(v));
  }

  template <std::integral T, size_t N>
  void Array(const Field& f, const std::array<T, N>& a) {
    std::string s = "[";
    if (!f.names.empty()) {
      for (size_t i = 0; i < N; ++i) {
        if (a[i] == 0) continue;
        if (a[i] != 1) Lose(std::string(f.key) + " values above 1");
        // Flags with an empty name are written by number, a form that SourceIn::Choice accepts.
        // Each set flag therefore needs an entry in `f.names`, even if it is an empty one.
        s += (s.size() > 1 ? ", " : "") + (*f.names[i] != 0 ? Quote(f.names[i]) : std::to_string(i));
      }
    } else {
      // Drops trailing values equal to the fill, which the reader puts back: 5, 0, 6, 0 with a
      // fill of 0 becomes [5, 0, 6]. Fill values in the middle must stay to hold the positions.
      size_t n = N;
      while (n > 0 && static_cast<int64_t>(a[n - 1]) == f.fill) --n;
      for (size_t i = 0; i < n; ++i)
        s += (i ? ", " : "") + (f.Has(Field::kHex) ? Hex(static_cast<uint32_t>(a[i])) : std::to_string(a[i]));
    }
    Emit(f, 1, f.key, s + "]");
  }

  template <std::integral T>
  void Pair(const Field& f, const T& a, const T& b) {
    Emit(f, 0, f.key, IntList({a, b}));
  }

  // Whole cells inside the arena as `cells`, anything else as `rect`.
  void Zone(const Field& f, const int32_t& x, const int32_t& y, const int32_t& w, const int32_t& h) {
    // Every condition must hold for the division by 48 to lose nothing and for ReadZone to accept
    // the result. With x = 96 and w = 144 the last column is 240 / 48 - 1 = 4.
    const bool aligned = x >= 0 && y >= 0 && w > 0 && h > 0 && x % 48 == 0 && y % 48 == 0 && w % 48 == 0 &&
                         h % 48 == 0 && (x + w) / 48 - 1 <= 16 && (y + h) / 48 - 1 <= 12;
    if (aligned)
      Emit(f, 0, "cells", IntList({x / 48, y / 48, (x + w) / 48 - 1, (y + h) / 48 - 1}));
    else
      Emit(f, 0, "rect", IntList({x, y, w, h}));
  }

  template <class R>
  void Record(const Field& f, const R& rec) {
    // Nested losses are noted only in the second pass; the first one renders a default record,
    // whose contents are nobody's loss.
    Emit(f, 2, f.key, Inline(RecordLines(rec, Writing() ? dropped_ : nullptr)));
  }

  template <class R, size_t N>
  void Records(const Field& f, const std::array<R, N>& recs) {
    // Each table stays on one line because TOML 1.0 inline tables may not be broken, while the
    // array around them may, and it may end in a comma.
    std::string s = "[\n";
    for (const R& rec : recs) s += "  " + Inline(RecordLines(rec, Writing() ? dropped_ : nullptr)) + ",\n";
    Emit(f, 3, f.key, s + "]");
  }

  // With no lines it gives an empty table, which reads back as a record with all its defaults.
  static std::string Inline(const std::vector<SourceLine>& lines) {
    std::string s = "{ ";
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? ", " : "") + lines[i].key + " = " + lines[i].value;
    return s + " }";
  }

 private:
  bool Writing() const { return defaults_ != nullptr; }

  void Lose(const std::string& what) {
    if (Writing()) Drop(dropped_, what);
  }

  // Every visit method must end in exactly one call of this, also for fields it cannot write. A
  // missing or extra call would shift the positions, and later fields would be compared with the
  // wrong defaults.
  void Emit(const Field& f, int group, const char* key, std::string value) {
    const size_t i = rendered.size();
    rendered.push_back(value);
    if (!Writing()) return;
    // Compares rendered texts, so one test serves every type of field.
    const bool at_default = value == (*defaults_)[i];
    // A field without a key has no place in a source. If it is off its default and has a
    // description in `f.lost`, that goes on the list of losses.
    if (f.key == nullptr) {
      if (!at_default && f.lost != nullptr) Drop(dropped_, f.lost);
      return;
    }
    if (at_default && !f.Has(Field::kAlways)) return;
    // Spare fields go last, whatever their own kind.
    lines.push_back({key, std::move(value), f.Has(Field::kSpare) ? 4 : group, f.Has(Field::kMain)});
  }

  std::vector<std::string>* dropped_;
  const std::vector<std::string>* defaults_;
};

template <class R>
std::vector<SourceLine> RecordLines(const R& rec, std::vector<std::string>* dropped) {
  const R def{};
  SourceOut first(nullptr, nullptr);
  // First pass, over a record with nothing but defaults: its texts are the yardstick for the
  // second.
  VisitFields(first, def);
  SourceOut out(dropped, &first.rendered);
  VisitFields(out, rec);
  // The sort is stable, so fields of one group keep the order in which they are visited.
  std::stable_sort(out.lines.begin(), out.lines.end(),
                   [](const SourceLine& a, const SourceLine& b) { return a.group < b.group; });
  return out.lines;
}

// A record under its own [[key]].
template <class R>
void WriteList(std::ostringstream& o, const char* key, const std::vector<R>& list, std::vector<std::string>* dropped) {
  // A record with nothing off its default still gets its heading; without it the count would
  // change and later records would move to another index.
  for (const R& rec : list) {
    o << "\n[[" << key << "]]\n";
    for (const SourceLine& l : RecordLines(rec, dropped)) o << l.key << " = " << l.value << "\n";
  }
}

// A table entry: the bare main value when nothing else is set, else an inline table.
template <class R>
std::string EntryText(const R& rec, std::vector<std::string>* dropped) {
  // ReadEntry undoes this. A single line whose field is not the main one needs the inline table,
  // or its value would be read into the wrong field.
  const std::vector<SourceLine> lines = RecordLines(rec, dropped);
  if (lines.size() == 1 && lines[0].main) return lines[0].value;
  return SourceOut::Inline(lines);
}

// ---------------------------------------------------------------- grid

void ReadGrid(const Reader& rd, const toml::table& root, MapFileData& d) {
  std::map<char, FileCell> tiles;
  std::map<char, BonusPermission> bonuses;
  if (const toml::table* t = SubTable(rd, root, "tiles"))
    for (const auto& [key, node] : *t) {
      const std::string k(key.str());
      // '.' stands for "nothing here" and a space separates cells, so neither can name an entry. A
      // character beyond ASCII takes more than one byte and is refused as well.
      if (k.size() != 1 || k[0] == '.' || k[0] == ' ')
        rd.Fail("[tiles]", "symbol '" + k + "' must be one character other than '.'");
      tiles[k[0]] = ReadEntry<FileCell>(rd, node, "[tiles] '" + k + "'");
    }
  if (const toml::table* t = SubTable(rd, root, "bonus"))
    for (const auto& [key, node] : *t) {
      const std::string k(key.str());
      if (k.size() != 1 || k[0] == '.' || k[0] == ' ')
        rd.Fail("[bonus]", "symbol '" + k + "' must be one character other than '.'");
      bonuses[k[0]] = ReadEntry<BonusPermission>(rd, node, "[bonus] '" + k + "'");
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
    // Splits at any white space, so a source may line up its columns with extra spaces.
    std::istringstream in(*row);
    std::vector<std::string> cells;
    for (std::string tok; in >> tok;) cells.push_back(tok);
    if (cells.size() != kMapColumns) rd.Fail(where, "needs 17 cells, has " + std::to_string(cells.size()));
    for (int c = 0; c < kMapColumns; ++c) {
      const std::string& tok = cells[static_cast<size_t>(c)];
      const std::string cw = where + " column " + std::to_string(c);
      // For example "#3*" is the tile '#', the object with code 3 and the bonus '*'; "..." is an
      // empty cell.
      if (tok.size() != 3) rd.Fail(cw, "a cell is three characters: tile, object, bonus ('" + tok + "')");
      FileCell f;
      if (tok[0] != '.') {
        const auto it = tiles.find(tok[0]);
        if (it == tiles.end()) rd.Fail(cw, std::string("tile '") + tok[0] + "' is not in [tiles]");
        // Takes a copy of the tile. The object code is set on that copy afterwards, so cells
        // sharing a tile can hold different objects.
        f = it->second;
      }
      const int code = ObjectCode(tok[1]);
      if (code < 0) rd.Fail(cw, std::string("unknown object '") + tok[1] + "'");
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
  // Comes after the rows so that an entry replaces the letter in the grid; if two entries name the
  // same cell, the later one wins.
  for (size_t i = 0; const toml::table* t : TableArray(rd, root, "object")) {
    const std::string where = Where("object", i++);
    rd.OnlyKeys(*t, where, {"column", "row", "code"});
    // The -1 for a missing column or row passes Int unchecked; the test below stops it before it
    // can be used as an index.
    const int c = static_cast<int>(rd.Int(*t, where, "column", -1, 0, 16));
    const int r = static_cast<int>(rd.Int(*t, where, "row", -1, 0, 12));
    if (t->get("column") == nullptr || t->get("row") == nullptr || t->get("code") == nullptr)
      rd.Fail(where, "needs 'column', 'row' and 'code'");
    d.cell(c, r).object_code = static_cast<uint8_t>(rd.Int(*t, where, "code", 0, 0, 255));
  }
}

// Versus arenas seat two to four pilots, each on a cell of its own; other maps seat nobody this way.
void CheckStarts(const Reader& rd, const MapFileData& d) {
  // Needs both the header and the starts to be filled in already.
  const bool versus = d.header.kind == kVersusMapKind;
  if (!versus && !d.starts.empty()) rd.Fail("[[start]]", "only versus maps have pilot starts");
  if (!versus) return;
  if (d.starts.size() < 2 || d.starts.size() > static_cast<size_t>(kMaxPilots))
    rd.Fail("[[start]]", "a versus map needs 2 to " + std::to_string(kMaxPilots) + " starts");
  for (size_t i = 0; i < d.starts.size(); ++i) {
    const VersusStart& s = d.starts[i];
    if (s.row >= kMapRows) rd.Fail(Where("start", i), "'cell' row must lie in 0..12");
    // Compares each start with the earlier ones only, so a clash is reported at the later of the
    // two; the number in the message counts from 1.
    for (size_t k = 0; k < i; ++k)
      if (d.starts[k] == s) rd.Fail(Where("start", i), "shares its cell with start " + std::to_string(k + 1));
  }
}

}  // namespace

// Instruction texts: lines end with CR LF in the map; the source writes plain new lines.
std::string ToMapLines(const std::string& s) {
  // Expects plain new lines: a CR LF already in the text would become CR CR LF.
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string FromMapLines(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only a CR directly before an LF is dropped. A lone CR is kept, so it survives in the text.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// Returns 0, not the character '0', when a code has no letter. Codes 0 to 27 have one;
// WriteMapSource lists the others under [[object]].
char ObjectSymbol(int code) {
  for (auto [c, ch] : kObjects)
    if (c == code) return ch;
  return 0;
}

MapFileData ParseMapSource(const std::string& text, const std::string& source_name, CampaignNotes* notes) {
  const Reader rd(source_name);
  toml::table root;
  try {
    // Syntax errors, including a key given twice, are turned into a MapSourceError below, so that
    // callers have one type to catch.
    root = toml::parse(text, source_name);
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << source_name << ":" << e.source().begin.line << ":" << e.source().begin.column << ": " << e.description();
    throw MapSourceError(msg.str());
  }
  // A new section must be added here too, or sources that use it are refused.
  rd.OnlyKeys(root, "top level",
              {"map", "campaign", "tiles", "bonus", "grid", "object", "texture", "scenery", "script_zone", "waypoint",
               "trigger", "sound", "start"});
  if (const toml::table* c = SubTable(rd, root, "campaign")) {
    rd.OnlyKeys(*c, "[campaign]", {"chapter", "introduces", "guards"});
    // Filled apart from `notes`, which is therefore untouched if this section is bad or absent. A
    // failure later in the map comes after the copy, so `notes` may be set although the call
    // throws.
    CampaignNotes read;
    read.chapter = rd.Text(*c, "[campaign]", "chapter", "", kCampaignNoteLength);
    read.introduces = rd.Text(*c, "[campaign]", "introduces", "", kCampaignNoteLength);
    if (const toml::node* g = c->get("guards")) {
      const toml::array* list = g->as_array();
      if (list == nullptr) rd.Fail("[campaign]", "'guards' must be a list of [column, row] cells");
      for (const toml::node& e : *list) {
        const toml::array* cell = e.as_array();
        // Anything but a list of two ends up without a value here, which lets the one test below
        // cover wrong type, wrong length and wrong range.
        const auto col = cell != nullptr && cell->size() == 2 ? (*cell)[0].value<int64_t>() : std::nullopt;
        const auto row = cell != nullptr && cell->size() == 2 ? (*cell)[1].value<int64_t>() : std::nullopt;
        if (!col || !row || *col < 0 || *col >= kMapColumns || *row < 0 || *row >= kMapRows)
          rd.Fail("[campaign]", "'guards' must be a list of [column, row] cells inside the arena");
        read.guards.emplace_back(static_cast<int>(*col), static_cast<int>(*row));
      }
    }
    if (notes != nullptr) *notes = read;
  }
  MapFileData d;
  d.has_walls = true;
  d.has_bonus = true;  // always written, so a map never inherits another's bonuses
  const toml::table* m = SubTable(rd, root, "map");
  if (m == nullptr) rd.Fail("[map]", "missing");
  // One visitor serves both records because their keys share the table; a check after the first
  // alone would refuse the devel keys.
  SourceIn header(rd, *m, "[map]");
  VisitFields(header, d.header);
  VisitFields(header, d.devel);  // the devel keys sit in [map] too
  // `devel` is a switch and not a field of either record, so it has to be named here.
  header.CheckKeys({"devel"});
  // Leaving the key out means true; WriteMapSource writes it only when it is false.
  d.has_devel = rd.Bool(*m, "[map]", "devel", true);

  ReadGrid(rd, root, d);

  ReadList(rd, root, "texture", d.textures);
  ReadList(rd, root, "scenery", d.scenery);
  // Waits for both lists. Texture numbers count from 0, so with two textures a 2 is already out of
  // range.
  for (size_t i = 0; i < d.scenery.size(); ++i)
    if (d.scenery[i].texture >= d.textures.size()) rd.Fail(Where("scenery", i), "'texture' names no [[texture]]");
  ReadList(rd, root, "script_zone", d.script_zones);
  ReadList(rd, root, "waypoint", d.waypoints);
  for (size_t i = 0; i < d.script_zones.size(); ++i)
    if (!IsSafeDataName(d.script_zones[i].script))
      rd.Fail(Where("script_zone", i), "'script' must name a file inside data/scripts");
  ReadList(rd, root, "trigger", d.triggers);
  // A `text` the game would stumble on stops the build, naming the text's line; a
  // `raw_text` goes in as written, so test maps can feed the game bad texts.
  const toml::array* trigger_sources = root["trigger"].as_array();
  // Index i is the same in the records and in the source list, because ReadList adds one record
  // for each table, in order.
  for (size_t i = 0; i < d.triggers.size(); ++i) {
    const toml::table* source = trigger_sources != nullptr ? trigger_sources->get_as<toml::table>(i) : nullptr;
    if (source != nullptr && source->contains("raw_text")) continue;
    // Only the first problem is reported, as the throw ends the read.
    if (const auto problems = CheckTriggerText(d.triggers[i].text); !problems.empty())
      rd.Fail(Where("trigger", i), "text " + problems.front());
  }
  ReadList(rd, root, "sound", d.sound_points);
  ReadList(rd, root, "start", d.starts);
  CheckStarts(rd, d);
  return d;
}

// ---------------------------------------------------------------- writing

namespace {

// Leaves out object_code on purpose: cells that differ only in their object then share one symbol.
// Comparing it would use up the symbols much faster.
bool SameTile(const FileCell& a, const FileCell& b) {
  return a.has_tile == b.has_tile && a.pattern == b.pattern && a.visible == b.visible && a.solid == b.solid &&
         a.reserved == b.reserved;
}

bool EmptyTile(const FileCell& f) { return SameTile(f, FileCell{}); }

}  // namespace

std::string WriteMapSource(const MapFileData& d, std::vector<std::string>* dropped) {
  std::ostringstream o;
  o << "# Ferrodune map source (docs/map_source.md). Compile with mapc.\n\n";
  o << "[map]\n";
  for (const SourceLine& l : RecordLines(d.header, dropped)) o << l.key << " = " << l.value << "\n";
  // These lines follow the header without a heading of their own, so they still belong to [map],
  // where the reader looks for them.
  if (d.has_devel)
    for (const SourceLine& l : RecordLines(d.devel, dropped)) o << l.key << " = " << l.value << "\n";
  else
    o << "devel = false\n";
  if (!d.has_walls) Drop(dropped, "missing walls section (an empty one is written)");

  // Tile and bonus symbols, assigned in reading order.
  std::vector<std::pair<char, FileCell>> tiles;
  std::vector<std::pair<char, BonusPermission>> bonuses;
  std::vector<std::array<std::string, kMapColumns>> grid(kMapRows);
  // Cell and code of each object without a letter, kept until the grid is written.
  std::vector<std::pair<std::pair<int, int>, int>> odd_objects;
  for (int r = 0; r < kMapRows; ++r)
    for (int c = 0; c < kMapColumns; ++c) {
      const FileCell& f = d.cell(c, r);
      std::string tok(3, '.');
      if (!EmptyTile(f)) {
        auto it = std::find_if(tiles.begin(), tiles.end(), [&](const auto& t) { return SameTile(t.second, f); });
        if (it == tiles.end()) {
          const size_t n = tiles.size();
          // Tested before the symbol is looked up, so n never runs past the end of the string.
          if (n >= std::char_traits<char>::length(kTileSymbols)) throw MapSourceError("too many kinds of tile");
          tiles.push_back({kTileSymbols[n], f});
          // push_back may move the elements, so the old iterator cannot be used any more.
          it = tiles.end() - 1;
        }
        tok[0] = it->first;
      }
      const char obj = ObjectSymbol(f.object_code);
      if (obj == 0) odd_objects.push_back({{c, r}, f.object_code});
      // The '.' only holds the place; the [[object]] entry written further down sets the real code
      // when the source is read.
      tok[1] = obj == 0 ? '.' : obj;
      const BonusPermission& b = d.bonus_at(c, r);
      // When the map has no bonus section, what bonus_at holds is ignored.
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
  // The file's grid has cells beyond the 17 columns and 13 rows that a source can state. What they
  // hold is lost, so each one that is not at its default is noted by position.
  for (int c = 0; c < kFileColumns; ++c)
    for (int r = 0; r < kFileRows; ++r)
      if ((c == kMapColumns || r == kMapRows) &&
          (!(d.cell(c, r) == FileCell{}) || (d.has_bonus && !(d.bonus_at(c, r) == BonusPermission{}))))
        Drop(dropped, "spare cell " + std::to_string(c) + "," + std::to_string(r));

  o << "\n[tiles]\n";
  // The symbols are quoted because characters such as '#' and '=' cannot stand in a bare TOML key.
  for (const auto& [sym, f] : tiles) o << Quote(std::string(1, sym)) << " = " << EntryText(f, dropped) << "\n";
  if (!bonuses.empty()) {
    o << "\n[bonus]\n";
    for (const auto& [sym, b] : bonuses) o << Quote(std::string(1, sym)) << " = " << EntryText(b, dropped) << "\n";
  }
  o << "\n[grid]\n# tile, object, bonus per cell; columns 0..16, rows 0..12\nrows = [\n";
  for (const auto& row : grid) {
    std::string line;
    for (const std::string& tok : row) line += (line.empty() ? "" : " ") + tok;
    o << "  " << Quote(line) << ",\n";
  }
  o << "]\n";
  // Written after the grid as tables of their own; placed earlier they would cut the [grid]
  // section short.
  for (const auto& [cell, code] : odd_objects)
    o << "\n[[object]]\ncolumn = " << cell.first << "\nrow = " << cell.second << "\ncode = " << code << "\n";

  // The lists keep their order, so the texture numbers in the scenery still point to the same
  // entries after a read.
  WriteList(o, "texture", d.textures, dropped);
  WriteList(o, "scenery", d.scenery, dropped);
  WriteList(o, "script_zone", d.script_zones, dropped);
  WriteList(o, "waypoint", d.waypoints, dropped);
  WriteList(o, "trigger", d.triggers, dropped);
  WriteList(o, "sound", d.sound_points, dropped);
  WriteList(o, "start", d.starts, dropped);
  return o.str();
}
