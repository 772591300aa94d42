/*
 * Moves groups of settings rows between the game's settings record and the profile's file, and
 * passes a changed setting on to the music, the window or the picture. A read fills the record
 * first and only then applies it; both writers go through SaveProfileSettings.
 */
#include "frontend/profile_look.h"

#include <string>

#include "game/game.h"

namespace {

// Reads the rows of `groups` when the profile's file exists.
bool ReadProfileGroups(Game& g, uint8_t groups) {
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  if (!ini.Load()) return false;
  ReadProfileSettings(ini, g.settings, groups);
  return true;
}

}  // namespace

void ReadDisplayLook(Game& g) {
  // One row is enough: the brightness branch of ApplySetting sends the contrast along with it.
  if (ReadProfileGroups(g, kSaveLook)) ApplySetting(g, *FindSettingRow(&Settings::brightness));
}

void WriteDisplayLook(Game& g) { SaveProfileSettings(g, kSaveLook); }

void ReadVolumes(Game& g) {
  if (ReadProfileGroups(g, kSaveVolumes)) ApplySetting(g, *FindSettingRow(&Settings::music_volume));
}

void WriteVolumes(Game& g) { SaveProfileSettings(g, kSaveVolumes); }

void SaveProfileSettings(Game& g, uint8_t groups) {
  if (groups == 0 || g.state.profile_name.empty()) return;
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  // Loaded first so that rows outside `groups` survive the save; a failed load is no error here.
  ini.Load();
  WriteProfileSettings(ini, g.settings, groups);
  if (!ini.Save()) ConsoleError(g, "Could not write " + ProfileSettingsPath(g.state.profile_name));
}

void ApplySetting(Game& g, const SettingRow& row) {
  Settings& s = g.settings;
  if (row.number == &Settings::music_volume) {
    SetMusicVolume(g, s.music_volume);
  } else if (row.number == &Settings::window_mode) {
    s.fullscreen = s.window_mode != 0;
    g.platform.PlaceWindow(static_cast<WindowMode>(s.window_mode));
  } else if (row.flag == &Settings::sharp_scaling) {
    g.platform.SetScaleFilter(s.sharp_scaling ? ScaleFilter::Sharp : ScaleFilter::Smooth);
  } else if (row.number == &Settings::brightness || row.number == &Settings::contrast) {
    // Stored values centre on 100, so 130 reaches the device as 30.
    g.device.SetBrightnessContrast(s.brightness - 100, s.contrast - 100);
  }
}
