/*
 * Judges a map file by static analysis and returns findings, each tied to a cell or to the whole
 * map. CheckMap runs a Checker, which turns the cells into an Arena of walls and then floods
 * outward from the starts; a walk repeats the flood each time a reached trigger opens another
 * cell. Reachability sets from those walks decide whether exits, bonuses, starts and bosses can be
 * got to, while breadth-first step counts measure how far hunters stand from the pilot's way.
 * WayOut and ShownTexts work from the same helpers and are shared with the campaign checks. Script
 * and file lookups go through callbacks in the options, and what depends on an unset callback is
 * skipped or treated as not found.
 */
#include "mapsource/map_check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "mapsource/campaign.h"
#include "mapsource/kind_names.h"
#include "monsters/game_classes.h"
#include "shell/paths.h"
#include "versus/versus_match.h"
#include "world/path_search.h"
#include "world/trigger_text.h"

namespace {

using CellSet = std::array<std::array<bool, kMapRows>, kMapColumns>;

// Object codes of the start cells. CheckWayOut and CheckCells also print the code as the player's
// number, so the values 1 and 2 serve both purposes.
constexpr int kPlayer1Start = 1, kPlayer2Start = 2;
constexpr int kWallCode = 4, kWallCode2 = 21;
// Indexes into BonusPermission::allowed, a different numbering from the object codes above.
constexpr int kBombPlus = 0, kDistBomb = 1;

bool IsWall(int code) { return code == kWallCode || code == kWallCode2; }

// Has to be tested before indexing a CellSet or Steps with a computed cell, since array indexing
// checks nothing.
bool Inside(int c, int r) { return c >= 0 && c < kMapColumns && r >= 0 && r < kMapRows; }

// The arena as a walker sees it: fixed walls, walls a bomb breaks, and cells a
// trigger has opened ("solid (c:r) 0").
struct Arena {
  // All three are indexed column first. A cell is never both fixed and breakable, and opened
  // overrides either one.
  CellSet fixed{}, breakable{}, opened{};

  explicit Arena(const MapFileData& d) {
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        const FileCell& f = d.cell(c, r);
        breakable[c][r] = IsWall(f.object_code);
        // Breakable walls may carry the solid flag too, so they are taken out here; otherwise
        // bombing would never clear them in Blocks.
        fixed[c][r] = f.solid != 0 && !breakable[c][r];
      }
  }
  // With bombs set, breakable walls count as floor: a crate blocks a bare walk but not a bombing
  // one, while a fixed wall blocks both until a trigger opens it. The cell must be inside the
  // arena.
  bool Blocks(int c, int r, bool bombs) const {
    if (opened[c][r]) return false;
    return fixed[c][r] || (breakable[c][r] && !bombs);
  }
};

// Cells reachable from (c0, r0) by the game's own wave search.
CellSet Flood(const Arena& a, int c0, int r0, bool bombs) {
  // The search wants a target, so any blocked cell will do, and the last one found in the scan is
  // used. Cells the wave has numbered are the reachable ones.
  CellSet reach{};
  PathSearch s;
  ResetSearch(s);
  std::optional<std::pair<int, int>> wall;
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (a.Blocks(c, r, bombs)) {
        s.obstacle[c][r] = 1;
        wall = {c, r};
      }
  // An arena without a single blocked cell offers no unreachable target, but then every cell is
  // reachable and no search is needed.
  if (!wall) {
    for (auto& col : reach) col.fill(true);
    return reach;
  }
  // Aimed at a wall the wave never reaches, it spreads over everything it can.
  RunWaveSearch(s, c0, r0, wall->first, wall->second, 0);
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) reach[c][r] = s.wave[c][r] != 0;
  return reach;
}

// The cells a zone's rectangle (world pixels) overlaps.
template <class F>
void ForZoneCells(int32_t x, int32_t y, int32_t w, int32_t h, F f) {
  // Cells are 48 pixels square and the comparisons are strict, so sharing only an edge is no
  // overlap. With x = 48 and w = 48, column 1 matches, column 0 fails because 0 + 48 > 48 is
  // false, and column 2 fails because 96 < 96 is false.
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (48 * c < x + w && 48 * c + 48 > x && 48 * r < y + h && 48 * r + 48 > y) f(c, r);
}

bool ZoneTouches(const TriggerZone& z, const CellSet& reach) {
  bool hit = false;
  ForZoneCells(z.x, z.y, z.width, z.height, [&](int c, int r) { hit = hit || reach[c][r]; });
  return hit;
}

// One statement of a trigger's text. Only name is lowered for comparing; words and line keep the
// original spelling, which TriggerTextArgument needs to cut the argument out of the line.
struct TriggerLine {
  std::string name;  // lower case
  std::vector<std::string> words;
  std::string line;
};

std::vector<TriggerLine> Lines(const std::string& text) {
  std::vector<TriggerLine> out;
  for (const std::string& line : SplitTriggerLines(text)) {
    std::vector<std::string> words = SplitWords(line);
    if (words.empty()) continue;
    // Braced initialisers are evaluated left to right, so the name is copied from words[0] before
    // words is moved away. Swapping the fields of TriggerLine would break that.
    out.push_back({LowerAscii(words[0]), std::move(words), line});
  }
  return out;
}

// Reachable cells with every trigger the walk touches fired: a pressure plate
// that opens a wall opens it for the rest of the walk.
CellSet Walk(Arena a, const MapFileData& d, int c0, int r0, bool bombs, Arena* walked = nullptr) {
  // Repeats until a pass opens nothing new. Opened cells are never closed again and a cell already
  // open is skipped, so the loop must end. The arena is taken by value, which keeps the openings
  // of one walk out of the next; a caller that wants them passes walked.
  for (;;) {
    const CellSet reach = Flood(a, c0, r0, bombs);
    bool opened = false;
    for (const TriggerZone& z : d.triggers) {
      // A trigger that starts inactive is left out, and so is one the current flood has not
      // touched. The latter gets another chance in the next pass, when a newly opened cell may
      // have widened the reach.
      if (z.active == 0 || !ZoneTouches(z, reach)) continue;
      for (const TriggerLine& l : Lines(z.text)) {
        if (l.name != "solid" || l.words.size() < 3) continue;
        const auto at = ParseCellArgument(l.words[1]);
        const auto on = ParseSwitch(l.words[2]);
        // Only a well-formed line that switches solidity off counts. A line that turns a cell
        // solid is ignored, so a walk can only grow.
        if (!at || !on || *on || !Inside(at->column, at->row) || a.opened[at->column][at->row]) continue;
        a.opened[at->column][at->row] = true;
        opened = true;
      }
    }
    if (!opened) {
      if (walked != nullptr) *walked = a;
      return reach;
    }
  }
}

// True when the two sets share at least one cell, as when a reach meets the exits.
bool Any(const CellSet& a, const CellSet& b) {
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (a[c][r] && b[c][r]) return true;
  return false;
}

std::string CellText(int c, int r) { return std::to_string(c) + "," + std::to_string(r); }

// A bonus cell that always lays something to bomb with.
bool LaysBombs(const BonusPermission& b) {
  // One allowed choice of another sort spoils the guarantee, because the cell might lay that
  // instead. A cell allowing choices 0 and 1 passes, one allowing 0 and 2 fails, and one allowing
  // nothing fails too.
  bool any = false;
  for (int i = 0; i < kBonusChoices; ++i) {
    if (b.allowed[static_cast<size_t>(i)] == 0) continue;
    if (i != kBombPlus && i != kDistBomb) return false;
    any = true;
  }
  return b.lay != 0 && any;
}

// Choice 3 and choices from 15 up do not count as an item here, so a cell allowing only those
// raises no finding about walls or reach.
bool LaysAnything(const BonusPermission& b) {
  if (b.lay == 0) return false;
  for (int i = 0; i < kBonusChoices; ++i)
    if (b.allowed[static_cast<size_t>(i)] != 0 && i != 3 && i < 15) return true;
  return false;
}

// The cells whose triggers (or dialogs ending the game) lead on.
CellSet ExitCells(const MapFileData& d, const MapCheckOptions& o, bool& has_exit) {
  // has_exit records that a leaving trigger or dialog exists at all, even if its rectangle
  // overlaps no cell. That lets CheckWayOut tell a map with no exit from one whose exit cannot be
  // reached.
  CellSet exits{};
  has_exit = false;
  for (const TriggerZone& z : d.triggers) {
    if (!TriggerTextLeavesMap(z.text)) continue;
    has_exit = true;
    ForZoneCells(z.x, z.y, z.width, z.height, [&](int c, int r) { exits[c][r] = true; });
  }
  // A dialog may end the game too.
  for (const ScriptZone& z : d.script_zones) {
    std::string text;
    // A script that cannot be read adds no exit here; CheckFiles is where a missing one is
    // reported.
    if (!o.read_script || !o.read_script("data\\scripts\\" + z.script, text)) continue;
    if (text.find("cmd end_game") == std::string::npos) continue;
    has_exit = true;
    ForZoneCells(z.x, z.y, z.width, z.height, [&](int c, int r) { exits[c][r] = true; });
  }
  return exits;
}

std::optional<std::pair<int, int>> Player1Start(const MapFileData& d) {
  // If the code occurs more than once, the lowest column wins, then the lowest row.
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (d.cell(c, r).object_code == kPlayer1Start) return std::pair{c, r};
  return std::nullopt;
}

// Steps from any `from` cell over cells `open`, breadth first; -1 where none reaches.
using Steps = std::array<std::array<int, kMapRows>, kMapColumns>;
template <class Open>
Steps StepsFrom(const std::vector<std::pair<int, int>>& from, Open open) {
  // The table doubles as the visited mark: -1 means not reached yet. Source cells get 0 without
  // being asked whether they are open, and a source listed twice is queued once.
  Steps steps;
  for (auto& col : steps) col.fill(-1);
  std::vector<std::pair<int, int>> queue;
  for (const auto& [c, r] : from)
    if (Inside(c, r) && steps[c][r] < 0) {
      steps[c][r] = 0;
      queue.emplace_back(c, r);
    }
  constexpr int kDc[4] = {0, 0, 1, -1}, kDr[4] = {-1, 1, 0, 0};
  for (size_t i = 0; i < queue.size(); ++i) {
    // The pair is copied, not referenced, because emplace_back below may reallocate the queue
    // while c and r are still in use.
    const auto [c, r] = queue[i];
    for (int k = 0; k < 4; ++k) {
      const int cc = c + kDc[k], rr = r + kDr[k];
      if (!Inside(cc, rr) || steps[cc][rr] >= 0 || !open(cc, rr)) continue;
      steps[cc][rr] = steps[c][r] + 1;
      queue.emplace_back(cc, rr);
    }
  }
  return steps;
}

// What a text statement of a dialog shows: the rest of the line after the statement.
void DialogShownLines(const std::string& script, std::vector<std::string>& out) {
  // Lines are pushed whole, statement word included, which does no harm to callers that only look
  // for tokens in them. Statement words must match in exact case, and a last line without a
  // newline is still read.
  size_t pos = 0;
  while (pos < script.size()) {
    size_t end = script.find('\n', pos);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(pos, end - pos);
    const std::vector<std::string> words = SplitWords(line);
    if (!words.empty() && (words[0] == "text" || words[0] == "text+" || words[0] == "text#" || words[0] == "var"))
      out.push_back(line);
    pos = end + 1;
  }
}

// Holds the state of one check of one map. It keeps references to the map and the options, so both
// must outlive it, and Run moves the findings out, so each Checker is good for a single run.
class Checker {
 public:
  Checker(const MapFileData& d, const MapCheckOptions& o) : d_(d), o_(o), arena_(d) {}

  std::vector<MapFinding> Run() {
    CheckCells();
    // A versus map has no way out and no hunters to judge, so it gets the fairness checks instead;
    // tips and files are checked for both sorts.
    if (d_.header.kind == kVersusMapKind) {
      CheckArena();
    } else {
      CheckWayOut();
      CheckHunters();
    }
    CheckTipItems();
    CheckFiles();
    return std::move(out_);
  }

 private:
  // A finding about the map as a whole passes -1, -1, which FormatFinding prints as a dash.
  void Add(int c, int r, const char* rule, const std::string& what, bool warning = false) {
    out_.push_back({c, r, rule, what, warning});
  }

  // Every monster, start and laid bonus stands on cells that can hold it.
  void CheckCells() {
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 0; c < kMapColumns; ++c) {
        const FileCell& f = d_.cell(c, r);
        const int code = f.object_code;
        if (code == kPlayer1Start || code == kPlayer2Start) {
          if (f.solid != 0) Add(c, r, "cell-holds", "player " + std::to_string(code) + " starts inside a wall");
        } else if (const MonsterKindInfo* k = MonsterKindOfMapCode(code)) {
          // The footprint is in pixels and the monster's own cell is its top-left one: 96 pixels
          // give n = 2, so the cells c to c + 1 and r to r + 1 must all be free.
          const int n = k->footprint / 48;
          for (int dc = 0; dc < n; ++dc)
            for (int dr = 0; dr < n; ++dr) {
              const int cc = c + dc, rr = r + dr;
              const std::string who = std::string(KindName(k->kind)) +
                                      (n > 1 ? " (" + std::to_string(n) + "x" + std::to_string(n) + ")" : "");
              if (!Inside(cc, rr)) {
                Add(c, r, "cell-holds", who + " sticks out of the arena");
              } else if (d_.cell(cc, rr).solid != 0 || (IsWall(d_.cell(cc, rr).object_code))) {
                Add(c, r, "cell-holds", who + " stands on the wall at " + CellText(cc, rr));
              } else {
                continue;
              }
              dc = dr = n;  // one finding per monster
            }
        }
        // A bonus under a breakable wall is fine, since bombing uncovers it; only fixed walls
        // count here.
        if (LaysAnything(d_.bonus_at(c, r)) && arena_.fixed[c][r])
          Add(c, r, "cell-holds", "a bonus lies inside a wall no bomb breaks");
      }
  }

  void CheckWayOut() {
    const int kind = d_.header.kind;
    const bool story = kind == 1, survival = kind == 3;
    bool has_exit = false;
    const CellSet exits = ExitCells(d_, o_, has_exit);
    if (story && !has_exit) Add(-1, -1, "no-exit", "no trigger leads on (goto, gototra, goto_minigame2, end_game)");

    // Collects what any admitted start can reach with bombs, for the item checks at the end. It is
    // filled before the exit tests below can skip to the next cell.
    CellSet reach_all{};
    bool has_start1 = false;
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        const int code = d_.cell(c, r).object_code;
        if (code != kPlayer1Start && code != kPlayer2Start) continue;
        if (code == kPlayer2Start && kind != 2) continue;  // the game refuses it anyway
        has_start1 = has_start1 || code == kPlayer1Start;
        const CellSet reach = Walk(arena_, d_, c, r, true);
        for (int cc = 0; cc < kMapColumns; ++cc)
          for (int rr = 0; rr < kMapRows; ++rr) reach_all[cc][rr] = reach_all[cc][rr] || reach[cc][rr];
        // Without an exit there is nothing to reach, and a survival map is not required to have
        // one within reach.
        if (!has_exit || survival) continue;
        const std::string who = "player " + std::to_string(code);
        if (!Any(reach, exits)) {
          Add(c, r, "exit-reachable", who + " cannot reach the way out, even bombing every breakable wall");
          continue;
        }
        // Player 1 may bring bombs along from the map before, in which case needing one here is no
        // fault. A second player is still tested.
        if (o_.carries_bombs && code == kPlayer1Start) continue;
        // Second walk with every breakable wall standing. If it already meets an exit, no bomb is
        // needed. Otherwise some cell of this walk must be sure to lay one, and a cell whose
        // object code is a wall does not count even when a trigger has opened it.
        const CellSet bare = Walk(arena_, d_, c, r, false);
        if (Any(bare, exits)) continue;
        bool bombs = false;
        for (int cc = 0; cc < kMapColumns; ++cc)
          for (int rr = 0; rr < kMapRows; ++rr)
            bombs = bombs || (bare[cc][rr] && !IsWall(d_.cell(cc, rr).object_code) && LaysBombs(d_.bonus_at(cc, rr)));
        if (!bombs)
          Add(c, r, "no-bomb", who + " must bomb the way out but no bomb_plus lies free within reach of the start");
      }
    // Stops here because reach_all would lack player 1's walk and the item checks would blame
    // bonuses for the missing start. A survival map may go without a start and gets no finding for
    // it.
    if (!has_start1) {
      if (!survival) Add(-1, -1, "no-start", "the map has no player 1 start");
      return;
    }

    // Bonuses in fixed walls are left out, as CheckCells has reported them already. The boss test
    // matters only when some trigger leads to the minigame.
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 0; c < kMapColumns; ++c) {
        if (LaysAnything(d_.bonus_at(c, r)) && !arena_.fixed[c][r] && !reach_all[c][r])
          Add(c, r, "unreachable-item", "a bonus lies where no player can get to it");
        // The canyon opens only once the spitting boss is dead: it must be within a bomb's reach.
        if (d_.cell(c, r).object_code == 24 && HasMinigameExit() && !BesideReach(c, r, 4, reach_all))
          Add(c, r, "unreachable-item", "the spitting boss the exit waits for stands where no player gets near");
      }
  }

  // A versus arena: fair to every seat. Mirrored left to right, each start on open
  // floor with room to lay the first bomb and walk out of its blast, and every
  // start within reach of the others once the crates are bombed.
  void CheckArena() {
    const auto& starts = d_.starts;
    if (starts.size() < 2) Add(-1, -1, "no-start", "a versus arena needs at least two starts");
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        // Column 0 pairs with the last column, and so on inward. The loop covers both halves, so a
        // mismatch is reported once from each side. Only walls are compared, not bonuses.
        const int m = kMapColumns - 1 - c;
        if (arena_.fixed[c][r] != arena_.fixed[m][r] || arena_.breakable[c][r] != arena_.breakable[m][r])
          Add(c, r, "symmetry", "the arena is not the mirror of itself at " + CellText(m, r));
      }
    for (size_t i = 0; i < starts.size(); ++i) {
      const int c = starts[i].column, r = starts[i].row;
      const std::string who = "start " + std::to_string(i + 1);
      // Inside comes first because starts are read from the file as plain numbers and would
      // otherwise index the arrays out of range. A start that fails here skips its remaining
      // tests.
      if (!Inside(c, r) || arena_.fixed[c][r] || arena_.breakable[c][r]) {
        Add(c, r, "cell-holds", who + " lies inside a wall");
        continue;
      }
      if (!StepsAside(c, r)) Add(c, r, "first-bomb", who + " has no cell to walk to out of its first bomb's blast");
      const CellSet reach = Walk(arena_, d_, c, r, true);
      // One unreachable partner is enough for a finding, so each start reports at most one.
      // Partners outside the arena are passed over, since their own turn reports them.
      for (size_t k = 0; k < starts.size(); ++k)
        if (k != i && Inside(starts[k].column, starts[k].row) && !reach[starts[k].column][starts[k].row]) {
          Add(c, r, "start-reach", who + " cannot reach start " + std::to_string(k + 1) + ", even bombing every crate");
          break;
        }
    }
    // A bonus needs only one seat able to reach it, so the walks of all starts inside the arena
    // are merged.
    CellSet reach_all{};
    for (const VersusStart& s : starts) {
      if (!Inside(s.column, s.row)) continue;
      const CellSet reach = Walk(arena_, d_, s.column, s.row, true);
      for (int c = 0; c < kMapColumns; ++c)
        for (int r = 0; r < kMapRows; ++r) reach_all[c][r] = reach_all[c][r] || reach[c][r];
    }
    for (int r = 0; r < kMapRows; ++r)
      for (int c = 0; c < kMapColumns; ++c)
        if (LaysAnything(d_.bonus_at(c, r)) && !arena_.fixed[c][r] && !reach_all[c][r])
          Add(c, r, "unreachable-item", "a bonus lies where no pilot can get to it");
  }

  // A bomb on (c, r) with the start power burns its cross; some open cell outside it
  // lies within the fuse's walk, crates still standing.
  bool StepsAside(int c, int r) const {
    // Each arm of the cross stops before the first wall or standing crate. Cells diagonal to the
    // bomb never burn, so on open floor a step along and a step aside is already enough.
    CellSet burns{};
    burns[c][r] = true;
    static constexpr int kDc[4] = {-1, 0, 1, 0}, kDr[4] = {0, -1, 0, 1};
    for (int d = 0; d < 4; ++d)
      for (int k = 1; k <= kVersusStartPower; ++k) {
        const int cc = c + kDc[d] * k, rr = r + kDr[d] * k;
        if (!Inside(cc, rr) || arena_.Blocks(cc, rr, false)) break;
        burns[cc][rr] = true;
      }
    PathSearch s;
    for (int cc = 0; cc < kMapColumns; ++cc)
      for (int rr = 0; rr < kMapRows; ++rr) {
        if (burns[cc][rr] || arena_.Blocks(cc, rr, false)) continue;
        // The same search object serves one target after another, so it is cleared and given its
        // obstacles again before each run.
        ResetSearch(s);
        for (int x = 0; x < kMapColumns; ++x)
          for (int y = 0; y < kMapRows; ++y) s.obstacle[x][y] = arena_.Blocks(x, y, false) ? 1 : 0;
        if (RunWaveSearch(s, c, r, cc, rr, kFuseWalkCells + 2)) return true;
      }
    return false;
  }

  // A monster that hunts must come within its search of the pilot's way (player
  // 1's shortest way out, or every cell the pilot reaches where there is no way
  // out); one that stands still, or a named guard, need not. It walks where
  // triggers on the way have opened the arena and through the walls the pilot's
  // bombs on the way break (those on it and beside it); a bomber blasts its own.
  void CheckHunters() {
    const std::optional<std::pair<int, int>> start = Player1Start(d_);
    if (!start) return;
    // Walk replaces this copy with the arena as it stands after the pilot's triggers have fired,
    // so that monsters may use the same openings.
    Arena walked = arena_;
    const CellSet reach = Walk(arena_, d_, start->first, start->second, true, &walked);
    std::vector<std::pair<int, int>> area = WayOut(d_, o_);
    if (area.empty())
      for (int c = 0; c < kMapColumns; ++c)
        for (int r = 0; r < kMapRows; ++r)
          if (reach[c][r]) area.emplace_back(c, r);
    // Marks the pilot's cells and their four direct neighbours; the test on dc and dr drops the
    // diagonals. Breakable walls elsewhere still stand for a monster that cannot blast.
    CellSet blasted{};
    for (const auto& [c, r] : area)
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr)
          if (Inside(c + dc, r + dr) && (dc == 0 || dr == 0)) blasted[c + dc][r + dr] = true;
    // Counting outward from the whole area gives each cell its distance to the nearest point of
    // the pilot's way, so two searches serve every monster on the map.
    const Steps walking = StepsFrom(area, [&](int c, int r) { return !walked.Blocks(c, r, blasted[c][r]); });
    const Steps blasting = StepsFrom(area, [&](int c, int r) { return !walked.Blocks(c, r, true); });
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        const MonsterKindInfo* k = MonsterKindOfMapCode(d_.cell(c, r).object_code);
        // One standing in a wall is a cell-holds finding already.
        if (k == nullptr || k->speed[0] <= 0 || d_.cell(c, r).solid != 0) continue;
        // A guard is matched by its exact cell, which for a big monster is the top-left one.
        if (std::find(o_.guards.begin(), o_.guards.end(), std::pair{c, r}) != o_.guards.end()) continue;
        const KindWeight& w = WeightOf(k->kind);
        const Steps& to_area = w.breaks_walls ? blasting : walking;
        // A big monster stands on its top-left cell; it hunts from any cell of its footprint.
        int steps = -1;
        const int n = k->footprint / 48;
        // Takes the smallest count over the footprint and leaves out cells beyond the edge or
        // never reached. If steps stays -1 there is no walk at all. A search of 0 sets no limit on
        // distance, while with a search of 20 a monster 20 steps away passes and one 21 steps away
        // is reported.
        for (int dc = 0; dc < n; ++dc)
          for (int dr = 0; dr < n; ++dr)
            if (Inside(c + dc, r + dr) && to_area[c + dc][r + dr] >= 0)
              steps = steps < 0 ? to_area[c + dc][r + dr] : std::min(steps, to_area[c + dc][r + dr]);
        const std::string who = KindName(k->kind);
        if (steps < 0)
          Add(c, r, "hunter-reach", who + " hunts, but no walk leads from it to the pilot's way (or name it a guard)");
        else if (w.search > 0 && steps > w.search)
          Add(c, r, "hunter-reach",
              who + " stands " + std::to_string(steps) + " steps from the pilot's way and looks only " +
                  std::to_string(w.search) + " (move it closer, or name it a guard)");
      }
  }

  // A tip that names an item promises it: the map must lay one somewhere.
  void CheckTipItems() {
    for (const std::string& text : ShownTexts(d_, o_))
      for (int item : ItemTokens(text)) {
        // The item number from the tip is used directly as an index into allowed. Being laid
        // anywhere is enough; whether the pilot can get there is left to the unreachable-item
        // rule.
        bool held = false;
        for (int c = 0; c < kMapColumns && !held; ++c)
          for (int r = 0; r < kMapRows && !held; ++r) {
            const BonusPermission& b = d_.bonus_at(c, r);
            held = b.lay != 0 && b.allowed[static_cast<size_t>(item)] != 0;
          }
        if (!held)
          Add(-1, -1, "tip-item", "a tip promises a " + std::string(ItemName(item)) + " the map does not hold");
      }
  }

  bool HasMinigameExit() const {
    for (const TriggerZone& z : d_.triggers)
      for (const TriggerLine& l : Lines(z.text))
        if (l.name == "goto_minigame2") return true;
    return false;
  }

  // Some cell of the n x n footprint at (c, r) or next to it is reachable.
  static bool BesideReach(int c, int r, int n, const CellSet& reach) {
    // Scans the footprint plus a ring one cell wide, corners included: for n = 4 that is a 6 x 6
    // block, clipped at the arena's edge.
    for (int cc = c - 1; cc <= c + n; ++cc)
      for (int rr = r - 1; rr <= r + n; ++rr)
        if (Inside(cc, rr) && reach[cc][rr]) return true;
    return false;
  }

  bool Exists(const std::string& game_path) const { return o_.exists && o_.exists(game_path); }

  void MissingFile(int c, int r, const std::string& what, const std::string& game_path) {
    Add(c, r, "missing-file", what + " '" + game_path + "' does not exist");
  }

  void MissingMap(int c, int r, const std::string& what) {
    // Until the chain is declared strict, a missing next map is only a warning, so maps can be
    // written in any order.
    Add(c, r, "missing-map", what + (o_.strict_chain ? "" : " (allowed while the chain is being written)"),
        !o_.strict_chain);
  }

  void CheckFiles() {
    // With no way to look files up, each one would seem missing, so the whole check is left out.
    if (!o_.exists) return;
    const MapHeader& h = d_.header;
    for (const std::string* name : {&h.background, &h.tile_set})
      if (!name->empty() && !Exists("data\\textures\\" + *name))
        MissingFile(-1, -1, "the picture", "data\\textures\\" + *name);
    for (const TextureRecord& t : d_.textures) {
      const std::string path = "data\\textures\\" + t.name;
      // A texture named .tga is also satisfied by an .ajpg of the same stem: for stone.tga,
      // stone.ajpg will do. Both names are tried before it is reported.
      const bool tga = path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0;
      if (!Exists(path) && !(tga && Exists(path.substr(0, path.size() - 4) + ".ajpg")))
        MissingFile(-1, -1, "the texture", path);
    }
    for (const SoundPointRecord& s : d_.sound_points)
      if (!Exists("data\\sound\\" + s.sound)) MissingFile(s.x / 48, s.y / 48, "the sound", "data\\sound\\" + s.sound);
    for (const ScriptZone& z : d_.script_zones) {
      const std::string path = "data\\scripts\\" + z.script;
      std::string text;
      // An empty name, an unset reader and a failed read all end as the same finding, and the
      // block test is skipped because there is no text to search.
      if (z.script.empty() || !o_.read_script || !o_.read_script(path, text)) {
        MissingFile(z.x / 48, z.y / 48, "the dialog script", path);
        continue;
      }
      // HasBlock lowers only the names it finds in the script, so the wanted name must be passed
      // already lowered.
      if (!HasBlock(text, LowerAscii(z.start_block)))
        Add(z.x / 48, z.y / 48, "missing-file", "dialog script '" + path + "' has no block '" + z.start_block + "'");
    }
    for (const TriggerZone& z : d_.triggers)
      for (const TriggerLine& l : Lines(z.text)) {
        const int c = z.x / 48, r = z.y / 48;
        if (l.name == "goto" || l.name == "gototra") {
          const std::string name = TriggerTextArgument(l.line, l.words[0]);
          const std::string folder = l.name == "goto" ? "single" : "training";
          // A map may lie directly in data\maps or in the folder belonging to the statement,
          // single for goto and training for gototra.
          if (!Exists("data\\maps\\" + name) && !Exists("data\\maps\\" + folder + "\\" + name))
            MissingMap(c, r,
                       l.name + " leads to '" + name + "', which is no map in data\\maps or data\\maps\\" + folder);
        } else if (l.name == "goto_minigame2" && !Exists("data\\maps\\single\\map_022.map")) {
          MissingMap(c, r, "the canyon run leads on to data\\maps\\single\\map_022.map, which does not exist");
        }
      }
  }

  static bool HasBlock(const std::string& text, const std::string& block) {
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      const std::vector<std::string> words = SplitWords(std::string_view(text).substr(pos, end - pos));
      // The keyword block must be in lower case in the script, whereas the block's name matches in
      // any case.
      if (words.size() >= 2 && words[0] == "block" && LowerAscii(words[1]) == block) return true;
      pos = end + 1;
    }
    return false;
  }

  const MapFileData& d_;
  const MapCheckOptions& o_;
  // Built once from the map and never changed; walks work on copies, so the checks do not
  // influence one another through it.
  Arena arena_;
  std::vector<MapFinding> out_;
};

}  // namespace

std::vector<MapFinding> CheckMap(const MapFileData& d, const MapCheckOptions& o) { return Checker(d, o).Run(); }

// Trigger texts come first, then dialog lines. Triggers are read whether active or not, since a
// later event might switch them on, and scripts that cannot be read are skipped. CheckCampaign
// searches the result for monster names, CheckTipItems for item names.
std::vector<std::string> ShownTexts(const MapFileData& d, const MapCheckOptions& o) {
  std::vector<std::string> out;
  for (const TriggerZone& z : d.triggers)
    for (const TriggerLine& l : Lines(z.text))
      if (l.name == "show_tip" || l.name == "set_tip_caption") out.push_back(TriggerTextArgument(l.line, l.words[0]));
  for (const ScriptZone& z : d.script_zones) {
    std::string text;
    if (o.read_script && o.read_script("data\\scripts\\" + z.script, text)) DialogShownLines(text, out);
  }
  return out;
}

// Gives the shortest way from player 1's start to an exit, both ends included, so a way of n cells
// is n - 1 steps and a start standing on an exit gives one cell. Breakable walls count as passable
// and reached triggers as fired. The result is empty when there is no start, no exit or no link
// between them.
std::vector<std::pair<int, int>> WayOut(const MapFileData& d, const MapCheckOptions& o) {
  const std::optional<std::pair<int, int>> start = Player1Start(d);
  bool has_exit = false;
  const CellSet exits = ExitCells(d, o, has_exit);
  if (!start || !has_exit) return {};
  const CellSet reach = Walk(Arena(d), d, start->first, start->second, true);
  const Steps steps = StepsFrom({*start}, [&](int c, int r) { return reach[c][r]; });
  std::optional<std::pair<int, int>> best;
  // Only a strictly smaller count replaces the best, so among equally near exits the first in
  // column order is kept.
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (exits[c][r] && steps[c][r] >= 0 && (!best || steps[c][r] < steps[best->first][best->second])) best = {c, r};
  if (!best) return {};
  // Back from the exit along falling step counts.
  std::vector<std::pair<int, int>> way{*best};
  constexpr int kDc[4] = {0, 0, 1, -1}, kDr[4] = {-1, 1, 0, 0};
  // Every reached cell other than the start got its count from a neighbour one lower, so each
  // round finds a step and the loop ends at the start, where the count is 0.
  while (steps[way.back().first][way.back().second] > 0) {
    // Copied for the same reason as in StepsFrom: growing the vector could leave a reference to
    // its last element dangling.
    const auto [c, r] = way.back();
    for (int k = 0; k < 4; ++k) {
      const int cc = c + kDc[k], rr = r + kDr[k];
      if (Inside(cc, rr) && steps[cc][rr] == steps[c][r] - 1) {
        way.emplace_back(cc, rr);
        break;
      }
    }
  }
  std::reverse(way.begin(), way.end());
  return way;
}

// A finding at column 5, row 3 reads name:5,3: rule: what, and one for the whole map reads name:-:
// rule: what. The warning flag does not show in the text.
std::string FormatFinding(const std::string& map_name, const MapFinding& f) {
  const std::string cell = f.column < 0 ? "-" : CellText(f.column, f.row);
  return map_name + ":" + cell + ": " + f.rule + ": " + f.what;
}
