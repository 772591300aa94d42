#include "launcher/options_dialog.h"

#include <algorithm>
#include <utility>

#include "shell/settings.h"

TForm3::TForm3(PathRoots roots, std::string profile,
               std::function<void(const std::string& caption, const std::string& text)> warn)
    : roots_(std::move(roots)), settings_path_(ProfileSettingsPath(profile)), warn_(std::move(warn)) {}

void TForm3::FormShow() {
  page = 0;
  IniFile ini(ResolvePath(roots_, settings_path_));
  if (!ini.Load()) return;  // a new file: the design values stay
  // The dialog shows minimal effects clear when the key is missing, unlike the game.
  const ProfileSettings s = ReadProfileSettings(ini, false);
  filling_ = true;
  FullScreenClick(s.fullscreen);
  filling_ = false;
  controls.exclusive = s.window_mode == 2;
  controls.sharp_scaling = s.sharp_scaling;
  controls.vsync = s.vsync;
  controls.minimal_effects = s.minimal_effects;
  controls.depth_index = s.depth == 32 ? 1 : 0;
  controls.enable_sound = s.enable_sound;
  controls.enable_music = s.enable_music;
  controls.blood = s.enable_blood != 0;
  controls.record_replays = s.record_replays;
  // A radio group cannot show an item it does not have.
  controls.difficulty = std::clamp(s.difficulty, 0, 2);
}

void TForm3::FullScreenClick(bool ticked) {
  controls.fullscreen = ticked;
  if (ticked && !filling_ && warn_) warn_(kFullScreenWarningCaption, kFullScreenWarning);
}

bool TForm3::OkClick() {
  IniFile ini(ResolvePath(roots_, settings_path_));
  ini.Load();
  ProfileSettings s;
  s.fullscreen = controls.fullscreen;
  s.window_mode = controls.fullscreen ? (controls.exclusive ? 2 : 1) : 0;
  s.sharp_scaling = controls.sharp_scaling;
  s.vsync = controls.vsync;
  s.minimal_effects = controls.minimal_effects;
  s.depth = controls.depth_index * 16 + 16;
  s.enable_sound = controls.enable_sound;
  s.enable_music = controls.enable_music;
  s.enable_blood = controls.blood ? 1 : 0;
  s.record_replays = controls.record_replays;
  s.difficulty = controls.difficulty;
  WriteProfileSettings(ini, s);
  WriteDisplayChoice(ini, s);
  return ini.Save();
}
