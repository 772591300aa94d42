/*
 * Holds INI text in memory as sections of lines, and copies key bindings and profile settings
 * between that document and their structs. Parse builds the sections, the Read calls look values
 * up through Get, and the Write calls change only the memory until Save puts the text on disk.
 * Tables drive the struct side: kFields and kPadFields for bindings, kSettingRows for settings, so
 * a row's key and field serve reading and writing alike. Load the existing file before writing
 * into it, or its other keys and comments are lost on Save.
 */
#include "shell/settings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/gamepad.h"
#include "formats/file_aside.h"
#include "shell/paths.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool SameName(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

// Integer text as the settings have always taken it: decimal, or hex after "$" or "0x".
std::optional<int> ParseInt(const std::string& text) {
  std::string s = Trim(text);
  if (s.empty()) return std::nullopt;
  bool neg = false;
  size_t i = 0;
  if (s[0] == '-' || s[0] == '+') {
    neg = s[0] == '-';
    i = 1;
  }
  // The sign comes before the prefix, so "-$1F" is read as base 16 with digits "1F" and gives -31.
  // The base is fixed here, so "010" is ten, not octal.
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A bare "-", "$" or "0x" ends here with no digits left.
  if (i >= s.size()) return std::nullopt;
  // Digits only from here: strtoll would take a second sign, and "-$-8000000000000000"
  // would then negate the smallest long long.
  const char first = s[i];
  const bool digit = (first >= '0' && first <= '9') ||
                     (base == 16 && ((first >= 'a' && first <= 'f') || (first >= 'A' && first <= 'F')));
  if (!digit) return std::nullopt;
  const std::string digits = s.substr(i);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(digits.c_str(), &end, base);
  // Text after the number, as in "12abc", refuses the whole value instead of giving 12; ERANGE
  // marks a number too big for long long.
  if (end == digits.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  // The sign is applied in the wider type so that -2147483648 passes, although 2147483648 alone
  // does not fit an int.
  const long long r = neg ? -v : v;
  if (r < INT_MIN || r > INT_MAX) return std::nullopt;
  return static_cast<int>(r);
}

}  // namespace

bool IniFile::Load() {
  std::string text;
  // Cleared before reading, so a failed load cannot leave the previous document behind.
  sections_.clear();
  exists_ = FileExists(path_) && ReadWholeFile(path_, text);
  if (exists_) Parse(text);
  return exists_;
}

void IniFile::Parse(const std::string& text) {
  sections_.clear();
  // This nameless section takes the lines that stand before the first header; Text writes no
  // header for it.
  sections_.push_back({});
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string raw = text.substr(pos, nl - pos);
    pos = nl + 1;
    // Text ends lines with CRLF, so a "\r" kept in a raw comment line would be doubled on each
    // rewrite.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const std::string t = Trim(raw);
    // A "[" without a closing "]" is no header and falls through to be kept as an ordinary line.
    if (t.size() >= 2 && t.front() == '[') {
      const size_t close = t.find(']');
      if (close != std::string::npos) {
        sections_.push_back({Trim(t.substr(1, close - 1)), {}});
        continue;
      }
    }
    Line line{raw, {}, {}};
    const size_t eq = t.find('=');
    // Comments, blank lines and lines starting with "=" get no key and live on as raw text. The
    // first "=" splits the line, so a value may itself contain "=".
    if (!t.empty() && t[0] != ';' && t[0] != '#' && eq != std::string::npos && eq > 0) {
      line.key = Trim(t.substr(0, eq));
      line.value = Trim(t.substr(eq + 1));
    }
    sections_.back().lines.push_back(std::move(line));
  }
}

// Lines with a key are rebuilt from their parts, so "vsync = 1" comes back as "vsync=1"; the
// others go out as they were read.
std::string IniFile::Text() const {
  std::string out;
  for (const Section& s : sections_) {
    if (!s.name.empty()) out += "[" + s.name + "]\r\n";
    for (const Line& l : s.lines) out += (l.key.empty() ? l.text : l.key + "=" + l.value) + "\r\n";
  }
  return out;
}

bool IniFile::Save() const {
  // A file that Load could not take (a FIFO, one over the cap) is the player's: never written over.
  return ProbeFileInTheWay(path_, kMaxIniFileBytes) == FileReadStatus::Ok && WriteWholeFile(path_, Text());
}

// The first section of that name wins when a file repeats one, and a nameless section is never
// found.
IniFile::Section* IniFile::FindSection(const std::string& name) {
  for (Section& s : sections_)
    if (!s.name.empty() && SameName(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::FindSection(const std::string& name) const {
  for (const Section& s : sections_)
    if (!s.name.empty() && SameName(s.name, name)) return &s;
  return nullptr;
}

// The first matching key counts and later duplicates are ignored. WriteString searches in the same
// order, so it changes the very line that is read here.
std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  if (s == nullptr) return std::nullopt;
  for (const Line& l : s->lines) {
    if (l.key.empty() || !SameName(l.key, key)) continue;
    std::string v = l.value;
    // The length check keeps a value that is a single quote mark from being taken as its own pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return v;
  }
  return std::nullopt;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  return Get(section, key).value_or(def);
}

// Text that is no valid integer gives the default, just as a missing key does. ReadBool goes
// through here too, so "yes" reads as its default, not as true.
int IniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const auto v = Get(section, key);
  if (!v) return def;
  return ParseInt(*v).value_or(def);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  if (sections_.empty()) sections_.push_back({});
  Section* s = FindSection(section);
  if (s == nullptr) {
    sections_.push_back({section, {}});
    s = &sections_.back();
  }
  for (Line& l : s->lines) {
    if (!l.key.empty() && SameName(l.key, key)) {
      l.value = value;
      return;
    }
  }
  // New keys go after the section's last key, before trailing blank lines.
  size_t at = s->lines.size();
  while (at > 0 && s->lines[at - 1].key.empty() && Trim(s->lines[at - 1].text).empty()) --at;
  // A comment line is not blank and stops the walk back, so a key added to a section that ends in
  // a comment lands below it.
  s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), Line{{}, key, value});
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

// ---- key bindings ----

KeyBindings DefaultKeyBindings() { return KeyBindings{}; }

void ResetKeyBindings(KeyBindings& keys) { keys = DefaultKeyBindings(); }

namespace {

// Ties an INI key to a member of PlayerKeys; the member pointer lets one table serve both players.
struct BindingField {
  const char* key;
  int PlayerKeys::*field;
};

struct PadField {
  const char* key;
  int PadKeys::*field;
};
constexpr PadField kPadFields[] = {{"pad_push_bomb", &PadKeys::push_bomb}, {"pad_dist_bomb", &PadKeys::dist_bomb}};
constexpr BindingField kFields[] = {
    {"go_left", &PlayerKeys::go_left},     {"go_right", &PlayerKeys::go_right},   {"go_up", &PlayerKeys::go_up},
    {"go_down", &PlayerKeys::go_down},     {"push_bomb", &PlayerKeys::push_bomb}, {"dist_bomb", &PlayerKeys::dist_bomb},
    {"inventory", &PlayerKeys::inventory},
};

// An out-of-range scan code becomes the default, not the nearer end: 300 gives `def`, not 255.
int ClampScan(int v, int def) { return (v < 0 || v > 255) ? def : v; }

}  // namespace

void ReadKeyBindings(const std::string& path, KeyBindings& keys) {
  IniFile ini(path);
  if (!ini.Load()) return;
  // Once the file loads, a missing key falls back to these defaults, not to what `keys` held
  // before.
  const KeyBindings defaults = DefaultKeyBindings();
  for (const BindingField& f : kFields) {
    keys.p1.*f.field = ClampScan(ini.ReadInteger("player1", f.key, defaults.p1.*f.field), defaults.p1.*f.field);
    // Player 2 has no inventory key in the file, so that field keeps its value.
    if (std::string(f.key) != "inventory")
      keys.p2.*f.field = ClampScan(ini.ReadInteger("player2", f.key, defaults.p2.*f.field), defaults.p2.*f.field);
  }
  for (size_t i = 0; i < keys.pads.size(); ++i) {
    const std::string section = i == 0 ? "player1" : "player2";
    for (const PadField& f : kPadFields) {
      // A name no button has (a hand edit, another program's spelling) reads as the default.
      bool known = false;
      // The default goes in as a button name, so a missing key takes the same path through the
      // name lookup as a stored one.
      const int button =
          PadButtonFromName(ini.ReadString(section, f.key, PadButtonName(defaults.pads[i].*f.field)), &known);
      keys.pads[i].*f.field = known ? button : defaults.pads[i].*f.field;
    }
  }
}

bool WriteKeyBindings(const std::string& path, const KeyBindings& keys) {
  IniFile ini(path);
  // The result is ignored on purpose: a missing file leaves an empty document to fill, while an
  // existing one keeps its other lines.
  ini.Load();
  for (const BindingField& f : kFields) {
    ini.WriteInteger("player1", f.key, keys.p1.*f.field);
    if (std::string(f.key) != "inventory") ini.WriteInteger("player2", f.key, keys.p2.*f.field);
  }
  for (size_t i = 0; i < keys.pads.size(); ++i)
    for (const PadField& f : kPadFields) {
      const int button = keys.pads[i].*f.field;
      ini.WriteString(i == 0 ? "player1" : "player2", f.key, button < 0 ? "none" : PadButtonName(button));
    }
  return ini.Save();
}

// ---- profile settings ----

std::string ProfileSettingsPath(const std::string& profile) { return "data\\gamecfg.ini." + profile; }

namespace {

// Files from before the window modes say only "fullscreen": that is the desktop
// one; an unticked full screen is a window whatever the mode says.
int WindowModeOf(const Settings& s) { return s.fullscreen ? (s.window_mode == 2 ? 2 : 1) : 0; }

}  // namespace

// The table is the one source of the defaults; only `online` brings its own, from its member
// initialisers.
Settings::Settings() {
  for (const SettingRow& row : kSettingRows) SetSettingValue(*this, row, row.def);
}

// Rows without a console form are passed over even when the name fits: "depth" gives nullptr.
const SettingRow* ConsoleSettingRow(std::string_view command) {
  for (const SettingRow& row : kSettingRows)
    if (row.console != ConsoleForm::None && command == row.name) return &row;
  return nullptr;
}

// The type must be checked first, since a row's other member pointer is null.
int SettingValue(const Settings& s, const SettingRow& row) {
  return row.type == SettingType::Bool ? (s.*row.flag ? 1 : 0) : s.*row.number;
}

// A sound_volume of 150 is held at 100, while a depth of 24 stays 24 because its row is Keep.
void SetSettingValue(Settings& s, const SettingRow& row, int value) {
  if (row.type == SettingType::Bool)
    s.*row.flag = value != 0;
  else
    s.*row.number = row.out_of_range == OutOfRange::Clamp ? std::clamp(value, row.min, row.max) : value;
}

void ResetSessionSettings(Settings& s) {
  for (const SettingRow& row : kSettingRows)
    if (row.saved == kNotSaved) SetSettingValue(s, row, row.def);
}

void ReadProfileSettings(const IniFile& ini, Settings& s, uint8_t groups) {
  // The mask also skips the unsaved rows, whose section and key are null and must not reach
  // ReadInteger.
  for (const SettingRow& row : kSettingRows)
    if (row.saved & groups) SetSettingValue(s, row, ini.ReadInteger(row.section, row.key, row.def));
  // Settles the two display keys together: fullscreen=1 without a window_mode gives mode 1, and
  // fullscreen=0 with window_mode=2 gives 0.
  s.window_mode = WindowModeOf(s);
  if (groups == kSaveAll) s.online = ReadOnlineSettings(ini);  // the whole file: the score server too
}

void WriteProfileSettings(IniFile& ini, const Settings& s, uint8_t groups) {
  for (const SettingRow& row : kSettingRows) {
    if (!(row.saved & groups)) continue;
    // A switch still at its default adds no key to a file that lacks it. When the key is there it
    // must be written, or switching off would leave the old 1 standing.
    if ((row.saved & kSaveOnceSet) && SettingValue(s, row) == row.def && !ini.Get(row.section, row.key)) continue;
    // Stores the settled mode, so that the file's fullscreen and window_mode agree.
    const int value = row.number == &Settings::window_mode ? WindowModeOf(s) : SettingValue(s, row);
    ini.WriteInteger(row.section, row.key, value);
  }
}

OnlineSettings ReadOnlineSettings(const IniFile& ini) {
  // A fresh record supplies the default for each key the file lacks.
  OnlineSettings o;
  o.base_url = ini.ReadString("online", "base_url", o.base_url);
  // An empty address stays empty instead of turning into "/".
  if (!o.base_url.empty() && o.base_url.back() != '/') o.base_url += '/';
  o.client_token = ini.ReadString("online", "client_token", o.client_token);
  o.check_factor = ini.ReadInteger("online", "check_factor", o.check_factor);
  o.check_addend = ini.ReadInteger("online", "check_addend", o.check_addend);
  o.support_email = ini.ReadString("online", "support_email", o.support_email);
  // Never so short that a real server cannot answer, never so long that the panel hangs.
  o.timeout_ms = std::clamp(ini.ReadInteger("online", "timeout_ms", o.timeout_ms), 500, 30000);
  return o;
}
