/*
 * Finishes the current mission through the map's own way out and returns an empty string on
 * success or a reason for failure. WinCurrentMap runs the first trigger whose text leaves the map,
 * ending spitting bosses beforehand if that text waits for them. Without such a trigger it looks
 * for a dialog script that can end the game.
 */
#include <string>

#include "formats/file_io.h"
#include "frontend/developer_hooks.h"
#include "game/game.h"
#include "monsters/blast_hits.h"
#include "monsters/boss_query.h"
#include "world/trigger_text.h"

namespace {

constexpr size_t kMaxScriptBytes = 256 * 1024;

bool WaitsForBoss(const std::string& text) {
  for (const std::string& line : SplitTriggerLines(text)) {
    const std::vector<std::string> words = SplitWords(line);
    // Only the first word of a line counts, in either letter case.
    if (!words.empty() && LowerAscii(words[0]) == "goto_minigame2") return true;
  }
  return false;
}

// Every spitting boss takes the hit that ends it, as a player's blast would.
void EndSpittingBosses(Game& g) {
  std::vector<Monster>& bosses = g.mission.monsters.list(MonsterKind::SpittingBoss);
  // The try count bounds the loop even if a hit fails to end a boss.
  for (size_t tries = bosses.size() + 1; tries > 0 && SpittingBossAlive(g); --tries) {
    if (bosses.empty()) return;
    Monster& m = bosses.back();
    m.health = 1;
    m.hit_cooldown = 0;
    // Copied, so the rectangle stays valid if the hit changes the monster list.
    const Rect hit = m.hit_rect;
    HitByBlast(g, MonsterKind::SpittingBoss, hit, true);
  }
}

// A dialog zone whose script can end the game.
bool DialogEndsGame(Game& g) {
  for (const ScriptZone& z : g.mission.map.script_zones) {
    const std::string path = "data\\scripts\\" + z.script;
    std::string text;
    if (!IsSafeDataName(z.script) || ReadRegularFile(g.Path(path), kMaxScriptBytes, text) != FileReadStatus::Ok)
      continue;
    // Scripts that cannot be read were skipped above, so one bad file does not hide a later match.
    if (text.find("cmd end_game") != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string WinCurrentMap(Game& g) {
  if (g.state.screen != GameScreen::Mission || g.state.transition_active) return "no mission is being played";
  if (g.results.open) return "the mission is already over";
  for (size_t i = 0; i < g.mission.map.triggers.size(); ++i) {
    if (!TriggerTextLeavesMap(g.mission.map.triggers[i].text)) continue;
    const std::string text = g.mission.map.triggers[i].text;  // the trigger may clear the map's lists
    if (WaitsForBoss(text)) EndSpittingBosses(g);
    // As if the zone had fired: a one-shot zone is spent.
    TriggerZone& zone = g.mission.map.triggers[i];
    // The zone is spent before RunTrigger, which may empty the list and leave this reference
    // dangling.
    zone.rearm_countdown = zone.rearm_delay;
    if (zone.rearm_delay == 0) zone.active = 0;
    RunTrigger(g, text, 1, static_cast<int>(i));
    if (g.results.open) return {};
    return WaitsForBoss(text) && SpittingBossAlive(g) ? "the spitting boss still lives" : "the way out did not open";
  }
  if (DialogEndsGame(g)) {
    // Index -1, since no trigger zone stands behind this command.
    RunTrigger(g, "end_game", 1, -1);
    return {};
  }
  return "this map has no way out";
}
