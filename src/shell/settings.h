#pragma once
// INI files: per-profile settings and the shared key bindings.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads and writes INI text the way the game always has: section and key names
// without regard to case, one pair of surrounding quotes stripped on reading,
// missing keys read as the caller's default, booleans written 0/1 and read as
// non-zero. Unknown sections, keys and comments survive a rewrite.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string path) : path_(std::move(path)) {}

  // Loads the file; a missing or unreadable file gives an empty document.
  bool Load();
  void Parse(const std::string& text);
  std::string Text() const;
  // Writes the whole document through a temporary file. False on failure.
  bool Save() const;
  bool exists() const { return exists_; }

  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  struct Line {
    std::string text;  // raw text for comments and unparsable lines
    std::string key;   // empty for non key lines
    std::string value;
  };
  struct Section {
    std::string name;  // empty for lines before the first section
    std::vector<Line> lines;
  };
  Section* FindSection(const std::string& name);
  const Section* FindSection(const std::string& name) const;

  std::string path_;
  std::vector<Section> sections_;
  bool exists_ = false;
};

// The thirteen bindings (scan codes; 0 is unbound).
struct PlayerKeys {
  int go_left = 0, go_right = 0, go_up = 0, go_down = 0, push_bomb = 0, dist_bomb = 0, inventory = 0;
};
// Each player's pad buttons (PadButton numbers, -1 unbound); walking is always
// the d-pad and the left stick. Stored beside the keys as SDL's button names.
struct PadKeys {
  int push_bomb = 0;  // A
  int dist_bomb = 1;  // B
};
struct KeyBindings {
  PlayerKeys p1{203, 205, 200, 208, 57, 56, 28};
  PlayerKeys p2{30, 32, 17, 31, 33, 34, 0};
  std::array<PadKeys, 2> pads{};  // players 1 and 2
};

KeyBindings DefaultKeyBindings();
// Reads the file when it exists; otherwise `keys` stays as it is.
void ReadKeyBindings(const std::string& path, KeyBindings& keys);
bool WriteKeyBindings(const std::string& path, const KeyBindings& keys);
void ResetKeyBindings(KeyBindings& keys);

// The score server the results panel talks to. The token and the check value's
// factor and addend must match the server's; the defaults match ferrodune-scores'.
struct OnlineSettings {
  std::string base_url = "https://scores.ferrodune.org/";  // ends in "/"
  std::string client_token = "k7q2m9x4t1zb";
  int check_factor = 7;
  int check_addend = 1913;
  std::string support_email = "scores@ferrodune.org";
  int timeout_ms = 5000;  // connect and whole request, each
};
OnlineSettings ReadOnlineSettings(const IniFile& ini);

// Every setting the game keeps, each in its one scale: volumes in percent,
// brightness and contrast 0..200 with 100 neutral, switches as flags. A fresh
// record holds every row's default (kSettingRows below); the game context owns
// the one the running game reads.
struct Settings {
  Settings();

  bool fullscreen{};  // window_mode is not Windowed
  bool vsync{};
  int depth{};  // 32 gives 32-bit, anything else 16-bit
  bool minimal_effects{};
  int window_mode{};     // WindowMode: 0 windowed, 1 desktop full screen, 2 exclusive full screen
  bool sharp_scaling{};  // whole multiples, nearest texels
  int brightness{};
  int contrast{};
  bool enable_sound{};
  bool enable_music{};
  int sound_volume{};
  int music_volume{};
  // What the simulation spawns and draws: the console switches them for the session.
  bool gfx_rain{}, gfx_fog{}, gfx_worms{}, gfx_chunks{}, gfx_shadows{}, gfx_fx_effects{}, gfx_smooth_animation{};
  // Set by the console's hidden commands: a shower now (bloody), droppings behind the players.
  bool rain_on{}, blood_rain{}, droppings_on{};
  int enable_blood{};
  int difficulty{};
  bool record_replays{};  // every mission's input goes to a replay file
  OnlineSettings online;  // section "online", read only
};

enum class SettingType : uint8_t { Bool, Int };
// What an Int value outside its row's range becomes. A Bool row takes any non-zero as 1.
enum class OutOfRange : uint8_t {
  Clamp,  // held at the nearer end, from the file and from the console
  Keep,   // a file's value stands as written (depth 24 is a 16-bit device); the console refuses it
};
// How the console shows and takes a row; None: the console has no command for it.
enum class ConsoleForm : uint8_t {
  None,
  Switch,   // name is "1"; any number but 0 sets 1, a word sets 0 with an error
  Percent,  // name is 60%; a word keeps the value; said and saved only when typed or scripted
  Choice,   // name is "1" (help); a value outside the range is refused
};
// Which of the profile file's writes put a row there; 0: the file never holds it.
enum SaveGroup : uint8_t {
  kNotSaved = 0,
  kSaveLauncher = 1,  // a new profile, the launcher's options dialog
  kSaveWindow = 2,    // how the picture is shown: the options dialog, the console
  kSaveLook = 4,      // brightness and contrast: the options screen
  kSaveVolumes = 8,   // the options screen, the console, every start
  kSaveOnceSet = 16,  // written only once it is on or the file has it: a fresh file keeps its usual keys
};
inline constexpr uint8_t kSaveAll = kSaveLauncher | kSaveWindow | kSaveLook | kSaveVolumes;

// One setting: its console command (or, without one, its record name), the
// replay pin of the same name, its default and range, where the profile's file
// keeps it, and a line of help.
struct SettingRow {
  const char* name;
  SettingType type;
  int def, min, max;
  OutOfRange out_of_range;
  const char* section;  // nullptr: not in the file
  const char* key;
  uint8_t saved;  // SaveGroup bits
  ConsoleForm console;
  bool pinned;  // a replay pins it before the map loads: it changes what a mission spawns
  const char* help;
  bool Settings::*flag;   // Bool rows
  int Settings::*number;  // Int rows
};

// clang-format off
constexpr SettingRow FlagRow(const char* name, bool def, const char* section, const char* key, uint8_t saved,
                             ConsoleForm console, bool pinned, const char* help, bool Settings::*field) {
  return {name, SettingType::Bool, def ? 1 : 0, 0, 1, OutOfRange::Clamp, section, key, saved, console, pinned, help,
          field, nullptr};
}
// clang-format on
constexpr SettingRow NumberRow(const char* name, int def, int min, int max, OutOfRange out, const char* section,
                               const char* key, uint8_t saved, ConsoleForm console, bool pinned, const char* help,
                               int Settings::*field) {
  return {name, SettingType::Int, def, min, max, out, section, key, saved, console, pinned, help, nullptr, field};
}

// The order is the order keys go into a new file and pins into a replay.
// clang-format off
inline constexpr SettingRow kSettingRows[] = {
    // name, default, [range, out of range,] section, key, saved by, console, pinned, help, field
    FlagRow("fullscreen", false, "display", "fullscreen", kSaveLauncher | kSaveWindow, ConsoleForm::None, false,
            "full screen instead of a window", &Settings::fullscreen),
    FlagRow("vsync", true, "display", "vsync", kSaveLauncher, ConsoleForm::None, false,
            "wait for the display's vertical sync", &Settings::vsync),
    NumberRow("depth", 32, 16, 32, OutOfRange::Keep, "display", "depth", kSaveLauncher, ConsoleForm::None, false,
              "colour depth: 32 bits, anything else 16", &Settings::depth),
    FlagRow("minimal_effects", true, "display", "minimal_effects", kSaveLauncher, ConsoleForm::None, false,
            "fewer particle effects (gfx_fx_effects off at start)", &Settings::minimal_effects),
    NumberRow("vid_window_mode", 0, 0, 2, OutOfRange::Keep, "display", "window_mode", kSaveWindow,
              ConsoleForm::Choice, false, "0 window, 1 desktop full screen, 2 exclusive full screen",
              &Settings::window_mode),
    FlagRow("vid_sharp_scaling", false, "display", "sharp_scaling", kSaveWindow, ConsoleForm::Switch, false,
            "scale the picture by whole steps with sharp pixels", &Settings::sharp_scaling),
    NumberRow("brightness", 100, 0, 200, OutOfRange::Clamp, "display", "brightness", kSaveLook, ConsoleForm::None,
              false, "picture brightness, 100 neutral", &Settings::brightness),
    NumberRow("contrast", 100, 0, 200, OutOfRange::Clamp, "display", "contrast", kSaveLook, ConsoleForm::None,
              false, "picture contrast, 100 neutral", &Settings::contrast),
    FlagRow("enable_sound", true, "sound", "enable_sound", kSaveLauncher, ConsoleForm::None, false,
            "sound effects on", &Settings::enable_sound),
    FlagRow("enable_music", true, "sound", "enable_music", kSaveLauncher, ConsoleForm::None, false,
            "music on", &Settings::enable_music),
    NumberRow("sound_volume", 85, 0, 100, OutOfRange::Clamp, "sound", "sound_volume", kSaveVolumes,
              ConsoleForm::Percent, false, "sound effects volume in percent", &Settings::sound_volume),
    NumberRow("music_volume", 60, 0, 100, OutOfRange::Clamp, "music", "music_volume", kSaveVolumes,
              ConsoleForm::Percent, false, "music volume in percent", &Settings::music_volume),
    FlagRow("gfx_rain", true, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "rain showers", &Settings::gfx_rain),
    FlagRow("gfx_fog", true, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "fog banks", &Settings::gfx_fog),
    FlagRow("gfx_worms", true, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "worms from droppings", &Settings::gfx_worms),
    FlagRow("gfx_chunks", true, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "debris from blasts and walls", &Settings::gfx_chunks),
    FlagRow("gfx_shadows", true, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "shadows under players, monsters and objects", &Settings::gfx_shadows),
    FlagRow("gfx_fx_effects", true, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "extra particle effects", &Settings::gfx_fx_effects),
    FlagRow("gfx_smooth_animation", false, nullptr, nullptr, kNotSaved, ConsoleForm::Switch, true,
            "the previous animation frame drawn faintly under the current one", &Settings::gfx_smooth_animation),
    FlagRow("rain_on", false, nullptr, nullptr, kNotSaved, ConsoleForm::None, true,
            "a shower starts at the next tick", &Settings::rain_on),
    FlagRow("blood_rain", false, nullptr, nullptr, kNotSaved, ConsoleForm::None, true,
            "the next shower rains blood", &Settings::blood_rain),
    FlagRow("droppings_on", false, nullptr, nullptr, kNotSaved, ConsoleForm::None, true,
            "players leave droppings as they walk", &Settings::droppings_on),
    NumberRow("enable_blood", 1, 0, 1, OutOfRange::Keep, "game", "enable_blood", kSaveLauncher, ConsoleForm::None,
              true, "blood particles", &Settings::enable_blood),
    NumberRow("difficulty", 0, 0, 2, OutOfRange::Clamp, "game", "diffictly", kSaveLauncher, ConsoleForm::None,
              false, "0 Normal, 1 Hard, 2 Nightmare", &Settings::difficulty),
    FlagRow("record_replays", false, "game", "record_replays", kSaveLauncher | kSaveOnceSet,
            ConsoleForm::None, false, "every mission's input goes to a replay file", &Settings::record_replays),
};
// clang-format on

// The row of a record field (nullptr for a field without one).
constexpr const SettingRow* FindSettingRow(int Settings::*field) {
  for (const SettingRow& r : kSettingRows)
    if (r.number == field) return &r;
  return nullptr;
}
constexpr const SettingRow* FindSettingRow(bool Settings::*field) {
  for (const SettingRow& r : kSettingRows)
    if (r.flag == field) return &r;
  return nullptr;
}
// The row the console runs for `command` (lower case), or nullptr.
const SettingRow* ConsoleSettingRow(std::string_view command);
constexpr size_t ConsoleSettingCount() {
  size_t n = 0;
  for (const SettingRow& r : kSettingRows) n += r.console != ConsoleForm::None;
  return n;
}

// A row's value as an int (a flag as 0 or 1), and setting it the row's way:
// Bool rows take non-zero as 1, Clamp rows are held in their range, Keep rows take it as it is.
int SettingValue(const Settings& s, const SettingRow& row);
void SetSettingValue(Settings& s, const SettingRow& row, int value);
// Puts every row a file never holds back to its default (the session's switches).
void ResetSessionSettings(Settings& s);

// Reads the rows of the `groups` (SaveGroup bits) the file holds; a missing key
// reads as the row's default. Rows of other groups and the session's switches stay.
void ReadProfileSettings(const IniFile& ini, Settings& s, uint8_t groups = kSaveAll);
// Writes the rows of the `groups`, keeping every other key of the file.
void WriteProfileSettings(IniFile& ini, const Settings& s, uint8_t groups);

std::string ProfileSettingsPath(const std::string& profile);  // "data\gamecfg.ini." + name
inline constexpr const char* kKeyBindingsPath = "data\\configkey.ini";
