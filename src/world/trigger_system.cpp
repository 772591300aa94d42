/*
 * Runs the small scripts that a map attaches to rectangular zones. Each tick UpdateTriggers fades
 * the tip, counts down zones that have fired and tests the players against the active zones that
 * are due; a touched zone's text goes through RunTrigger to RunLine, one line at a time. RunLine
 * looks up the first word as an instruction and changes the game directly: walls, tips, the next
 * map, the results panel. Tips are only stored there, and DrawTipBox shows them with the opacity
 * StepTip has reached. The zone list may change during a run, so zones are fetched again by index.
 */
#include "world/trigger_system.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/gamepad.h"
#include "engine/scancodes.h"
#include "game/game.h"
#include "monsters/boss_query.h"
#include "world/trigger_text.h"

namespace {

// Taken off a zone's countdown each tick, so a delay of 40000 lasts 400 ticks.
constexpr uint32_t kCountdownStep = 100;

// A malformed argument throws, where an unknown instruction is only reported. RunLine, RunTrigger
// and UpdateTriggers do not catch it, so the script's remaining lines and that tick's remaining
// zones are skipped too.
int NumberOrThrow(const std::string& word) {
  if (const auto n = ParseInteger(word)) return *n;
  throw std::invalid_argument("'" + word + "' is not a valid integer value");
}

bool SwitchOrThrow(const std::string& word) {
  if (const auto b = ParseSwitch(word)) return *b;
  throw std::invalid_argument("'" + word + "' is not a valid boolean value");
}

CellArgument CellOrThrow(const std::string& word) {
  if (const auto c = ParseCellArgument(word)) return *c;
  throw std::invalid_argument("'" + word + "' is not a valid cell");
}

// data\maps\ + name, or <folder>\ + name when only that one exists; empty when
// the name would leave the data folder.
std::string NextMapPath(Game& g, const std::string& name, const char* folder) {
  if (!IsSafeDataName(name)) {
    ConsoleError(g, "Invalid map name '" + name + "' in trigger.", true);
    return {};
  }
  const std::string direct = "data\\maps\\" + name;
  const std::string nested = std::string("data\\maps\\") + folder + "\\" + name;
  // The folder is used only when the name is not found directly. When neither file exists the
  // direct path is returned, so a non-empty result does not prove that the map is there.
  if (!FileExists(g.Path(direct)) && FileExists(g.Path(nested))) return nested;
  return direct;
}

// Cuts at the last slash of either kind: data\maps\single\Map_001.map becomes Map_001.map. A path
// without a slash is returned whole.
std::string FileNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The results panel for an accomplished mission, shown.
void MissionAccomplished(Game& g, const std::string& next_map) {
  OpenResultsPanel(g, false, true, next_map);
  g.results.open = true;
}

// The pointer to member picks the flag, so "visible" and "solid" share this code. Both words are
// parsed before the grid test: a malformed line throws even for a cell outside the grid, while a
// well-formed one does nothing there.
void SetCellFlag(Game& g, const std::vector<std::string>& words, bool MapCell::*flag) {
  const CellArgument at = CellOrThrow(words[1]);
  const bool on = SwitchOrThrow(words[2]);
  if (InGrid(at.column, at.row)) g.mission.map.cell(at.column, at.row).*flag = on;
}

void DeleteWall(Game& g, const std::vector<std::string>& words) {
  const CellArgument at = CellOrThrow(words[1]);
  if (!InGrid(at.column, at.row) || !g.mission.map.cell(at.column, at.row).destructible) return;
  // Goes backwards so that, if DestroyWall takes the entry out of the list, the indexes still to
  // be visited stay right.
  for (int i = static_cast<int>(g.mission.map.dest_walls.size()) - 1; i >= 0; --i) {
    const DestructibleWall& w = g.mission.map.dest_walls[static_cast<size_t>(i)];
    if (w.column == at.column && w.row == at.row) DestroyWall(g, i, false);
  }
  // The cell keeps its flags: a map follows with "solid"/"visible" lines when it wants a way through.
  if (words.size() > 2 && words[2] == "1") AddBlast(g, at.column, at.row, false, kMonsterOwner);
}

std::string BoundKey(int scan) {
  const std::string name = KeyName(scan);
  return scan == 0 || name.empty() ? "(unbound)" : name;
}

std::string TokenText(const Game& g, const TextToken& t, int reader) {
  // A token stands for a bonus, a monster or a key action; a negative index means it is not of
  // that kind.
  if (t.bonus >= 0) return std::string(ItemName(t.bonus));
  if (t.monster >= 0) return std::string(kMonsterTokens[static_cast<size_t>(t.monster)].shown);
  // "{key:...}" speaks to whoever reads it; "{key2:...}" always to player 2.
  const int player = t.player == 2 ? 2 : reader;
  const PlayerKeys& k = player == 2 ? g.keys.p2 : g.keys.p1;
  const PadKeys& pad = g.keys.pads[player == 2 ? 1 : 0];
  // With a pad connected its labels replace the key names, except for the inventory, which is
  // shown as a key either way.
  const bool on_pad = g.input.PadConnected(player);
  switch (t.action) {
    case KeyAction::Walk:
      if (on_pad) return "the d-pad";
      if (k.go_up == scan::kUp && k.go_left == scan::kLeft && k.go_down == scan::kDown && k.go_right == scan::kRight)
        return "the arrow keys";
      return BoundKey(k.go_up) + " " + BoundKey(k.go_left) + " " + BoundKey(k.go_down) + " " + BoundKey(k.go_right);
    case KeyAction::GoLeft: return on_pad ? "d-pad left" : BoundKey(k.go_left);
    case KeyAction::GoRight: return on_pad ? "d-pad right" : BoundKey(k.go_right);
    case KeyAction::GoUp: return on_pad ? "d-pad up" : BoundKey(k.go_up);
    case KeyAction::GoDown: return on_pad ? "d-pad down" : BoundKey(k.go_down);
    case KeyAction::SetBomb: return on_pad ? PadButtonLabel(pad.push_bomb) : BoundKey(k.push_bomb);
    case KeyAction::Detonate: return on_pad ? PadButtonLabel(pad.dist_bomb) : BoundKey(k.dist_bomb);
    case KeyAction::Inventory: return BoundKey(k.inventory);
  }
  return {};
}

void RunLine(Game& g, const std::string& line, int player, int zone) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.empty()) return;
  const std::string name = LowerAscii(words[0]);
  const TriggerInstruction* ins = FindTriggerInstruction(name);
  if (ins == nullptr) {
    ConsoleError(g, "Unknown instrustion '" + name + "' in trigger.", true);
    return;
  }
  // ins->words counts the instruction's name as well. The branches below read words[1] and
  // words[2] without a test of their own, so the table's number must cover each word a branch
  // needs; the optional third word of "deletewall" is tested in DeleteWall.
  if (static_cast<int>(words.size()) < ins->words) {
    ConsoleError(g, "No argument in instruction '" + name + "'.", true);
    return;
  }
  GameState& s = g.state;
  Player& p = g.mission.players.p[static_cast<size_t>(player == 2 ? 2 : 1)];
  TipState& tip = g.mission.tips;
  // Takes the raw line and its first word as written, not the lowercased name, so that the word
  // matches the line.
  auto text = [&] { return TriggerTextArgument(line, words[0]); };
  // Null when the zone index is negative or past the end of the list, so a script can also run
  // without a zone.
  TriggerZone* fired = zone >= 0 && zone < static_cast<int>(g.mission.map.triggers.size())
                           ? &g.mission.map.triggers[static_cast<size_t>(zone)]
                           : nullptr;

  // A fallen pilot's mission is lost: nothing ends it otherwise during the beat before the panel.
  if (PilotFallen(g) &&
      (name == "goto" || name == "gototra" || name == "goto_minigame2" || name == "exit_to_menu" || name == "end_game"))
    return;
  if (name == "goto") {
    const std::string next = NextMapPath(g, text(), "single");
    if (next.empty()) return;
    // From here map_file names the next map while current_map still names the one just played,
    // which is the one RaiseRank needs.
    s.map_file = next;
    RaiseRank(g, FileNameOf(g.mission_load.current_map));  // before the panel: it shows the award
    MissionAccomplished(g, next);
  } else if (name == "gototra") {
    const std::string next = NextMapPath(g, text(), "training");
    if (next.empty()) return;
    // If previous_mode is still NoMap when the next map starts, StartMap resets player 1's values.
    s.mode = s.previous_mode = GameMode::NoMap;
    s.map_file = next;
    MissionAccomplished(g, next);
  } else if (name == "goto_minigame2") {
    // UpdateTriggers has already switched off a zone without a delay. Switching it on again lets
    // it keep firing while the boss lives and a player stands in it; once the boss is gone it is
    // switched off for good and the mission ends.
    if (fired != nullptr) fired->active = true;
    if (SpittingBossAlive(g)) return;
    if (fired != nullptr) fired->active = false;
    s.map_file = "__minigame2";
    // The canyon closes a chapter too: Map_021 is a rank map.
    RaiseRank(g, FileNameOf(g.mission_load.current_map));
    MissionAccomplished(g, s.map_file);
  } else if (name == "set_tip_delay") {
    tip.delay = NumberOrThrow(words[1]);
  } else if (name == "dec_fire_bonus") {
    p.bomb_power = static_cast<uint8_t>(p.bomb_power - NumberOrThrow(words[1]));
  } else if (name == "dec_bomb_bonus") {
    p.bomb_limit = static_cast<uint8_t>(p.bomb_limit - NumberOrThrow(words[1]));
  } else if (name == "show_tip") {
    tip.text = FillKeyTokens(g, text(), player);
    // The delay is copied at this moment, so "set_tip_delay" has to come before the "show_tip" it
    // is meant for.
    tip.timer = tip.delay;
  } else if (name == "set_tip_caption") {
    tip.caption = FillKeyTokens(g, text(), player);
  } else if (name == "deletewall") {
    DeleteWall(g, words);
  } else if (name == "pattern") {
    const CellArgument at = CellOrThrow(words[1]);
    const int pattern = NumberOrThrow(words[2]);
    if (InGrid(at.column, at.row)) g.mission.map.cell(at.column, at.row).pattern = static_cast<uint8_t>(pattern);
  } else if (name == "visible") {
    SetCellFlag(g, words, &MapCell::visible);
  } else if (name == "solid") {
    SetCellFlag(g, words, &MapCell::solid);
  } else if (name == "show_banner") {
    const CellArgument at = CellOrThrow(words[1]);
    SpawnParticle(g, ParticleKind::AttentionMark, CellWorldX(at.column) + 9, CellWorldY(at.row) + 10);
  } else if (name == "die") {
    if (p.present) {
      HurtPlayer(g, player, g.mission.players.default_health);
      PlayerHit(g, player);
    }
  } else if (name == "exit_to_menu" || name == "end_game") {
    // The last map's rank is earned by ending the game from it.
    if (name == "end_game") RaiseRank(g, FileNameOf(g.mission_load.current_map));
    MissionAccomplished(g, {});
    // Stays set until StartMap clears it for another map.
    if (name == "end_game") s.game_ending = true;
  } else if (name == "show_arrows") {
    // The two hints exclude each other: starting one ends the other.
    s.arrow_hint = kHintTicks;
    s.space_hint = 0;
  } else if (name == "show_space") {
    s.space_hint = kHintTicks;
    s.arrow_hint = 0;
  }
}

// A player's corner strictly inside the zone, both in screen coordinates.
bool TouchesZone(const Player& p, const TriggerZone& z) {
  // Zones are stored in arena coordinates, so the arena offset comes off all four edges before the
  // comparison.
  const Rect zone{z.x - kArenaOffsetX, z.y - kArenaOffsetY, z.x + z.width - kArenaOffsetX,
                  z.y + z.height - kArenaOffsetY};
  return CornerInside(p.core_rect, zone);
}

void StepTip(TipState& tip) {
  // The opacity moves by 4 a tick, so a full fade to 252 takes 63 ticks. It falls only once the
  // timer is at 0, so the tip stays visible for a while after its time is up.
  if (tip.timer > 0) {
    --tip.timer;
    tip.alpha = std::min(tip.alpha + 4, 252);
  } else {
    tip.alpha = std::max(tip.alpha - 4, 0);
  }
}

}  // namespace

void RunTrigger(Game& g, const std::string& text, int player, int zone) {
  for (const std::string& line : SplitTriggerLines(text)) RunLine(g, line, player, zone);
}

void UpdateTriggers(Game& g) {
  StepTip(g.mission.tips);
  // By index: a trigger may end the mission, and the boss adds zones while we run.
  for (size_t i = 0; i < g.mission.map.triggers.size(); ++i) {
    TriggerZone& z = g.mission.map.triggers[i];
    if (z.active == 0) continue;
    // Catches the wrapped value. After firing with a delay of 250 the countdown goes to 150, then
    // 50, then wraps to a huge number; on the fourth tick it exceeds the delay, becomes 0, and the
    // zone is tested at once.
    if (z.rearm_countdown > z.rearm_delay) z.rearm_countdown = 0;
    if (z.rearm_countdown != 0) {
      z.rearm_countdown -= kCountdownStep;  // below 100 it wraps; the next tick's test above resets it
      continue;
    }
    // The active flag and the countdown were tested once, before this loop, so two players inside
    // on the same tick each run the text, even in a zone that fires once.
    for (int player = 1; player <= 2; ++player) {
      const Player& p = g.mission.players.p[static_cast<size_t>(player)];
      if (player == 2 && !p.present) break;
      // Player 1's script may have shortened or moved the list, so the size is checked and the
      // zone fetched again before player 2 is tested; `z` must not be used from here on.
      if (i >= g.mission.map.triggers.size()) return;
      TriggerZone& zone = g.mission.map.triggers[i];
      if (!TouchesZone(p, zone)) continue;
      zone.rearm_countdown = zone.rearm_delay;
      // A delay of 0 means the zone fires once. The flag is cleared before the text runs, so that
      // the script can still set it again, as "goto_minigame2" does.
      if (zone.rearm_delay == 0) zone.active = 0;
      const std::string text = zone.text;  // the text may outlive the zone
      RunTrigger(g, text, player, static_cast<int>(i));
    }
  }
}

std::string FillKeyTokens(const Game& g, std::string_view text, int player) {
  return FillTextTokens(text, [&](const TextToken& t) { return TokenText(g, t, player); });
}

void ClearTips(Game& g) { g.mission.tips = TipState{}; }

void DrawTipBox(Game& g) {
  const TipState& tip = g.mission.tips;
  if (tip.alpha <= 0 || (tip.text.empty() && tip.caption.empty())) return;
  EngineDevice& d = g.device;
  // Broken to the box's width by words, so a long tip stays inside its frame.
  constexpr int kBoxWidth = 200, kRowStep = 14;
  std::vector<std::string> rows;
  for (const std::string& word : SplitWords(tip.text)) {
    // Words are added while the row fits in 200 pixels; a single word wider than that still gets
    // its own row, uncut.
    if (!rows.empty() && d.TextWidth(5, rows.back() + " " + word) <= kBoxWidth)
      rows.back() += " " + word;
    else
      rows.push_back(word);
  }
  // A dark plate under the text: green on sand or rust reads poorly without it.
  const int bottom = 442 + static_cast<int>(rows.size()) * kRowStep + 6;
  // The plate grows by 14 pixels a row: three rows give a bottom of 442 + 42 + 6 = 490. Its alpha
  // is half the text's, at most 126, so both fade together.
  d.FillRect({16, 418, 16 + kBoxWidth + 12, bottom}, WithAlpha(0, tip.alpha / 2), 4);
  const Colour green = WithAlpha(0x00ff00, tip.alpha);
  d.TextOut(5, tip.caption, 18, 422, green, 4);
  for (size_t i = 0; i < rows.size(); ++i)
    d.TextOut(5, rows[i], 20, static_cast<float>(442 + static_cast<int>(i) * kRowStep), green, 4);
  // The frame lines have fixed ends and, unlike the plate, do not follow the number of rows.
  d.DrawLine(14, 440, 220, 440, green, green, 4);
  d.DrawLine(15, 440, 15, 550, green, green, 4);
  d.DrawLine(15, 440, 15, 420, green, green, 4);
  d.DrawLine(15, 440, 0, 440, green, green, 4);
}

void StartBossDeathTrigger(Game& g) {
  TriggerZone z;
  z.active = 1;
  z.x = 0;
  z.y = 0;
  z.width = 800;
  z.height = 600;
  // With the countdown at 0 the zone is due at its first test; after that the delay brings the
  // banner back about every 400 ticks while a player is inside.
  z.rearm_delay = 40000;
  z.rearm_countdown = 0;
  z.text = "show_banner [15:3]";
  // Adding a zone may move the whole list, which invalidates references to its entries; code that
  // can reach this call must fetch its zone again by index afterwards.
  g.mission.map.triggers.push_back(std::move(z));
}
