// libFuzzer target: the dialog script interpreter on the null device. The first
// input line names the start block, the rest is the script; the answers it
// offers are then chosen in turn, a bounded number of times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_game.h"

namespace {

FuzzGame* NewDialogGame() {
  auto* fuzz = new FuzzGame("dialog", {"scripts"});
  ClearMap(fuzz->g);
  return fuzz;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = NewDialogGame();  // lives for the whole process
  Game& g = fuzz->g;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = std::min(input.find('\n'), input.size());
  ClearMap(g);
  ScriptZone zone;
  zone.active = 1;
  zone.script = "t.txt";
  zone.start_block = input.substr(0, cut);
  g.mission.map.script_zones.push_back(zone);
  std::ofstream(fuzz->dir + "/data/scripts/t.txt", std::ios::binary) << input.substr(std::min(cut + 1, input.size()));
  StartDialog(g, "data\\scripts\\t.txt", 0, 1);
  for (int step = 0; step < 12 && g.mission.dialog.open; ++step)
    RunDialog(g, g.mission.dialog.answer_command[static_cast<size_t>(step % kDialogAnswers)]);
  if (g.mission.dialog.open) (void)LayOutDialog(g.mission.dialog);
  // What a run leaves must stay bounded.
  if (g.mission.dialog.variables.size() > kDialogVariables || g.mission.dialog.text.size() > 8192 ||
      g.console.output.size() > kConsoleMaxOutput)
    std::abort();
  g.console.output.clear();
  return 0;
}
