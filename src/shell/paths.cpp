#include "shell/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "formats/file_io.h"

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

namespace {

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
  for (unsigned char c : name)
    if (c < 32 || c == 127) return false;
  static const char* const kDevices[] = {"con",  "prn",  "aux",  "nul",  "com1", "com2",
                                         "com3", "com4", "lpt1", "lpt2", "lpt3"};
  for (const std::string& part : SplitPath(name)) {
    if (part == "..") return false;
    std::string stem = LowerAscii(part.substr(0, part.find('.')));
    for (const char* dev : kDevices)
      if (stem == dev) return false;
  }
  return true;
}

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
  const std::string p(buf, static_cast<size_t>(n));
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}
