/*
 * Writes a line when the game's visible situation changes. Step is called with each tick, builds a
 * key from screen, map and results panel, and stays silent while it equals the last one. The key
 * starts empty, so the first call writes a line.
 */
#include "app/headless/trace.h"

#include "game/game.h"
#include "progression/gamedata_save_load.h"
#include "progression/profile_map_system.h"
#include "shell/paths.h"

namespace {

std::string FileName(const std::string& path) {
  const size_t at = path.find_last_of("\\/");
  return path.empty() ? "-" : at == std::string::npos ? path : path.substr(at + 1);
}

// The rank byte of the progress file as it lies on disk (-1 when missing).
int SavedRank(Game& g) {
  // The file is opened afresh for each line, so the number shows what has been saved by then.
  std::ifstream in(g.Path(ProgressFilePath(g.state.profile_name)), std::ios::binary);
  char rank = 0;
  return in.get(rank) ? static_cast<unsigned char>(rank) : -1;
}

}  // namespace

void Trace::Step(Game& g, int64_t tick) {
  const ResultsPanel& r = g.results;
  const std::string map = g.state.screen == GameScreen::Mission ? g.mission_load.current_map : std::string();
  // Rank is left out of the key: a change of rank alone writes no line.
  const std::string key = std::string(GameScreenName(g.state.screen)) + "|" + map + "|" +
                          (r.open ? (r.failed ? "failed" : "won") : "closed") + "|" + r.next_map;
  if (key == last_) return;
  last_ = key;
  out_ << "tick=" << tick << " screen=" << GameScreenName(g.state.screen) << " map=" << FileName(map)
       << " rank=" << int{g.progress.rank_level()} << " saved_rank=" << SavedRank(g);
  const std::string name = FileName(map);
  // Eleven characters leave three between "map_" and ".map", as in Map_001.map.
  if (g.state.mode == GameMode::Story && name.size() == 11 && LowerAscii(name).starts_with("map_"))
    out_ << " unlocked=" << (IsMissionUnlocked(g, map) ? 1 : 0);
  out_ << " panel=" << (r.open ? (r.failed ? "failed" : "won") : "closed");
  if (r.open) out_ << " next=" << (r.next_map.empty() ? (g.state.game_ending ? "final" : "-") : FileName(r.next_map));
  out_ << "\n" << std::flush;
}
