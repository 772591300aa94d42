// libFuzzer target: the best-score table beside each map. The input is the
// unscrambled table text; it is scrambled onto disk and read back the way the
// results panel reads it, then the new row is written. Whatever the file, the
// table must stay eight ranked rows and read back as it was written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "fuzz_game.h"

namespace {

bool Ranked(const BestTable& t) {
  for (size_t i = 1; i < t.size(); ++i)
    if (t[i].score > t[i - 1].score) return false;
  return true;
}

bool Same(const BestTable& a, const BestTable& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].score != b[i].score || a[i].seconds != b[i].seconds) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzGame* fuzz = new FuzzGame("best_table", {"maps/single"});  // lives for the whole process
  Game& g = fuzz->g;
  if (size > 64 * 1024) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The parser alone: what it keeps survives its own writer unchanged.
  BestTable parsed{};
  ParseBestTable(text, parsed);
  BestTable again{};
  if (!ParseBestTable(BestTableText(parsed), again) || !Same(parsed, again)) std::abort();

  // Through the file, as the results panel does after a mission.
  const std::string map = "data\\maps\\single\\Map_001.map";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  ScrambleBytes(bytes, scramble_keys::kBestScores);
  std::string error;
  if (!ReplaceFileContents(g.Path(BestFilePath(map, 0)), bytes, error)) std::abort();
  g.state.chosen_difficulty = Difficulty::Normal;
  g.state.screen = GameScreen::MainMenu;
  g.state.map_file = map;
  g.state.profile_name = "fuzz";
  g.mission.counters.MonsterPoints = 1234;
  g.mission.counters.ElapsedSeconds = 60;
  UpdateBestTable(g);
  if (!Ranked(g.best_table)) std::abort();
  const BestTable written = g.best_table;
  std::vector<uint8_t> back;
  if (ReadRegularFile(g.Path(BestFilePath(map, 0)), 1 << 20, back) != FileReadStatus::Ok) std::abort();
  UnscrambleBytes(back, scramble_keys::kBestScores);
  BestTable reread{};
  if (!ParseBestTable(std::string(back.begin(), back.end()), reread) || !Same(reread, written)) std::abort();
  if (g.console.output.size() > kConsoleMaxOutput) std::abort();
  g.console.output.clear();
  return 0;
}
