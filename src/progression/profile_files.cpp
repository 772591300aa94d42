/*
 * Keeps the list of profile names and the file naming the current one, and deletes the files a
 * profile owns. Names read from the list are checked and stripped of repeats on the way in. The
 * delete functions share one pattern: what cannot be removed is added to the caller's `failed`
 * list and the work goes on, so one list can gather the results of several calls.
 */
#include "progression/profile_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "shell/settings.h"

namespace {

std::string ProgressPath(const std::string& profile) { return "data\\gdata.bin." + profile; }

// The size test must come first: with a longer tail the unsigned subtraction would wrap around.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Removes one file; a file that is already gone is not a failure.
void RemoveFile(const PathRoots& roots, const std::string& game_path, std::vector<std::string>& failed) {
  const std::string real = ResolvePath(roots, game_path);
  if (!FileExists(real)) return;
  // The game path is reported, not the resolved one, so callers get the name they work with.
  if (std::remove(real.c_str()) != 0) failed.push_back(game_path);
}

}  // namespace

bool IsValidProfileName(const std::string& name) { return ProfileNameProblem(name).empty(); }

bool SameProfileName(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

std::vector<std::string> LoadProfileList(const PathRoots& roots) {
  std::vector<std::string> names;
  std::string text;
  const std::string real = ResolvePath(roots, kProfilesListPath);
  if (!FileExists(real) || !ReadWholeFile(real, text)) return names;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // The last line may lack its newline; it then runs to the end of the text.
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!IsValidProfileName(line)) continue;
    bool seen = false;
    // The first spelling wins: "Bob" followed by "bob" leaves just "Bob", in the order of the
    // file.
    for (const std::string& n : names) seen = seen || SameProfileName(n, line);
    if (!seen) names.push_back(line);
  }
  return names;
}

bool SaveProfileList(const PathRoots& roots, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + "\r\n";
  return WriteWholeFile(ResolvePath(roots, kProfilesListPath), text);
}

std::string ReadCurrentProfile(const PathRoots& roots) {
  IniFile ini(ResolvePath(roots, kCurrentProfilePath));
  ini.Load();
  return ini.ReadString("player", "name", "");
}

bool WriteCurrentProfile(const PathRoots& roots, const std::string& name) {
  IniFile ini(ResolvePath(roots, kCurrentProfilePath));
  ini.Load();
  ini.WriteString("player", "name", "'" + name + "'");
  return ini.Save();
}

bool DeleteCurrentProfile(const PathRoots& roots) {
  std::vector<std::string> failed;
  RemoveFile(roots, kCurrentProfilePath, failed);
  return failed.empty();
}

bool IsCarryOverFileOf(const std::string& file_name, const std::string& profile) {
  // With an empty name the tail would be ".map.", which no profile's file should match.
  if (profile.empty()) return false;
  const std::string lower = LowerAscii(file_name);
  const std::string tail = ".map." + LowerAscii(profile);
  if (!EndsWith(lower, tail)) return false;
  // "Map_004.map.Bob" for "Bob" leaves "map_004", a match; "Map_004.map.x.map.Bob" leaves
  // "map_004.map.x", whose dots show that it belongs to "x.map.Bob".
  const std::string map_stem = lower.substr(0, lower.size() - tail.size());
  return !map_stem.empty() && map_stem.find('.') == std::string::npos;
}

void DeleteProfileSettings(const PathRoots& roots, const std::string& profile, std::vector<std::string>& failed) {
  RemoveFile(roots, ProfileSettingsPath(profile), failed);
}

void DeleteProgressFile(const PathRoots& roots, const std::string& profile, std::vector<std::string>& failed) {
  RemoveFile(roots, ProgressPath(profile), failed);
}

void DeleteCarryOverFiles(const PathRoots& roots, const std::string& profile, std::vector<std::string>& failed) {
  namespace fs = std::filesystem;
  const fs::path maps = ResolvePath(roots, "data\\maps");
  std::error_code ec;
  // No maps folder means nothing to delete, which is not a failure.
  if (!fs::is_directory(maps, ec)) return;
  // Collect first: removing while iterating is unspecified. Folder links are
  // not followed, so nothing outside the maps folder is touched.
  std::vector<fs::path> doomed;
  for (fs::recursive_directory_iterator it(maps, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    // A separate error code, because the loop stops when `ec` is set: one file whose type cannot
    // be read must not end the walk.
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec) || it->is_symlink(type_ec)) continue;
    if (IsCarryOverFileOf(it->path().filename().string(), profile)) doomed.push_back(it->path());
  }
  for (const fs::path& p : doomed) {
    std::error_code rm_ec;
    // A false result without an error means the file was already gone, which does not count as a
    // failure.
    if (!fs::remove(p, rm_ec) && rm_ec) {
      // The generic form uses forward slashes; the loop below turns "single/Map_004.map.Bob" into
      // the backslash form of a game path.
      const std::string rel = p.lexically_relative(maps).generic_string();
      std::string game_path = "data\\maps\\" + rel;
      for (char& c : game_path)
        if (c == '/') c = '\\';
      failed.push_back(game_path);
    }
  }
}
