// ferrodune-headless: runs the real game code (same start-up, ticks and frames)
// without a display, driven by scripted input. See README for the options.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/headless/recorded_replay.h"
#include "app/headless/replay_case.h"
#include "app/headless/session.h"
#include "app/headless/summary.h"
#include "shell/paths.h"

namespace {

// Set during static initialization, before main runs, so the start time handed to RunHeadless also
// covers the reading of the arguments.
const auto kProcessStart = std::chrono::steady_clock::now();

// Returns 2, the exit code this program also uses for an option with a bad value or a case file it
// cannot read.
int Usage() {
  std::fprintf(
      stderr,
      "usage: ferrodune-headless [--data DIR] [--user DIR] [--profile NAME] [--seed N] [--ticks N] [--map PATH]\n"
      "                          [--interlude minigame1|minigame2|final] [--input FILE] [--screenshot FILE.png]\n"
      "                          [--screenshot-every N DIR] [--record-audio FILE.wav] [--trace FILE]\n"
      "                          [--completed N] [--draw-every N] [--score-server URL] [--record NAME]\n"
      "                          [--versus ARENA [--seats LIST] [--rounds N] [--round-time SECONDS] [--items on|off]]\n"
      "                          [--pilot-bot easy|normal|hard] [--arena-seed N]\n"
      "       ferrodune-headless [--data DIR] [--user DIR] [--profile NAME] [--screenshot FILE.png] --replay "
      "FILE.replay [--to-results]\n"
      "       ferrodune-headless [--data DIR] [--test-files DIR] [--screenshot FILE.png] --case CASE.replay\n");
  return 2;
}

// --case: a replay case of tests/replays/ on a fresh install; its line on stdout,
// exit 1 when it is not the case's expect: line (the first differing field on stderr).
int PlayCase(const HeadlessOptions& o, const std::string& file, const std::string& test_files) {
  ReplayCase c;
  std::string why, line;
  if (!ReadReplayCase(file, c, why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  // Without --data or --test-files, both folders are looked for beside the program, not in the
  // current folder.
  const std::string data = o.data.empty() ? ProgramDir() + "/data" : o.data;
  const std::string tests = test_files.empty() ? ProgramDir() + "/test-files" : test_files;
  const bool ran = PlayReplayCase(c, data, tests, o.screenshot, line, why);
  // The line is printed before `ran` is looked at, so a replay that failed part way still shows
  // whatever summary it produced.
  if (!line.empty()) std::printf("%s\n", line.c_str());
  if (!ran) {
    std::fprintf(stderr, "replay %s: %s\n", c.name.c_str(), why.c_str());
    return 2;
  }
  // The comparison is of the whole text, so a change in spacing or field order counts as a
  // difference too.
  if (line != c.expect) {
    std::fprintf(stderr, "replay %s: the summary line differs\nexpected: %s\nactual:   %s\nfirst differing field: %s\n",
                 c.name.c_str(), c.expect.c_str(), line.c_str(), FirstDifference(c.expect, line).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  HeadlessOptions o;
  std::string replay, replay_case, test_files;
  bool to_results = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves `i` on only when there is a value to take. An option at the end of the command line
    // therefore fails its own test and falls through to the later branches.
    auto next = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    // Numbers are brought into range instead of refused: --ticks -5 gives 0 and --completed 1500
    // gives 999. --screenshot-every takes two values, the count and then the folder. An
    // --interlude value outside the three names, or a --record name that is empty, has a slash or
    // starts with a dot, fails its test although the value has been consumed.
    if (a == "--data" && next(v))
      o.data = v;
    else if (a == "--user" && next(v))
      o.user = v;
    else if (a == "--profile" && next(v))
      o.profile = v;
    else if (a == "--seed" && next(v))
      o.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--ticks" && next(v))
      o.ticks = std::max<int64_t>(0, std::strtoll(v.c_str(), nullptr, 10));
    else if (a == "--map" && next(v))
      o.map = v;
    else if (a == "--interlude" && next(v) && (v == "minigame1" || v == "minigame2" || v == "final"))
      o.interlude = v;
    else if (a == "--input" && next(v))
      o.input = v;
    else if (a == "--screenshot" && next(v))
      o.screenshot = v;
    else if (a == "--screenshot-every" && next(v) && next(o.shot_dir))
      o.shot_every = std::atoi(v.c_str());
    else if (a == "--record-audio" && next(v))
      o.record_audio = v;
    else if (a == "--trace" && next(v))
      o.trace = v;
    else if (a == "--completed" && next(v))
      o.completed = std::clamp(std::atoi(v.c_str()), 0, 999);
    else if (a == "--replay" && next(v))
      replay = v;
    else if (a == "--case" && next(v))
      replay_case = v;
    else if (a == "--test-files" && next(v))
      test_files = v;
    else if (a == "--draw-every" && next(v))
      o.draw_every = std::max(0, std::atoi(v.c_str()));
    else if (a == "--score-server" && next(v))
      o.score_server = v;
    else if (a == "--record" && next(v) && !v.empty() && v.find('/') == std::string::npos && v[0] != '.')
      o.record = v;
    else if (a == "--to-results")
      to_results = true;
    else if (std::string why; TakeVersusOption(a, next, o.versus, why)) {
      // True with a filled `why` means the option was recognised but its value was not accepted,
      // so that message is shown instead of the usage text.
      if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
      }
    } else
      return Usage();
  }
  // A case wins over a replay, and a replay over a scripted run; the modes are not combined.
  if (!replay_case.empty()) return PlayCase(o, replay_case, test_files);
  if (!replay.empty()) return PlayRecordedReplay(o, replay, to_results);
  Script script;
  // Without --input the script stays empty and the game runs with no scripted input.
  if (!o.input.empty() && !LoadScript(o.input, script)) return 2;
  std::string summary;
  const int rc = RunHeadless(o, script, kProcessStart, summary);
  // The summary goes to stdout even when `rc` reports a failure, as long as there is one.
  if (!summary.empty()) std::printf("%s\n", summary.c_str());
  return rc;
}
