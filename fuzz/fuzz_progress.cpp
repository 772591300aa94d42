// libFuzzer target: the profile's progress file. Any bytes load without harm,
// the rank stays one the game knows, and a save writes the whole record back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/file_io.h"
#include "fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = new FuzzGame("progress", {});  // lives for the whole process
  Game& g = fuzz->g;
  if (size > 8 * 1024) return 0;
  const std::string path = g.Path(ProgressFilePath(g.state.profile_name));
  std::string error;
  if (!ReplaceFileContents(path, {data, size}, error)) std::abort();
  g.progress = ProgressRecord{};
  LoadProgress(g);
  if (g.progress.rank_level() > kMaxRank) std::abort();
  // Past the rank, the record holds what the file held, as far as it went.
  const size_t kept = std::min(size, g.progress.bytes.size());
  if (kept > 1 && !std::equal(data + 1, data + kept, g.progress.bytes.begin() + 1)) std::abort();
  if (!SaveProgress(g)) std::abort();
  std::string back;
  if (ReadRegularFile(path, 1 << 20, back) != FileReadStatus::Ok || back.size() != g.progress.bytes.size() ||
      !std::equal(back.begin(), back.end(), reinterpret_cast<const char*>(g.progress.bytes.data())))
    std::abort();
  if (g.console.output.size() > kConsoleMaxOutput) std::abort();
  g.console.output.clear();
  return 0;
}
