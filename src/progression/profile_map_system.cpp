/*
 * Reads and writes the carry-over files and decides from them which story missions are open.
 * Finishing a map reads its record, sets two keys in section "general" and writes it back; the
 * unlock test later looks for that record on the map numbered one lower. The profile is taken from
 * g.state.profile_name, so it must be set before these calls.
 */
#include "progression/profile_map_system.h"

#include <cstdint>
#include <vector>

#include "formats/crypt_lib.h"
#include "game/game.h"

std::string CarryOverPath(const std::string& map_file, const std::string& profile) { return map_file + "." + profile; }

bool ReadCarryOver(Game& g, const std::string& map_file, IniFile& ini) {
  std::string bytes;
  const std::string real = g.Path(CarryOverPath(map_file, g.state.profile_name));
  // On this early return `ini` is left as the caller passed it.
  if (!FileExists(real) || !ReadWholeFile(real, bytes)) return false;
  std::vector<uint8_t> buf(bytes.begin(), bytes.end());
  UnscrambleBytes(buf, scramble_keys::kCarryOver);
  ini.Parse(std::string(buf.begin(), buf.end()));
  return true;
}

bool WriteCarryOver(Game& g, const std::string& map_file, const IniFile& ini) {
  const std::string text = ini.Text();
  std::vector<uint8_t> buf(text.begin(), text.end());
  ScrambleBytes(buf, scramble_keys::kCarryOver);
  const std::string path = CarryOverPath(map_file, g.state.profile_name);
  if (WriteWholeFile(g.Path(path), std::string(buf.begin(), buf.end()))) return true;
  ConsoleError(g, "Could not write " + path);
  return false;
}

std::string MapFileName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string MapNumberText(int n) {
  if (n <= 9) return "00" + std::to_string(n);
  if (n <= 99) return "0" + std::to_string(n);
  return std::to_string(n);
}

bool IsMapCompleted(Game& g, const std::string& map_file) {
  IniFile ini;
  if (!ReadCarryOver(g, map_file, ini)) return false;
  const bool completed = ini.ReadBool("general", "completed", false);
  const std::string name = ini.ReadString("general", "map_name", "");
  // The stored name must match too, so a record copied to another map's file name does not count
  // as completing that map.
  return completed && LowerAscii(name) == LowerAscii(MapFileName(map_file));
}

void MarkMapCompleted(Game& g) { MarkMapCompleted(g, g.state.map_file); }

void MarkMapCompleted(Game& g, const std::string& map_file) {
  IniFile ini;
  // The result may be ignored: without a file the document starts empty and the write below
  // creates the record.
  ReadCarryOver(g, map_file, ini);
  ini.WriteBool("general", "completed", true);
  ini.WriteString("general", "map_name", MapFileName(map_file));
  WriteCarryOver(g, map_file, ini);
}

bool IsMissionUnlocked(Game& g, const std::string& map_file) {
  const std::string name = MapFileName(map_file);
  // The mission number: the three characters after "Map_".
  int number = 0;
  // Four characters of prefix and three digits make seven; "Map_012.map" gives 0, 1, then 12.
  bool ok = name.size() >= 7;
  for (size_t i = 4; ok && i < 7; ++i) {
    ok = name[i] >= '0' && name[i] <= '9';
    number = number * 10 + (ok ? name[i] - '0' : 0);
  }
  if (!ok) {
    ConsoleError(g, "Bad map name. Please, reinstall Ferrodune and try again.", true);
    return false;
  }
  if (number == 1) return true;
  // Mission 12 asks for "Map_011.map", always in the single folder, whatever folder `map_file`
  // names.
  return IsMapCompleted(g, "data\\maps\\single\\Map_" + MapNumberText(number - 1) + ".map");
}
