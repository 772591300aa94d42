// libFuzzer target: the console's script reader on the null device. The input
// is cut at NUL bytes into up to four scripts, s0.cfg to s3.cfg, which may exec
// each other; s0 is run. Every run uses the same game, as one long session would.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = new FuzzGame("console", {});  // lives for the whole process
  Game& g = fuzz->g;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t end = i == 3 ? input.size() : std::min(input.find('\0', start), input.size());
    std::ofstream(fuzz->dir + "/data/s" + std::to_string(i) + ".cfg", std::ios::binary)
        << input.substr(std::min(start, input.size()), end - std::min(start, input.size()));
    start = end + 1;
  }
  ConsoleExec(g, "s0");
  // What a script run leaves must be bounded and unwound.
  if (!g.console.running_scripts.empty() || g.console.script_commands > kConsoleMaxScriptCommands ||
      g.console.output.size() > kConsoleMaxOutput)
    std::abort();
  g.console.output.clear();
  fuzz->platform.messages.clear();
  return 0;
}
