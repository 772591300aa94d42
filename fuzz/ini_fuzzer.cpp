// libFuzzer target: the INI reader and writer (settings, key bindings,
// current profile, carry-over files). A rewrite must read back the same, and
// a second rewrite must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  IniFile ini;
  ini.Parse(text);
  const std::string once = ini.Text();
  IniFile again;
  again.Parse(once);
  if (again.Text() != once) std::abort();

  // The readers the game uses, on every key it reads.
  Settings s;
  ReadProfileSettings(ini, s);
  // A written value reads back as written, and what was there stays readable.
  ini.WriteInteger("sound", "sound_volume", 42);
  ini.WriteString("player", "name", "'Pilot'");
  if (ini.ReadInteger("sound", "sound_volume", -1) != 42) std::abort();
  if (ini.ReadString("player", "name", "") != "Pilot") std::abort();
  IniFile reread;
  reread.Parse(ini.Text());
  if (reread.ReadInteger("sound", "sound_volume", -1) != 42) std::abort();
  if (reread.ReadString("player", "name", "") != "Pilot") std::abort();
  return 0;
}
