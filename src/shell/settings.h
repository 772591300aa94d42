#pragma once
// INI files: per-profile settings and the shared key bindings.
#include <array>
#include <optional>
#include <string>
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

// Brightness and contrast are 0..200 (100 neutral); a file may say anything.
constexpr int ClampLook(int v) { return v < 0 ? 0 : (v > 200 ? 200 : v); }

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

// Profile settings, as read at start-up.
struct ProfileSettings {
  bool fullscreen = false;     // window_mode is not Windowed
  int window_mode = 0;         // WindowMode: 0 windowed, 1 desktop full screen, 2 exclusive full screen
  bool sharp_scaling = false;  // whole multiples, nearest texels
  bool vsync = true;
  int depth = 32;
  bool minimal_effects = true;
  int brightness = 100;
  int contrast = 100;
  bool enable_sound = true;
  bool enable_music = true;
  int sound_volume = 85;  // percent
  int music_volume = 60;  // percent
  int enable_blood = 1;
  int difficulty = 0;
  bool record_replays = false;  // every mission's input goes to a replay file
  OnlineSettings online;        // section "online"
};

// `minimal_default` differs: true when the game starts, false in the options dialog.
ProfileSettings ReadProfileSettings(const IniFile& ini, bool minimal_default);
// Writes the display, sound and game keys (the launcher and its options dialog).
void WriteProfileSettings(IniFile& ini, const ProfileSettings& s);
// Writes how the picture is shown ("fullscreen" leads; "window_mode" says which
// full screen, "sharp_scaling" how it is scaled): the options dialog, the console.
void WriteDisplayChoice(IniFile& ini, const ProfileSettings& s);

std::string ProfileSettingsPath(const std::string& profile);  // "data\gamecfg.ini." + name
inline constexpr const char* kKeyBindingsPath = "data\\configkey.ini";
