// libFuzzer target: the trigger instruction parser and runner on the null
// device, on an empty arena. A number that is none throws, as in the game,
// where the tick's error handler takes it; anything else escaping is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fuzz_game.h"
#include "world/trigger_text.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = new FuzzGame("trigger", {"maps/single"});  // lives for the whole process
  Game& g = fuzz->g;
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  ClearMap(g);
  (void)CheckTriggerText(text);
  TriggerZone zone;
  zone.active = 1;
  zone.text = text;
  g.mission.map.triggers.push_back(zone);
  try {
    RunTrigger(g, text, 1, 0);
  } catch (const std::invalid_argument&) {
  }
  if (g.console.output.size() > kConsoleMaxOutput) std::abort();
  g.console.output.clear();
  return 0;
}
