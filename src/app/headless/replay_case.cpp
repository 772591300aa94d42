/*
 * Reads a replay case from a text file and plays it as a headless run in a throwaway user folder.
 * Reading splits the known header lines from the rest, which is kept as raw input text; that text
 * is parsed when the case is played, so a bad event line shows up there and not on reading. The
 * outcome is the summary line without timings, and neither function compares it with the case's
 * expect text.
 */
#include "app/headless/replay_case.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/headless/session.h"
#include "app/headless/summary.h"
#include "formats/file_io.h"
#include "shell/paths.h"

namespace {

constexpr size_t kCaseMaxBytes = 4 << 20;

// A carriage return at the end goes too, so header values read the same from a file with Windows
// line ends.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  size_t at = 0;
  while (at < s.size() && (s[at] == ' ' || s[at] == '\t')) ++at;
  return s.substr(at);
}

// A temporary folder, removed with everything in it (links, never what they point to).
class ScratchFolder {
 public:
  // mkdtemp replaces the six X's in pattern with a unique ending and creates the folder. On
  // failure path_ stays empty, which the user of the class must check.
  ScratchFolder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "ferrodune-case-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    // With an error code, remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

bool ReadReplayCase(const std::string& path, ReplayCase& c, std::string& why) {
  std::string text;
  if (const FileReadStatus read = ReadRegularFile(path, kCaseMaxBytes, text); read != FileReadStatus::Ok) {
    why = path + ": " + FileReadStatusText(read);
    return false;
  }
  // Cleared once the file is read; after a bad versus header c still holds what was read up to
  // that line.
  c = ReplayCase{};
  c.name = std::filesystem::path(path).stem().string();
  std::istringstream in(text);
  // The order matters: an entry's index is its case in the switch below, and from 6 on, less 6,
  // its place in kOptions. So round_time: at 9 becomes kOptions[3], --round-time.
  static const char* const kHeaders[] = {
      "map:",    "interlude:", "seed:",   "ticks:",      "completed:",  "expect:",
      "versus:", "seats:",     "rounds:", "round_time:", "arena_seed:", "pilot_bot:"};
  constexpr int kHeaderCount = sizeof kHeaders / sizeof kHeaders[0];
  bool seen[kHeaderCount] = {};
  for (std::string line; std::getline(in, line);) {
    int header = -1;
    for (int i = 0; i < kHeaderCount; ++i)
      if (line.starts_with(kHeaders[i])) header = i;
    if (header < 0) {
      // Comments and blank lines go along, as the script loader skips them. Line numbers in its
      // messages count these kept lines, not the lines of the file.
      c.input += line + "\n";
      continue;
    }
    // The first of each header counts; an empty one keeps the default.
    if (seen[header]) continue;
    // Marked before the test for an empty value, so an empty header uses up its turn: seed:
    // followed by seed: 7 leaves the seed at 1.
    seen[header] = true;
    const std::string value = Trimmed(line.substr(std::string(kHeaders[header]).size()));
    if (value.empty()) continue;
    switch (header) {
      case 0: c.map = value; break;
      case 1: c.interlude = value; break;
      case 2: c.seed = std::strtoull(value.c_str(), nullptr, 10); break;
      // Values out of range are pulled in, not refused: -5 ticks become 0, and below, 1200
      // completed become 999.
      case 3: c.ticks = std::max<int64_t>(0, std::strtoll(value.c_str(), nullptr, 10)); break;
      case 4: c.completed = std::clamp(std::atoi(value.c_str()), 0, 999); break;
      case 5: c.expect = value; break;
      default: {
        // The versus headers read as the runner's options of the same name.
        static const char* const kOptions[] = {"--versus",     "--seats",      "--rounds",
                                               "--round-time", "--arena-seed", "--pilot-bot"};
        const std::string option = kOptions[header - 6];
        std::string given = value, bad;
        // The callback plays the part of the next command-line word and hands over the header's
        // value.
        TakeVersusOption(
            option, [&](std::string& v) { return v = given, true; }, c.versus, bad);
        if (!bad.empty()) {
          why = path + ": " + bad;
          return false;
        }
      }
    }
  }
  return true;
}

bool PlayReplayCase(const ReplayCase& c, const std::string& data_dir, const std::string& test_files_dir,
                    const std::string& screenshot, std::string& line, std::string& why) {
  line.clear();
  Script script;
  std::istringstream input(c.input);
  if (!LoadScriptText(input, c.name + ".replay", script, false)) {
    why = "a line of its input cannot be read";
    return false;
  }
  // Must outlive the run, which writes into it; it is removed on whichever return is taken.
  const ScratchFolder user;
  if (user.path().empty()) {
    why = "cannot make a temporary folder";
    return false;
  }
  // The test maps and scripts first, copied (the map list shows only links into the
  // shipped data), then the shipped data linked around them.
  if (!test_files_dir.empty()) {
    std::error_code ec;
    std::filesystem::copy(test_files_dir, user.path() + "/data", std::filesystem::copy_options::recursive, ec);
    if (ec) {
      why = "cannot copy the test files of " + test_files_dir + ": " + ec.message();
      return false;
    }
  }
  HeadlessOptions o;
  o.data = data_dir;
  o.user = user.path();
  o.seed = c.seed;
  o.ticks = c.ticks;
  o.map = c.map;
  o.interlude = c.interlude;
  o.completed = c.completed;
  o.versus = c.versus;
  o.screenshot = screenshot;
  std::string summary;
  const int rc = RunHeadless(o, script, std::chrono::steady_clock::now(), summary);
  // Timings change from run to run, so with them left in no fixed expect text could match.
  line = WithoutTimings(summary);
  if (rc != 0) {
    why = "the run exited " + std::to_string(rc);
    return false;
  }
  return true;
}
