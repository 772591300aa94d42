#include "frontend/profile_look.h"

#include <string>

#include "game/game.h"

void ReadDisplayLook(Game& g) {
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  if (!ini.Load()) return;
  g.settings.brightness = ClampLook(ini.ReadInteger("display", "brightness", 100));
  g.settings.contrast = ClampLook(ini.ReadInteger("display", "contrast", 100));
  g.device.SetBrightnessContrast(g.settings.brightness - 100, g.settings.contrast - 100);
}

void WriteDisplayLook(Game& g) {
  if (g.state.profile_name.empty()) return;  // before the profile is known (autoexec): memory only
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  ini.Load();
  ini.WriteInteger("display", "brightness", g.settings.brightness);
  ini.WriteInteger("display", "contrast", g.settings.contrast);
  if (!ini.Save()) ConsoleError(g, "Could not write " + ProfileSettingsPath(g.state.profile_name));
}

void ReadVolumes(Game& g) {
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  if (!ini.Load()) return;
  g.settings.sound_volume = ini.ReadInteger("sound", "sound_volume", 85);
  g.settings.music_volume = ini.ReadInteger("music", "music_volume", 60);
  ConsoleRun(g, "sound_volume " + std::to_string(g.settings.sound_volume), false);
  ConsoleRun(g, "music_volume " + std::to_string(g.settings.music_volume), false);
}

void WriteVolumes(Game& g) {
  if (g.state.profile_name.empty()) return;  // before the profile is known (autoexec): memory only
  IniFile ini(g.Path(ProfileSettingsPath(g.state.profile_name)));
  ini.Load();
  ini.WriteInteger("sound", "sound_volume", g.console.sound_volume / 2);
  ini.WriteInteger("music", "music_volume", g.console.music_volume / 2);
  if (!ini.Save()) ConsoleError(g, "Could not write " + ProfileSettingsPath(g.state.profile_name));
}
