/*
 * Finds the folders the game reads and writes, and turns game paths into real ones. ChooseRoots
 * runs first and fills PathRoots; when the data folder is installed or read-only, it has
 * UseUserFolder build a mirror of links in the user's folder and points data_dir there.
 * ResolvePath then works from those roots, matching names without regard to case. IsWrittenByGame
 * keeps players' files out of the mirror, and InsideDataFolders checks a path against both data
 * folders.
 */
#include "shell/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "formats/file_io.h"

// Changes only A to Z, so the result does not depend on the locale and UTF-8 bytes stay as they
// are.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

namespace {

// Takes both kinds of slash and drops empty parts: "data\\maps//a.map" gives data, maps, a.map. A
// leading slash is lost, so the result reads as relative.
std::vector<std::string> SplitPath(const std::string& p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

bool IsDir(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of `dir` named `name` without regard to case; exact spelling first.
std::string MatchEntry(const std::string& dir, const std::string& name) {
  const std::string exact = dir + "/" + name;
  struct stat st {};
  if (stat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return name;
  const std::string want = LowerAscii(name);
  // Without a match the asked name is kept, so a file about to be created gets the caller's
  // spelling.
  std::string found = name;
  while (const dirent* e = readdir(d)) {
    if (LowerAscii(e->d_name) == want) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace

// With data_dir "/u/data", "DATA\Maps\a.map" becomes "/u/data/maps/a.map" if the folder on disk is
// called "maps". Nothing here rejects "..", so names from outside go through IsSafeDataName first.
std::string ResolvePath(const PathRoots& roots, const std::string& game_path) {
  std::vector<std::string> parts = SplitPath(game_path);
  std::string base = roots.program_dir.empty() ? "." : roots.program_dir;
  size_t first = 0;
  if (!parts.empty() && LowerAscii(parts[0]) == "data" && !roots.data_dir.empty()) {
    base = roots.data_dir;
    first = 1;
  }
  std::string cur = base;
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part == ".") continue;
    // Looked up one level at a time, as each folder's real spelling is needed to search the next.
    // Below a missing folder the parts are joined unchanged.
    cur += "/" + (IsDir(cur) ? MatchEntry(cur, part) : part);
  }
  return cur;
}

bool FileExists(const std::string& real_path) {
  struct stat st {};
  return stat(real_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSafeDataName(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // drive letter
  // Unsigned, because with a signed char the bytes of UTF-8 letters would be negative and refused
  // as control characters.
  for (unsigned char c : name)
    if (c < 32 || c == 127) return false;
  static const char* const kDevices[] = {"con",  "prn",  "aux",  "nul",  "com1", "com2",
                                         "com3", "com4", "lpt1", "lpt2", "lpt3"};
  for (const std::string& part : SplitPath(name)) {
    if (part == "..") return false;
    // Cut at the first dot: "con.txt" gives "con" and is refused, "console.map" gives "console"
    // and passes.
    std::string stem = LowerAscii(part.substr(0, part.find('.')));
    for (const char* dev : kDevices)
      if (stem == dev) return false;
  }
  return true;
}

// Fails on anything but a regular file within the size limit for ini files, so larger files need
// another reader.
bool ReadWholeFile(const std::string& real_path, std::string& out) {
  return ReadRegularFile(real_path, kMaxIniFileBytes, out) == FileReadStatus::Ok;
}

bool WriteWholeFile(const std::string& real_path, const std::string& bytes) {
  std::string error;
  return ReplaceFileContents(real_path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error);
}

std::string ProgramDir() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  // readlink adds no closing zero, so the length it returned sets the end of the text.
  const std::string p(buf, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

namespace {

namespace fs = std::filesystem;

// $NAME when it is an absolute path (the XDG rule), else $HOME + `fallback`.
std::string XdgFolder(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  if (v != nullptr && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  // A missing or relative HOME falls back to /tmp, so the result is absolute either way.
  return std::string(home != nullptr && home[0] == '/' ? home : "/tmp") + fallback;
}

// Links every shipped file into `mirror`; the user's own files stay as they are.
// What a game run in the shipped folder wrote there (a build folder played in) is
// that player's, not shipped: it is not linked.
bool MirrorData(const fs::path& shipped, const fs::path& mirror, std::string& problem) {
  std::error_code ec;
  fs::create_directories(mirror, ec);
  if (ec) {
    problem = "cannot make " + mirror.string() + ": " + ec.message();
    return false;
  }
  for (auto it = fs::recursive_directory_iterator(shipped, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path relative = fs::relative(it->path(), shipped, ec);
    if (ec) break;
    if (IsWrittenByGame(relative.generic_string())) {
      // Without this the walk would still enter the skipped folder and link its contents one by
      // one.
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    const fs::path target = mirror / relative;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      continue;
    }
    // Looks at the link itself, so one whose target has gone still counts as a link and gets
    // replaced below.
    const fs::file_status st = fs::symlink_status(target, ec);
    if (fs::exists(st) && !fs::is_symlink(st)) continue;  // written by the game: the user's
    if (fs::is_symlink(st)) {
      // A link that already points right is left alone, so a repeated start changes only what
      // differs. One that points elsewhere, as after the shipped folder moved, is removed and made
      // anew.
      if (fs::read_symlink(target, ec) == it->path()) continue;
      fs::remove(target, ec);
    }
    fs::create_symlink(it->path(), target, ec);
    if (ec) {
      problem = "cannot link " + target.string() + ": " + ec.message();
      return false;
    }
  }
  // Errors from the walk itself end the loop and arrive here.
  if (ec) {
    problem = "cannot read " + shipped.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool InsideDataFolders(const PathRoots& roots, const std::string& real_path) {
  std::error_code ec;
  // Resolves links and ".." for the part that exists, so a file not yet created can be checked as
  // well. A linked file in the mirror resolves to the shipped one, which is why both folders are
  // tried.
  const fs::path file = fs::weakly_canonical(real_path, ec);
  if (ec) return false;
  auto under = [&](const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code root_ec;
    const fs::path root = fs::weakly_canonical(folder, root_ec);
    if (root_ec) return false;
    // Compares whole path parts, not letters: "/a/database/x" is not under "/a/data".
    const auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end();
  };
  return under(roots.data_dir) || under(roots.shipped_dir);
}

// Takes a path relative to the data folder, with forward slashes. Most tests look at the last part
// only, so they hold in any subfolder; the map folders are tested on the whole path.
bool IsWrittenByGame(const std::string& relative) {
  const size_t slash = relative.find_last_of('/');
  const std::string name = LowerAscii(slash == std::string::npos ? relative : relative.substr(slash + 1));
  auto ends = [&](const char* tail) { return name.ends_with(tail); };
  auto starts = [&](const char* head) { return name.starts_with(head); };
  if (name == "profiles.list" || name == "current_profile" || name == "configkey.ini" || name == "replays" ||
      name == "screenshots" || starts("gamecfg.ini.") || starts("gdata.bin.") || ends(".tmp") ||
      IsTemporaryFileName(name))
    return true;
  // The player's own maps (the editor's and imported packs) and the editor's play copy.
  const std::string path = LowerAscii(relative);
  for (const char* own : {"maps/own", "maps/own_play"})
    if (path == own || path.starts_with(std::string(own) + "/")) return true;
  // Per-map records beside a map ("Map_001.map.best.1"), best tables.
  if (name.find(".map.") != std::string::npos) return true;
  const size_t best = name.rfind(".best.");
  // Six is the length of ".best.": "x.best.12" matches, while "x.best." and "x.best.old" do not.
  return best != std::string::npos && best + 6 < name.size() &&
         name.find_first_not_of("0123456789", best + 6) == std::string::npos;
}

bool UseUserFolder(PathRoots& roots, const std::string& user_dir, std::string& problem) {
  // The mirror's links point at the shipped files; a relative folder would make them
  // relative to the user folder, where they lead nowhere.
  std::error_code ec;
  if (const fs::path shipped = fs::absolute(roots.data_dir, ec); !ec)
    roots.data_dir = shipped.lexically_normal().string();
  // The roots switch to the user folder only after the mirror is complete; on failure data_dir
  // still names the shipped folder.
  if (!MirrorData(roots.data_dir, user_dir + "/data", problem)) return false;
  // Must be taken before data_dir is overwritten below, or the shipped folder would be lost.
  roots.shipped_dir = roots.data_dir;
  roots.user_dir = user_dir;
  roots.data_dir = user_dir + "/data";
  return true;
}

// False only when the mirror cannot be made, with the reason in `problem`. log_path is left as the
// caller set it unless a user folder is in use.
bool ChooseRoots(const std::string& program_dir, PathRoots& roots, std::string& log_path, std::string& problem) {
  roots.program_dir = program_dir;
  roots.data_dir = program_dir + "/data";
  roots.user_dir = program_dir;
  // An installed game never writes into its prefix, even run by root, who may.
  bool shared = false;
  const std::string installed = program_dir + "/../share/ferrodune/data";
  // Data beside the program wins; the installed folder is tried only when there is none.
  if (!IsDir(roots.data_dir) && IsDir(installed)) {
    roots.data_dir = fs::weakly_canonical(installed).string();
    shared = true;
  }
  struct stat st {};
  // The mode bits are tested as well as access, because access lets root write even where no write
  // bit is set.
  const bool read_only =
      stat(roots.data_dir.c_str(), &st) == 0 && ((st.st_mode & 0222) == 0 || access(roots.data_dir.c_str(), W_OK) != 0);
  // A missing data folder also returns true here, with the roots left beside the program.
  if (!IsDir(roots.data_dir) || (!shared && !read_only)) return true;

  if (!UseUserFolder(roots, XdgFolder("XDG_DATA_HOME", "/.local/share") + "/ferrodune", problem)) return false;
  const std::string state = XdgFolder("XDG_STATE_HOME", "/.local/state") + "/ferrodune";
  std::error_code ec;
  fs::create_directories(state, ec);
  // If the state folder cannot be made, the caller's log path stays and the start still succeeds.
  if (!ec) log_path = state + "/log.txt";
  return true;
}
