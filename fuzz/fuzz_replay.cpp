// libFuzzer target: the replay file reader, then the start of a playback on the
// null device. A file it takes is whole (version, map, hash, ticks, state and
// seed); one it refuses says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/replay.h"
#include "fuzz_game.h"
#include "shell/version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = new FuzzGame("replay", {"maps/single"});  // lives for the whole process
  if (size > 256 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReplayFile file;
  std::string why;
  if (!ParseReplay(text, file, why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (file.version != kGameVersion || file.map.empty() || file.ticks < 1 || file.pins.count("seed") == 0) std::abort();
  Game& g = fuzz->g;
  g.replay = {};
  ReplayBeginPlayback(g, file);
  g.console.output.clear();
  return 0;
}
