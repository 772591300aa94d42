#pragma once
// A replay case of tests/replays/: a comment saying what it proves, header lines
// (map:, interlude:, seed:, ticks:, completed:, expect:, and for a versus match
// versus:, seats:, rounds:, round_time:), then --input events.
#include <cstdint>
#include <string>

#include "versus/versus_options.h"

struct ReplayCase {
  std::string name;  // the file's name without .replay
  std::string map;
  std::string interlude;
  uint64_t seed = 1;
  int64_t ticks = 400;
  int completed = 0;
  std::string expect;  // the summary line without its timing fields
  std::string input;   // the event lines
  VersusArgs versus;   // versus: ARENA and its seats, rounds and round time
};

// False with `why` when the file cannot be read or a versus header is bad.
bool ReadReplayCase(const std::string& path, ReplayCase& c, std::string& why);

// Plays the case as a new player on a fresh install, on a fresh game: `data_dir`
// is only read; the game writes into a new temporary user folder (removed after),
// whose data/ also holds the test maps and scripts of `test_files_dir`. The summary
// line without its timing fields in `line`; with `screenshot`, the last frame as PNG.
// False with `why` (and the line as far as there is one) when the run failed.
bool PlayReplayCase(const ReplayCase& c, const std::string& data_dir, const std::string& test_files_dir,
                    const std::string& screenshot, std::string& line, std::string& why);
