#include "launcher/options_dialog.h"

#include <cstdint>
#include <utility>

#include "shell/settings.h"

TForm3::TForm3(PathRoots roots, std::string profile,
               std::function<void(const std::string& caption, const std::string& text)> warn)
    : roots_(std::move(roots)), settings_path_(ProfileSettingsPath(profile)), warn_(std::move(warn)) {}

namespace {

// The pages' check boxes and the settings they stand for.
struct BoxRow {
  bool OptionsControls::*box;
  bool Settings::*setting;
};
constexpr BoxRow kBoxes[] = {
    {&OptionsControls::record_replays, &Settings::record_replays},
    {&OptionsControls::sharp_scaling, &Settings::sharp_scaling},
    {&OptionsControls::vsync, &Settings::vsync},
    {&OptionsControls::minimal_effects, &Settings::minimal_effects},
    {&OptionsControls::enable_sound, &Settings::enable_sound},
    {&OptionsControls::enable_music, &Settings::enable_music},
};
// What "Ok" writes: the pages' settings and how the picture is shown.
constexpr uint8_t kDialogGroups = kSaveLauncher | kSaveWindow;

}  // namespace

void TForm3::FormShow() {
  page = 0;
  IniFile ini(ResolvePath(roots_, settings_path_));
  if (!ini.Load()) return;  // a new file: the design values stay
  Settings s;
  ReadProfileSettings(ini, s, kDialogGroups);
  // The dialog shows minimal effects clear when the key is missing, unlike the game.
  if (!ini.Get("display", "minimal_effects")) s.minimal_effects = false;
  filling_ = true;
  FullScreenClick(s.fullscreen);
  filling_ = false;
  for (const BoxRow& b : kBoxes) controls.*b.box = s.*b.setting;
  controls.exclusive = s.window_mode == 2;
  controls.depth_index = s.depth == 32 ? 1 : 0;
  controls.blood = s.enable_blood != 0;
  controls.difficulty = s.difficulty;
}

void TForm3::FullScreenClick(bool ticked) {
  controls.fullscreen = ticked;
  if (ticked && !filling_ && warn_) warn_(kFullScreenWarningCaption, kFullScreenWarning);
}

bool TForm3::OkClick() {
  IniFile ini(ResolvePath(roots_, settings_path_));
  ini.Load();
  Settings s;
  for (const BoxRow& b : kBoxes) s.*b.setting = controls.*b.box;
  s.fullscreen = controls.fullscreen;
  s.window_mode = controls.fullscreen ? (controls.exclusive ? 2 : 1) : 0;
  s.depth = controls.depth_index * 16 + 16;
  s.enable_blood = controls.blood ? 1 : 0;
  s.difficulty = controls.difficulty;
  WriteProfileSettings(ini, s, kDialogGroups);
  return ini.Save();
}
