/*
 * Turns awards into score and shows the result of a mission. AwardPoints multiplies points by the
 * running combo and feeds two stores: the pending pile, which CountUpStep moves bit by bit into
 * Score for the display, and the mission counters, which supply the results panel and the best
 * table. OpenResultsPanel resets the panel and, when asked to record, flushes the pile and updates
 * the best file. From then on ResultsPanelStep drives the fades and the award, ResultsPanelClick
 * handles the buttons, and DrawResultsPanel paints from the same state.
 */
#include "progression/scores_system.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "engine/scancodes.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "progression/internet_scores.h"
#include "progression/medals.h"
#include "shell/palette.h"

namespace {

bool Scoring(const Game& g) { return g.state.mode == GameMode::Story || g.state.mode == GameMode::Survival; }

// Popup colours by how many monster popups were alive at the award.
Colour ComboColour(int n) {
  switch (n) {
    case 2: return 0xfe00ff00;
    case 3: return 0xfeff0000;
    case 4: return 0xfe0000ff;
    default: return 0xfeffffff;
  }
}

// Squares the popup count up to 4 and stays at 16 from there: 0 and 1 give 1, 2 gives 4, 3 gives
// 9, 4 and more give 16.
int32_t ComboFactor(int n) {
  if (n <= 0) return 1;
  if (n >= 5) return 16;
  return n * n;
}

Rect Box(int left, int top, int width, int height) { return Rect{left, top, left + width, top + height}; }

// A best file is small; anything much bigger is not one of ours.
constexpr size_t kMaxBestFileBytes = 64 * 1024;

// The whole text must be one number: "12x", a leading space or a value beyond 64 bits is refused.
bool ParseNumber(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool PrintableName(const std::string& name) {
  // The cast matters where char is signed: bytes from 128 up would be negative there and fail the
  // test.
  return std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 32; });
}

// The panel's colours take its alpha; `part` divides it (a third, a twentieth).
Colour Faded(Colour rgb, int alpha, int part = 1) { return WithAlpha(rgb & 0xffffff, alpha / part); }

constexpr Colour kPanelText = 0x7fff7f;
constexpr Point kPanelOrigin{175, 85};

void Text(Game& g, int font, const std::string& text, int x, int y, Colour c) {
  g.device.TextOut(font, text, static_cast<float>(x), static_cast<float>(y), c, 0);
}

// Labels are not centred by measuring; the caller picks an `indent` to suit the label and the
// button width.
void DrawButton(Game& g, const Rect& r, const std::string& label, int indent, int alpha) {
  g.device.DrawBox(r, Faded(0x222222, alpha), Faded(0x559977, alpha), 4);
  Text(g, 0, label, r.left + indent, r.top + 2, Faded(kPanelText, alpha));
}

// `a` and `b` are offsets from the panel's corner, since the menu and mission forms place the
// table at different heights. Rows are 20 pixels apart below an 18-pixel heading.
void DrawBestTable(Game& g, int a, int b) {
  EngineDevice& d = g.device;
  const int alpha = g.results.alpha;
  a += kPanelOrigin.x;
  b += kPanelOrigin.y;
  d.DrawBox(Box(a, b, 410, 18), Faded(0x203060, alpha), Faded(0x000800, alpha), 4);
  d.DrawBox(Box(a, b + 17, 410, 162), Faded(0x202020, alpha), Faded(0x000800, alpha), 4);
  const Colour rule = Faded(0x000800, alpha, 3);
  for (const int x : {200, 270, 350})
    d.DrawLine(static_cast<float>(a + x), static_cast<float>(b + 178), static_cast<float>(a + x), static_cast<float>(b),
               rule, rule, 4);
  const Colour text = Faded(kPanelText, alpha);
  Text(g, 0, "Name", a + 7, b, text);
  Text(g, 0, "Time", a + 220, b, text);
  Text(g, 0, "Score", a + 292, b, text);
  Text(g, 0, "Rank", a + 364, b, text);
  const SpriteImage* medals[3] = {&g.images.medal_gold, &g.images.medal_silver, &g.images.medal_bronze};
  for (int i = 0; i < kBestRows; ++i) {
    const int y = b + 20 * i;
    if (i % 2 == 0)
      d.DrawBox(Box(a + 1, y + 19, 408, 18), Faded(kPanelText, alpha, 20), Faded(kPanelText, alpha, 20), 4);
    d.DrawLine(static_cast<float>(a + 410), static_cast<float>(y + 17), static_cast<float>(a),
               static_cast<float>(y + 17), rule, rule, 4);
    const TInternetScoresCell& row = g.best_table[static_cast<size_t>(i)];
    // A score of 0 marks an unused row, which keeps its stripe and rule but shows no text.
    if (row.score == 0) continue;
    Text(g, 0, row.name, a + 6, y + 20, text);
    if (row.name.empty()) continue;
    Text(g, 0, FormatClock(static_cast<int>(row.seconds)), a + 217, y + 20, text);
    Text(g, 0, std::to_string(row.score), a + 296, y + 20, text);
    if (i < 3)
      d.DrawSpriteColored(*medals[i], static_cast<float>(a + 369), static_cast<float>(y + 18), 0,
                          WithAlpha(0xffffff, alpha), 5);
  }
}

void DrawAwardOverlay(Game& g) {
  EngineDevice& d = g.device;
  const ResultsPanel& r = g.results;
  const int aa = r.award_alpha;
  const int x = kPanelOrigin.x, y = kPanelOrigin.y;
  d.DrawBox(Box(x + 70, y + 77, 310, 200), Faded(0x202020, aa), Faded(kPanelText, aa), 4);
  const int medal = r.award_rank + 7;
  // Two faint copies, shifted by 2 and 4 pixels and held to alpha 0x20 at most, go down first; the
  // full medal is drawn over them.
  d.DrawSpriteColored(g.images.medal_sheet, static_cast<float>(x + 72), static_cast<float>(y + 84), medal,
                      WithAlpha(0xffffff, std::min(aa, 0x20)), 37);
  d.DrawSpriteColored(g.images.medal_sheet, static_cast<float>(x + 74), static_cast<float>(y + 86), medal,
                      WithAlpha(0xffffff, std::min(aa, 0x20)), 37);
  d.DrawSpriteColored(g.images.medal_sheet, static_cast<float>(x + 70), static_cast<float>(y + 82), medal,
                      WithAlpha(0xffffff, aa), 5);
  Text(g, 3, "Congratulations!", x + 153, y + 92, Faded(kPanelText, aa));
  Text(g, 0, std::string("You have received the^&rank of ") + RankName(r.award_rank) + " and the^&corresponding award!",
       x + 153, y + 122, Faded(kPanelText, aa));
  Text(g, 0, AwardLine(r.award_rank), x + 153, y + 192, Faded(kPanelText, aa));
  Text(g, 0, "Press any key to continue", x + 140, y + 252, Faded(palette::kNotice, aa));
}

void NextMission(Game& g) {
  ResultsPanel& r = g.results;
  // The button is still drawn, dimmed, in these cases, so a click on it has to end here without
  // effect.
  if (r.failed || r.next_map.empty()) return;
  // The finished map is passed by name because g.state.map_file already holds the next one.
  if (!g.mission_load.current_map.empty()) MarkMapCompleted(g, g.mission_load.current_map);
  GameState& s = g.state;
  if (s.map_file == "__minigame2") {
    // The carry-over is written for the map after the minigame.
    s.map_file = "data\\maps\\single\\Map_022.map";
    SaveCarryOver(g);
    // The name changed just for the save; it goes back before the transition is requested.
    s.map_file = "__minigame2";
    RequestTransition(g, TransitionTarget::ToMinigame2);
  } else {
    RequestTransition(g, TransitionTarget::ToMission);
  }
}

// Breaks `text` at spaces into lines no wider than `width` pixels.
std::string WrapText(const EngineDevice& d, int font, const std::string& text, int width) {
  std::string out, line;
  size_t pos = 0;
  // The equality lets a text that ends in a space yield one last empty word; after the final word
  // `pos` is past the size and the loop ends.
  while (pos <= text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(pos, end - pos);
    const std::string longer = line.empty() ? word : line + " " + word;
    // An empty line takes its word whatever the width, so a word wider than the limit gets a line
    // of its own and no blank line comes before it.
    if (!line.empty() && d.TextWidth(font, longer) > width) {
      out += line + "^&";
      line = word;
    } else {
      line = longer;
    }
    pos = end + 1;
  }
  return out + line;
}

bool MenuForm(const Game& g) { return g.state.screen == GameScreen::MainMenu; }

bool Clicked(const Game& g, const Rect& r) { return PointInRect({g.state.mouse_x, g.state.mouse_y}, r); }

}  // namespace

void AwardPoints(Game& g, int32_t points, PointsFor source, double x, double y) {
  if (!Scoring(g) || !g.mission.players.p[1].present) return;
  // `monster` is true for walls as well, so the counters below must test `wall` first. Bonuses
  // have both flags false and are therefore multiplied by the monster combo.
  const bool wall = source == PointsFor::Wall, monster = source != PointsFor::Bonus;
  // Counted before this award's own popup is spawned: a 10-point kill with three monster popups
  // alive is worth 10 * 9 = 90. Without particles the factor is 1.
  const int n = g.mission.particles ? g.mission.particles->CountMonsterPopups(wall) : 0;
  points *= ComboFactor(n);
  SpawnScorePopup(g, x + 5, y + 5, points, monster, wall, ComboColour(n));
  g.mission.score.PendingPoints += points;
  // PendingPoints shrinks as it is counted up, while PopupSum keeps the full amount for the "+"
  // line until the pile is empty.
  g.mission.score.PopupSum += points;
  MissionCounters& c = g.mission.counters;
  if (wall)
    c.WallPoints += points;
  else if (monster)
    c.MonsterPoints += points;
  else
    c.BonusPoints += points;
}

// A call either waits out one tick of CountDelay or moves points from the pile to Score; what
// leaves one is added to the other, so their sum stays the same.
void CountUpStep(Game& g) {
  if (!Scoring(g)) return;
  ScoreState& s = g.mission.score;
  if (s.CountDelay > 0) {
    --s.CountDelay;
  } else {
    if (s.PendingPoints > 0) {
      --s.PendingPoints;
      ++s.Score;
      // A big pile counts up faster, or the panel would wait for it.
      if (s.PendingPoints > 1000) {
        // Together with the single point above this moves 6 points in one step.
        s.PendingPoints -= 5;
        s.Score += 5;
      }
    }
    // The wait shrinks as the pile grows: 100 pending points give a delay of 3, 300 give 1, and
    // from 400 up the delay is 0, so points move on each call.
    s.CountDelay = std::max(0, 4 - RoundHalfEven(s.PendingPoints / 100.0));
  }
  if (s.PendingPoints == 0) s.PopupSum = 0;
}

// Ends the count-up at once without losing points: what was still pending joins Score, and the
// delay and the "+" sum are cleared.
void FlushPendingScore(Game& g) {
  if (!Scoring(g)) return;
  ScoreState& s = g.mission.score;
  s.Score += s.PendingPoints;
  s.PendingPoints = s.PopupSum = s.CountDelay = 0;
}

void ResetScore(Game& g) { g.mission.score = ScoreState{}; }

void ResetMissionCounters(Game& g) {
  g.mission.counters = MissionCounters{};
  // A new set of counters is a new result, so the online button becomes usable again.
  g.results.online_sent = false;
}

void MissionClockStep(Game& g) {
  if (g.results.open || PilotFallen(g)) return;  // the clock stopped with the recorded result
  MissionCounters& c = g.mission.counters;
  // Seventy-one running calls make one second; calls while the panel is open or the pilot is
  // falling do not reach this line.
  if (++c.clock_ticks < 71) return;
  c.clock_ticks = 0;
  ++c.ElapsedSeconds;
}

int ElapsedSeconds(const Game& g) { return static_cast<int>(g.mission.counters.ElapsedSeconds); }

// Shows the gain over snapshot_score: a Score of 1500 with a snapshot of 1200 reads 300.
int32_t ShownScore(const Game& g) { return g.mission.score.Score - g.mission_load.snapshot_score; }

void DrawScoreDisplay(Game& g) {
  if (!Scoring(g)) return;
  EngineDevice& d = g.device;
  const std::string score = "Score: " + std::to_string(ShownScore(g));
  const std::string pending = "+" + std::to_string(g.mission.score.PopupSum);
  // On its own dark plate, like the clock: the ground under it is often light sand.
  int right = 610 + d.TextWidth(3, score);
  // PendingPoints decides whether the second line appears, but its number is PopupSum: an award of
  // 90 reads "+90" until the last point is counted, then the line goes and the plate shrinks.
  if (g.mission.score.PendingPoints != 0) right = std::max(right, 694 + d.TextWidth(3, pending));
  d.DrawBox({604, 5, right + 8, g.mission.score.PendingPoints != 0 ? 52 : 29}, palette::kTextPlate,
            palette::kTextPlateBorder, 4);
  d.TextOutGradient(3, score, 610, 8, palette::kHudTop, palette::kHudBottom, 15, 4);
  if (g.mission.score.PendingPoints != 0) d.TextOut(3, pending, 694, 30, palette::kHudPending, 4);
  if (!g.mission.particles) return;
  // "^$" thrice: the combo count stands out at about twice the size.
  const int kills = g.mission.particles->CountMonsterPopups(false);
  // A single popup is no combo, so the count appears from 2 up.
  if (kills > 1) d.TextOutOutlined(3, "^$^$^$X" + std::to_string(kills) + "!", 690, 54, 0xff0000ff, 4);
  const int walls = g.mission.particles->CountMonsterPopups(true);
  if (walls > 1) d.TextOutOutlined(3, "^$^$^$X" + std::to_string(walls) + "!", 690, 77, 0xff00ffff, 4);
}

const char* DifficultyName(int d) {
  switch (d) {
    case 0: return "normal";
    case 1: return "hard";
    case 2: return "nightmare";
    default: return "unknown";
  }
}

// Swaps the last four characters for the suffix: "Map_004.map" at difficulty 1 becomes
// "Map_004.best.1". The extension is not checked here; UpdateBestTable does that before calling.
std::string BestFilePath(const std::string& map_file, int difficulty) {
  const std::string stem = map_file.size() >= 4 ? map_file.substr(0, map_file.size() - 4) : std::string();
  return stem + ".best." + std::to_string(difficulty);
}

// Expects three lines a row: name, score, seconds. A false result still leaves a usable table,
// with the good rows kept and the bad ones set to a default cell.
bool ParseBestTable(const std::string& text, BestTable& table) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = nl + 1;
  }
  // A final line break adds no extra line, because the loop stops when `pos` reaches the size;
  // text from BestTableText therefore gives exactly three lines for each row.
  bool whole = lines.size() == 3 * kBestRows;
  for (int i = 0; i < kBestRows; ++i) {
    TInternetScoresCell row;
    const size_t at = static_cast<size_t>(3 * i);
    int64_t score = 0, seconds = 0;
    // The numbers are parsed as 64-bit values first, so one too large for its field fails the
    // range test instead of wrapping when it is stored.
    const bool ok = at + 2 < lines.size() && PrintableName(lines[at]) && ParseNumber(lines[at + 1], score) &&
                    ParseNumber(lines[at + 2], seconds) && score >= 0 && score <= INT32_MAX && seconds >= 0 &&
                    seconds <= UINT32_MAX;
    if (ok) {
      row.name = lines[at];
      row.score = static_cast<int32_t>(score);
      row.seconds = seconds;
    }
    whole = whole && ok;
    table[static_cast<size_t>(i)] = row;
  }
  // A row left empty for damage, or a hand-edited order, must not put a worse
  // result above a better one: the new row finds its place by rank.
  std::stable_sort(table.begin(), table.end(), [](const TInternetScoresCell& a, const TInternetScoresCell& b) {
    // Higher score first, then the shorter time; this is the order InsertBestRow relies on.
    return a.score != b.score ? a.score > b.score : a.seconds < b.seconds;
  });
  return whole;
}

// Unused rows are written too, since ParseBestTable needs the full number of lines. Seconds go out
// as unsigned 32-bit, the range it accepts back.
std::string BestTableText(const BestTable& table) {
  std::string text;
  for (const TInternetScoresCell& row : table)
    text += row.name + "\r\n" + std::to_string(row.score) + "\r\n" +
            std::to_string(static_cast<uint32_t>(row.seconds)) + "\r\n";
  return text;
}

// Needs a table in rank order and takes the place of the first row the new one beats or ties.
// Against 300 points in 40 seconds, a new 300 in 40 goes above and a 300 in 50 looks further down.
// False means the row did not place and the table is unchanged.
bool InsertBestRow(BestTable& table, const TInternetScoresCell& row) {
  for (size_t i = 0; i < table.size(); ++i) {
    const TInternetScoresCell& old = table[i];
    // Equal scores: the faster run, or the newer one at an equal time, goes first.
    if ((old.score == row.score && old.seconds >= row.seconds) || old.score < row.score) {
      // Shifts the rows from `i` down by one, and the last row drops out. Source and target
      // overlap, so the move has to run from the back.
      std::move_backward(table.begin() + static_cast<std::ptrdiff_t>(i), table.end() - 1, table.end());
      table[i] = row;
      return true;
    }
  }
  return false;
}

// The map a result belongs to: a finished mission has already put the next map in
// map_file; the menu's view names its map there.
const std::string& ResultMapFile(const Game& g) {
  const bool mission = g.state.screen != GameScreen::MainMenu && !g.mission_load.current_map.empty();
  return mission ? g.mission_load.current_map : g.state.map_file;
}

// Reads the best file, inserts the current result and writes the table back. g.best_table is set
// on both paths, even when reading or writing fails, so the panel has a table to show.
void UpdateBestTable(Game& g) {
  const std::string& map_file = ResultMapFile(g);
  BestTable table{};
  const TInternetScoresCell row{g.state.profile_name, g.mission.counters.Total(), g.mission.counters.ElapsedSeconds};
  // Only a map file has a best file beside it (not "__minigame2", not an empty name).
  if (map_file.size() <= 4 || LowerAscii(map_file.substr(map_file.size() - 4)) != ".map") {
    InsertBestRow(table, row);
    g.best_table = table;
    return;
  }
  // Each difficulty has its own file, so results from different modes do not compete.
  const std::string path = BestFilePath(map_file, static_cast<int>(g.state.chosen_difficulty));
  const std::string real = g.Path(path);
  std::vector<uint8_t> bytes;
  // A missing file is normal for a map without results and stays silent; other failures are
  // reported, and the table then starts empty.
  const FileReadStatus status = ReadRegularFile(real, kMaxBestFileBytes, bytes);
  if (status == FileReadStatus::Ok) {
    UnscrambleBytes(bytes, scramble_keys::kBestScores);
    if (!ParseBestTable(std::string(bytes.begin(), bytes.end()), table))
      ConsoleError(g, "The best scores of " + path + " are damaged; unreadable rows are replaced.");
  } else if (status != FileReadStatus::Missing) {
    ConsoleError(g, "Could not read " + path + " (" + FileReadStatusText(status) + "); it is replaced.");
  }
  InsertBestRow(table, row);
  const std::string text = BestTableText(table);
  std::vector<uint8_t> out(text.begin(), text.end());
  ScrambleBytes(out, scramble_keys::kBestScores);
  std::string error;
  if (!ReplaceFileContents(real, out, error)) ConsoleError(g, "Could not write " + path + ": " + error);
  g.best_table = table;
}

void OpenResultsPanel(Game& g, bool failed, bool record, const std::string& next_map) {
  ResultsPanel& r = g.results;
  r.failed = failed;
  r.alpha = 0;
  // The panel is prepared but stays closed here: ShowBestTable opens it at once, while after
  // BeginDeathBeat ResultsPanelStep opens it later.
  r.open = false;
  r.closing = false;
  r.next_map = next_map;
  r.award_phase = false;
  r.award_rank = 0;
  r.open_ticks = 0;
  r.award_alpha = 0;
  // Buttons of both forms are placed whatever the screen; MenuForm decides later which of them are
  // drawn and can be clicked.
  r.exit_button = Box(195, 485, 110, 20);
  r.quit_button = Box(195, 395, 110, 20);
  r.retry_button = Box(325, 485, 130, 20);
  r.next_button = Box(475, 485, 130, 20);
  r.online_mission_button = Box(430, 260, 175, 20);
  r.online_menu_button = Box(430, 395, 175, 20);
  r.online_offered = MissionOnlineMap(g).offered();
  r.online_message.clear();
  r.death_beat = 0;
  // The pending award is taken and cleared before the early return below, so it cannot turn up
  // again on a later result.
  const int award = r.pending_award;
  r.pending_award = 0;
  if (!record) return;
  if (award > 0 && !failed) {
    r.award_phase = true;
    r.award_rank = award;
    r.firework_delay = 0;
  }
  // The best table takes its score from the mission counters, not from Score, so this flush does
  // not change the recorded row.
  FlushPendingScore(g);
  UpdateBestTable(g);
}

void ShowBestTable(Game& g, const std::string& map_file) {
  // The file name and the mode must be set before the panel is prepared: on the main menu
  // UpdateBestTable finds the best file through map_file, and under NoMap the flush does nothing.
  g.state.map_file = map_file;
  g.state.mode = GameMode::NoMap;
  // Keeps an earlier mission's points out of the row that UpdateBestTable inserts.
  ResetMissionCounters(g);
  OpenResultsPanel(g, true, true, {});
  g.results.open = true;
}

// The failed result is recorded right away, and just the opening of the panel waits. Until then
// PilotFallen is true, which also holds the mission clock.
void BeginDeathBeat(Game& g) {
  OpenResultsPanel(g, true, true, {});
  g.results.death_beat = kDeathBeatTicks;
}

bool PilotFallen(const Game& g) { return g.results.death_beat > 0; }

void ResultsPanelStep(Game& g) {
  ResultsPanel& r = g.results;
  // The pilot's fall plays out before the failed panel fades in.
  if (r.death_beat > 0 && --r.death_beat == 0) r.open = true;
  if (!r.open) return;
  if (r.award_phase) {
    if (r.firework_delay > 0) --r.firework_delay;
    if (r.firework_delay == 0) {
      // Fireworks only decorate: the looks stream places them.
      const int x = g.fx_rng.random(450) + 175;
      const int y = g.fx_rng.random(430) + 85;
      if (g.mission.particles) g.mission.particles->AwardFireworks(g, x, y);
      // The countdown above runs in the same step as the test, so a delay of 8 gives one burst
      // every eighth step.
      r.firework_delay = 8;
    }
  }
  ++r.open_ticks;
  if (g.mission.particles) g.mission.particles->UpdateParticles(g);
  // The award overlay fades in over 32 steps while award_phase is set and fades out at the same
  // rate once it is cleared.
  r.award_alpha = std::clamp(r.award_alpha + (r.award_phase ? 8 : -8), 0, 255);
  // Enter does the same as the "Next mission" button, under the same conditions and not while an
  // online request is running.
  if (g.state.screen == GameScreen::Mission && g.input.WasKeyPressed(scan::kEnter) && !r.failed &&
      !r.next_map.empty() && !g.online.connecting)
    NextMission(g);
  if (r.closing) {
    // Closing from the full 240 takes 30 steps; `open` stays true until alpha reaches 0, so the
    // fade can finish.
    if (r.alpha > 0) r.alpha = std::max(0, r.alpha - 8);
    if (r.alpha == 0) r.open = false;
  } else {
    r.alpha = std::min(240, r.alpha + 8);
  }
}

void ResultsPanelClick(Game& g) {
  ResultsPanel& r = g.results;
  // The panel waits for a running request, as it did when requests held the game.
  if (!r.open || r.award_phase || g.online.connecting) return;
  // A result can be sent once: online_sent turns the button off until ResetMissionCounters clears
  // it.
  const bool online = r.online_offered && !r.online_sent;
  if (MenuForm(g)) {
    // The online button here is the main menu's: it reads the chosen map's file.
    if (Clicked(g, r.quit_button)) r.closing = true;
    // The menu form stops here, so the mission buttons, which have rectangles too, do not react on
    // the main menu.
    return;
  }
  if (Clicked(g, r.exit_button)) {
    if (g.state.game_ending)
      RequestTransition(g, TransitionTarget::ToFinalScene);
    else
      ConsoleRun(g, "disconnect");
  } else if (Clicked(g, r.retry_button)) {
    ConsoleRun(g, "restart");
  } else if (Clicked(g, r.next_button)) {
    NextMission(g);
  } else if (online && Clicked(g, r.online_mission_button)) {
    SendResultOnline(g, MissionOnlineMap(g));
  }
}

void DrawResultsPanel(Game& g) {
  const ResultsPanel& r = g.results;
  const int alpha = r.alpha;
  if (alpha <= 0) return;
  EngineDevice& d = g.device;
  const Colour text = Faded(kPanelText, alpha);
  const int x = kPanelOrigin.x, y = kPanelOrigin.y;
  if (MenuForm(g)) {
    d.DrawBox(Box(180, 193, 440, 255), Faded(0x202020, alpha), Faded(0x000800, alpha), 4);
    DrawButton(g, r.quit_button, "Quit", 40, alpha);
    if (r.online_offered)
      DrawButton(g, r.online_menu_button, "Send/Show online score", 8, r.online_sent ? alpha / 3 : alpha);
    Text(g, 0, std::string("Difficulty mode: ") + DifficultyName(static_cast<int>(g.state.difficulty)), 194, 423, text);
    if (!r.online_message.empty()) Text(g, 6, r.online_message, 400, 424, Faded(palette::kNotice, alpha));
    DrawBestTable(g, 20, 120);
    return;
  }
  d.DrawBox(Box(x, y, 450, 430), Faded(0x202020, alpha), Faded(0x000800, alpha), 4);
  DrawButton(g, r.exit_button, g.state.game_ending ? "Continue..." : "Exit to menu", g.state.game_ending ? 20 : 13,
             alpha);
  DrawButton(g, r.retry_button, "Retry mission", 18, alpha);
  // The same test NextMission makes, so the button is dimmed to a third exactly when a click on it
  // would not lead on.
  const bool next = !r.failed && !r.next_map.empty();
  DrawButton(g, r.next_button, "Next mission", 22, next ? alpha : alpha / 3);
  if (r.online_offered)
    DrawButton(g, r.online_mission_button, "Send/Show online score", 8, r.online_sent ? alpha / 3 : alpha);
  Text(g, 0, std::string("Difficulty mode: ") + DifficultyName(static_cast<int>(g.state.chosen_difficulty)), 198, 266,
       text);
  // Our fonts do not shrink: a headline wider than the panel wraps onto a second line.
  const std::string headline = WrapText(d, 3,
                                        r.failed ? "You have failed to complete this mission, try again!"
                                                 : "Congratulations, you have achieved this mission!",
                                        420);
  const bool wrapped = headline.find("^&") != std::string::npos;
  // A wrapped headline starts 9 pixels higher, to leave its second line room above the rule at y +
  // 52.
  Text(g, 3, headline, x + (r.failed ? 15 : 22), y + (wrapped ? 6 : 15), text);
  d.DrawBox(Box(x + 10, y + 52, 430, 1), Faded(kPanelText, alpha, 3), Faded(kPanelText, alpha, 3), 4);
  const MissionCounters& c = g.mission.counters;
  // These are the points AwardPoints sorted by source, combo factor included.
  const std::pair<const char*, int32_t> lines[] = {
      {"Monsters", c.MonsterPoints}, {"Walls", c.WallPoints}, {"Bonuses", c.BonusPoints}};
  for (size_t i = 0; i < 3; ++i) {
    const int ly = y + 55 + 25 * static_cast<int>(i);
    Text(g, 3, lines[i].first, x + 24, ly, text);
    Text(g, 3, std::to_string(lines[i].second), x + 360, ly, text);
  }
  d.DrawBox(Box(x + 10, y + 142, 430, 1), Faded(kPanelText, alpha, 3), Faded(kPanelText, alpha, 3), 4);
  Text(g, 3, "Total score", x + 24, y + 142, text);
  Text(g, 3, std::to_string(c.Total()), x + 360, y + 142, text);
  DrawBestTable(g, 20, 200);
  // One line under the table: what the online button brought, else the note on saving.
  if (!r.online_message.empty())
    Text(g, 6, r.online_message, x + 25, y + 381, Faded(palette::kNotice, alpha));
  else if (!r.failed)
    Text(g, 0, "Progress of the game will be saved only on the next mission.", x + 25, y + 380,
         Faded(palette::kNotice, alpha));
  // The fireworks go up behind the award, never over its text.
  if (g.mission.particles) g.mission.particles->DrawInSlot(g, DrawSlot::ResultsPanel);
  // Tests the alpha and not award_phase, so the overlay stays visible while it fades out.
  if (r.award_alpha > 0) DrawAwardOverlay(g);
  // The cursor is drawn last so that it lies above the panel and the award.
  d.DrawSprite(g.images.cursors, static_cast<float>(g.state.mouse_x), static_cast<float>(g.state.mouse_y), 0, 4);
}
