// Every replay case of tests/replays/ on a fresh game, all in this one process.
// One case: --gtest_filter='Replays/Replay.Plays/NAME'; REPLAY_SHOT_DIR=DIR
// also saves each case's last frame as DIR/NAME.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/headless/replay_case.h"
#include "app/headless/summary.h"

namespace {

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list, not an exception
  // while the tests are still being registered.
  for (const auto& entry : std::filesystem::directory_iterator(FERRODUNE_REPLAY_CASES, ec))
    if (entry.path().extension() == ".replay") names.push_back(entry.path().stem().string());
  // Directory order is unspecified. Sorting keeps the order of the tests the same on every
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, Plays) {
  const std::string file = std::string(FERRODUNE_REPLAY_CASES) + "/" + GetParam() + ".replay";
  ReplayCase c;
  std::string why, line;
  ASSERT_TRUE(ReadReplayCase(file, c, why)) << why;
  const char* shots = std::getenv("REPLAY_SHOT_DIR");
  // An empty path stands for no picture. A variable that is set but empty counts as unset.
  const std::string shot = shots != nullptr && shots[0] != '\0' ? std::string(shots) + "/" + c.name + ".png" : "";
  ASSERT_TRUE(PlayReplayCase(c, FERRODUNE_TEST_DATA, FERRODUNE_TEST_FILES, shot, line, why))
      << why << "\nactual:   " << line;
  // Checked after playing, so that a new case without an expect line still prints the line it
  // produced.
  ASSERT_FALSE(c.expect.empty()) << "no expect: line (scripts/record_replays.sh writes it)\nactual:   " << line;
  EXPECT_EQ(line, c.expect) << "first differing field: " << FirstDifference(c.expect, line);
}

// The file stem becomes the test name, and GoogleTest accepts only unique names of letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(Replays, Replay, testing::ValuesIn(CaseNames()),
                         [](const testing::TestParamInfo<std::string>& each) { return each.param; });

}  // namespace
