/*
 * Runs the scripted dialogs: opens them, interprets their blocks, and lays out, answers and draws
 * the panel. UpdateScriptZones starts a script when player 1 stands in a zone; StartDialog loads
 * its lines and hands over to RunDialog, which obeys a command and, unless that ends the dialog,
 * has RunBlock rebuild text and answers from the current block. UpdateDialog feeds the chosen
 * answer's command back into RunDialog, which closes the loop. All of it shares g.mission.dialog,
 * and drawing and mouse test use the same layout, so they agree on where the answers are.
 */
#include "world/dialog_script.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "engine/scancodes.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "world/trigger_system.h"
#include "world/trigger_text.h"

namespace {

// Text that piles up in one run stops here; the panel shows far less anyway.
constexpr size_t kMaxDialogText = 4096;
constexpr int kTextX = 168, kTextY = 364, kTextRow = 15;
constexpr int kAnswerX = 192, kAnswerRight = 608, kAnswerGap = 32, kAnswerStep = 18, kAnswerHover = 27;

bool IsVariable(const std::string& w) { return !w.empty() && (w[0] == '$' || w[0] == '#'); }

std::string ScriptNameOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void ScriptError(Game& g, const std::string& what) {
  // Appended only when a script is loaded, which is why StartDialog clears the name before it
  // tries a new file.
  const std::string& script = g.mission.dialog.script;
  ConsoleError(g, "dialog script error: " + what + (script.empty() ? "" : " (" + script + ")"), true);
}

void LineError(Game& g, const std::string& what, size_t line) {
  ScriptError(g, what + ". Line " + std::to_string(line));
}

// The raw line after `word` and one space, case and spacing kept.
std::string RestAfter(const std::string& line, const std::string& word) {
  // The search skips any indentation before the word. Just one space is dropped after it, so a
  // second one stays part of the text.
  const size_t at = line.find(word);
  if (at == std::string::npos || at + word.size() + 1 > line.size()) return {};
  return line.substr(at + word.size() + 1);
}

// Looks a name up without regard to case. Names starting with "#" are built in and never reach the
// variable list; an unknown name of either kind reads as "0", so scripts may use a variable before
// setting it.
std::string Value(const Game& g, const std::string& word) {
  const std::string name = LowerAscii(word);
  if (!name.empty() && name[0] == '#') {
    const int player = g.mission.dialog.player == 2 ? 2 : 1;
    if (name == "#player.health") return std::to_string(g.mission.players.p[static_cast<size_t>(player)].health);
    if (name == "#player.max_health" || name == "#player.maxhealth")
      return std::to_string(g.mission.players.default_health);
    return "0";
  }
  for (const auto& [n, v] : g.mission.dialog.variables)
    if (n == name) return v;
  return "0";
}

// A variable's value, or the word itself when it names none.
std::string ValueOrWord(const Game& g, const std::string& word) { return IsVariable(word) ? Value(g, word) : word; }

bool IsSet(const Game& g, const std::string& word) {
  const std::string name = LowerAscii(word);
  return std::any_of(g.mission.dialog.variables.begin(), g.mission.dialog.variables.end(),
                     [&](const auto& v) { return v.first == name; });
}

void SetVariable(Game& g, const std::string& word, const std::string& value) {
  const std::string name = LowerAscii(word);
  auto& vars = g.mission.dialog.variables;
  for (auto& v : vars)
    if (v.first == name) {
      v.second = value;
      return;
    }
  // With the list full a new name is dropped silently, while names already in it can still change.
  if (vars.size() < kDialogVariables) vars.emplace_back(name, value);
}

void UnsetVariable(Game& g, const std::string& word) {
  const std::string name = LowerAscii(word);
  std::erase_if(g.mission.dialog.variables, [&](const auto& v) { return v.first == name; });
}

bool CheckName(Game& g, const std::string& word, size_t line) {
  if (IsVariable(word)) return true;
  LineError(g, "Invalid variable name (" + word + ")", line);
  return false;
}

// Anything malformed counts as false, so the lines under such an if are skipped.
bool Condition(Game& g, const std::vector<std::string>& w, size_t line) {
  if (w.size() < 2) return false;
  if (w[1] == "#player_need_healing") return g.mission.players.p[1].health < g.mission.players.default_health;
  if (w[1] == "isset" || w[1] == "!isset") {
    if (w.size() < 3 || !CheckName(g, w[2], line)) return false;
    // For "!isset" on a missing name both sides are false, which makes the condition true.
    return IsSet(g, w[2]) == (w[1] == "isset");
  }
  if (w.size() == 2) return Value(g, w[1]) != "0";
  if (w.size() < 4) return false;
  const std::string a = Value(g, w[1]);
  // Only the right side may be a plain word; the left is looked up as a variable whatever it is.
  const std::string b = ValueOrWord(g, w[3]);
  const std::string& op = w[2];
  // Equality compares text, the order operators numbers: "05" and "5" are not equal here, yet a
  // value of "5" passes ">= 5".
  if (op == "==" || op == "=") return a == b;
  if (op == "!=" || op == "<>") return a != b;
  if (op == ">" || op == ">=" || op == "<" || op == "<=") {
    const auto x = ParseInteger(a), y = ParseInteger(b);
    if (!x || !y) {
      LineError(g, "String to Int conversion error", line);
      return false;
    }
    if (op == ">") return *x > *y;
    if (op == ">=") return *x >= *y;
    if (op == "<") return *x < *y;
    return *x <= *y;
  }
  return false;
}

// Wraps like the 32-bit integers scripts were written for, without overflow.
std::optional<int32_t> Arithmetic(const std::string& op, int32_t a, int32_t b) {
  // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 add 1 gives
  // -2147483648.
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  if (op == "add") return static_cast<int32_t>(ua + ub);
  if (op == "sub") return static_cast<int32_t>(ua - ub);
  if (op == "mul") return static_cast<int32_t>(ua * ub);
  if (op == "div") {
    if (b == 0) return std::nullopt;
    // The one quotient that does not fit in 32 bits; dividing would be undefined, so the result
    // wraps back to the dividend.
    if (a == INT32_MIN && b == -1) return a;
    return a / b;
  }
  return std::nullopt;
}

void Modify(Game& g, const std::vector<std::string>& w, size_t line) {
  if (w.size() < 4) {
    LineError(g, "Cannot complete \"mod\" command", line);
    return;
  }
  // The assigning operations come first because they take any text; the ones below need integers
  // on both sides.
  const std::string& op = w[2];
  if (op == "=" || op == ":=" || op == "let") {
    SetVariable(g, w[1], ValueOrWord(g, w[3]));
    return;
  }
  const auto a = ParseInteger(Value(g, w[1])), b = ParseInteger(ValueOrWord(g, w[3]));
  // A value that is no integer, an unknown operation and a division by zero all end up empty here:
  // one error is reported and the variable keeps its value.
  const auto r = a && b ? Arithmetic(op, *a, *b) : std::nullopt;
  if (!r) {
    LineError(g, "Cannot complete \"" + op + "\" command", line);
    return;
  }
  SetVariable(g, w[1], std::to_string(*r));
}

void AddText(DialogState& d, const std::string& more) {
  // Cut to the room that is left: with 4000 characters held, only the first 96 of the new text are
  // added. At the limit the room is 0 and nothing is.
  d.text += more.substr(0, kMaxDialogText - std::min(kMaxDialogText, d.text.size()));
}

// Answers and their commands are paired by slot alone, so the first "cmd" belongs to the first
// "var". A value beyond the last slot is dropped, and an empty one leaves its slot free for the
// next.
void FillFirstEmpty(std::array<std::string, kDialogAnswers>& slots, const std::string& value) {
  for (std::string& s : slots)
    if (s.empty()) {
      s = value;
      return;
    }
}

// Null when the dialog's index names no zone, as after ResetDialogs; callers must test for it.
ScriptZone* DialogZone(Game& g) {
  const int z = g.mission.dialog.zone;
  return z >= 0 && z < static_cast<int>(g.mission.map.script_zones.size())
             ? &g.mission.map.script_zones[static_cast<size_t>(z)]
             : nullptr;
}

// Text and answers stay behind; the next block entered replaces them.
void CloseDialog(Game& g) {
  g.mission.dialog.open = false;
  g.mission.dialog.highlighted = 0;
  g.mission.dialog.lines.clear();
}

// Stop ends the run of the block, whether or not the dialog stays open.
enum class Flow { Next, Stop };

Flow Statement(Game& g, const std::string& raw, const std::vector<std::string>& w, size_t line) {
  DialogState& d = g.mission.dialog;
  const std::string& s = w[0];
  if (s == "text") {
    d.text.clear();
    AddText(d, FillKeyTokens(g, RestAfter(raw, s), d.player));
  } else if (s == "text+") {
    AddText(d, w.size() > 1 && IsVariable(w[1]) ? Value(g, w[1]) : FillKeyTokens(g, RestAfter(raw, s), d.player));
  } else if (s == "text#") {
    // Differs from "text+" only for a variable, which gets a space before it: with $gold at 5,
    // "text# $gold" adds " 5".
    AddText(d, w.size() > 1 && IsVariable(w[1]) ? " " + Value(g, w[1]) : FillKeyTokens(g, RestAfter(raw, s), d.player));
  } else if (s == "textclear") {
    d.text.clear();
  } else if (s == "var") {
    FillFirstEmpty(d.answer_text, FillKeyTokens(g, RestAfter(raw, s), d.player));
  } else if (s == "cmd") {
    FillFirstEmpty(d.answer_command, RestAfter(raw, s));
  } else if (s == "set") {
    if (w.size() < 2) return Flow::Next;
    CheckName(g, w[1], line);
    SetVariable(g, w[1], w.size() > 2 ? w[2] : std::string());
  } else if (s == "mod") {
    Modify(g, w, line);
  } else if (s == "unset") {
    if (w.size() > 1) UnsetVariable(g, w[1]);
  } else if (s == "@heal_player") {
    g.mission.players.p[1].health = g.mission.players.default_health;
  } else if (s == "die") {
    // The dialog stays open here, showing the text and answers gathered so far.
    return Flow::Stop;
  } else if (s == "quit") {
    if (w.size() > 1)
      if (ScriptZone* z = DialogZone(g)) z->start_block = w[1];
    CloseDialog(g);
    return Flow::Stop;
  } else {
    LineError(g, "Unknown statement '" + s + "'", line);
  }
  return Flow::Next;
}

// One pass over the lines: find the block, run it to its closing brace.
void RunBlock(Game& g) {
  DialogState& d = g.mission.dialog;
  bool entered = false, skip = false;
  int depth = 0;
  // A statement may close the dialog and drop the lines: walk a copy.
  const std::vector<std::string> lines = d.lines;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::vector<std::string> w = SplitWords(lines[n]);
    if (!entered) {
      // The name in the script is lower-cased but d.block is taken as it is, so it has to be lower
      // case already to match.
      if (w.size() >= 2 && LowerAscii(w[0]) == "block" && LowerAscii(w[1]) == d.block) {
        entered = true;
        d.answer_text.fill({});
        d.answer_command.fill({});
        // Shown when the block sets no text of its own. "text" replaces the dots, whereas "text+"
        // adds behind them.
        d.text = "...";
      }
      continue;
    }
    if (w.empty()) continue;
    if (w[0] == "if") {
      ++depth;
      skip = !Condition(g, w, n);
      continue;
    }
    if (w[0] == "}") {
      // Depth counts ifs in skipped lines as well, so their braces are not taken for the block's
      // own. At depth 0 the brace is the block's, and lines below it are not reached.
      if (depth == 0) return;
      if (depth == 1) skip = false;
      --depth;
      continue;
    }
    if (skip) continue;
    if (Statement(g, lines[n], w, n) == Flow::Stop) return;
  }
  // The old text and answers are still in place then, since they are cleared only on entering a
  // block.
  if (!entered) ScriptError(g, "Block \"" + d.block + "\" not found.");
}

void MissionAccomplishedNoNext(Game& g) {
  OpenResultsPanel(g, false, true, {});
  g.results.open = true;
}

}  // namespace

std::vector<std::string> WrapDialogText(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  size_t i = 0;
  while (i < text.size()) {
    // The width must be above 0, or the position never advances. Measured in bytes of the string.
    size_t take = std::min(width, text.size() - i);
    if (i + take < text.size()) {
      // Break at the last space that keeps at least half a row.
      const size_t space = text.rfind(' ', i + take);
      // With width 10, "goodbye world" breaks at the space at 7, since 7 > 5. In "hello world" the
      // space at 5 is too early, so the row is cut hard as "hello worl".
      if (space != std::string::npos && space > i + width / 2) take = space - i;
    }
    rows.push_back(text.substr(i, take));
    i += take;
    while (i < text.size() && text[i] == ' ') ++i;
  }
  return rows;
}

DialogLayout LayOutDialog(const DialogState& d) {
  DialogLayout l;
  l.text_rows = WrapDialogText(d.text, kDialogLineChars);
  // Three text rows put the first answer at 364 + 2 * 15 + 32 = 426; one row or none puts it at
  // 396.
  int top = kTextY + std::max<int>(0, static_cast<int>(l.text_rows.size()) - 1) * kTextRow + kAnswerGap;
  for (int i = 0; i < kDialogAnswers; ++i) {
    const std::string& a = d.answer_text[static_cast<size_t>(i)];
    // An empty slot takes no height and gets no rows, but the answers after it keep their own slot
    // number.
    if (a.empty()) continue;
    l.answer_top[static_cast<size_t>(i)] = top;
    l.answer_rows[static_cast<size_t>(i)] = WrapDialogText(std::to_string(i + 1) + ". " + a, kDialogLineChars);
    // An answer of one row moves the next down by 18, one of two rows by 18 + 15 = 33.
    top += kAnswerStep + kTextRow * (static_cast<int>(l.answer_rows[static_cast<size_t>(i)].size()) - 1);
  }
  return l;
}

// Returns the slot number counted from 1, or 0 when the mouse is on no answer.
int AnswerAt(const DialogState& d, int x, int y) {
  if (x < kAnswerX || x > kAnswerRight) return 0;
  const DialogLayout l = LayOutDialog(d);
  int found = 0;
  for (int i = 0; i < kDialogAnswers; ++i) {
    if (d.answer_text[static_cast<size_t>(i)].empty()) continue;
    const int top = l.answer_top[static_cast<size_t>(i)];
    // The hover height of 27 exceeds the step of 18, so neighbours overlap and the later one wins:
    // with answers at 396 and 414, y = 420 picks the second.
    if (y >= top && y <= top + kAnswerHover) found = i + 1;
  }
  return found;
}

void UpdateScriptZones(Game& g) {
  const Player& p1 = g.mission.players.p[1];
  // The open test ends the loop as soon as one zone has started a dialog; the zones after it wait
  // for a later tick.
  for (size_t i = 0; i < g.mission.map.script_zones.size() && !g.mission.dialog.open; ++i) {
    ScriptZone& z = g.mission.map.script_zones[i];
    if (z.active == 0) continue;
    // A delay of 250 runs 250, 150, 50 and then wraps to a huge value. That exceeds the delay, so
    // the next tick sets it to 0 and tests the zone again.
    if (z.rearm_countdown > z.rearm_delay) z.rearm_countdown = 0;
    if (z.rearm_countdown != 0) {
      z.rearm_countdown -= 100;  // below 100 it wraps; the next tick's test resets it
      continue;
    }
    // Zones are stored with the arena's offset included, the player's rectangle without it.
    const Rect zone{z.x - kArenaOffsetX, z.y - kArenaOffsetY, z.x + z.width - kArenaOffsetX,
                    z.y + z.height - kArenaOffsetY};
    if (!CornerInside(p1.core_rect, zone)) continue;
    // Set before the script is tried, so a bad name or missing file is reported once per delay and
    // not on every tick. A delay of 0 makes the zone work only once.
    z.rearm_countdown = z.rearm_delay;
    if (z.rearm_delay == 0) z.active = 0;
    if (!IsSafeDataName(z.script)) {
      ConsoleError(g, "dialog script error: Invalid script name: " + z.script, true);
      continue;
    }
    StartDialog(g, "data\\scripts\\" + z.script, static_cast<int>(i), 1);
  }
}

void StartDialog(Game& g, const std::string& path, int zone, int player) {
  DialogState& d = g.mission.dialog;
  // A running dialog is never replaced; the request is dropped.
  if (d.open) return;
  d.script.clear();
  std::string bytes;
  const FileReadStatus status = ReadRegularFile(g.Path(path), kMaxScriptBytes, bytes);
  if (status == FileReadStatus::Missing) {
    ScriptError(g, "File not found: " + path);
    return;
  }
  if (status != FileReadStatus::Ok) {
    ScriptError(g, std::string(FileReadStatusText(status)) + ": " + path);
    return;
  }
  d.lines.clear();
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    d.lines.push_back(std::move(line));
    start = end + 1;
  }
  d.script = ScriptNameOf(path);
  // Opened before the first run, because a block may quit at once; setting it afterwards would
  // open the dialog again.
  d.open = true;
  d.zone = zone;
  d.player = player;
  d.highlighted = 0;
  d.text.clear();
  // Needs d.zone, set above. The zone remembers its starting block, which a "quit" with a name
  // changes for the next visit.
  const ScriptZone* z = DialogZone(g);
  d.block = z != nullptr ? z->start_block : std::string();
  // An empty command simply runs the current block.
  RunDialog(g, {});
}

void RunDialog(Game& g, const std::string& command) {
  DialogState& d = g.mission.dialog;
  // UpdateDialog takes no answer before this time, so the press that led here cannot also answer
  // the new page.
  d.input_time = g.state.now_ms + kDialogInputDelayMs;
  // The command may be a reference into answer_command, which RunBlock clears; the words are
  // copied out before that happens.
  const std::vector<std::string> w = SplitWords(command);
  const std::string first = w.empty() ? std::string() : LowerAscii(w[0]);
  const std::string second = w.size() > 1 ? LowerAscii(w[1]) : std::string();
  if (first == "quit") {
    // The dialog ends, but its zone will start at the named block next time.
    if (!second.empty())
      if (ScriptZone* z = DialogZone(g)) z->start_block = second;
    CloseDialog(g);
    return;
  }
  if (first == "deactivate") {
    if (ScriptZone* z = DialogZone(g)) z->active = 0;
    CloseDialog(g);
    return;
  }
  if (first == "end_game") {
    CloseDialog(g);
    if (PilotFallen(g)) return;  // the mission is already lost
    // As the trigger does: ending the game from the last map earns its rank.
    const std::string& map = g.mission_load.current_map;
    // Only the file name is passed on. Without a separator find_last_of gives npos, and adding 1
    // wraps to 0, which keeps the whole string.
    RaiseRank(g, map.substr(map.find_last_of("\\/") + 1));
    MissionAccomplishedNoNext(g);
    g.state.game_ending = true;
    return;
  }
  // Any other command, an empty one included, leaves the block as it was and runs it again.
  if (first == "goto" && !second.empty()) d.block = second;
  RunBlock(g);
}

void UpdateDialog(Game& g) {
  DialogState& d = g.mission.dialog;
  GameState& s = g.state;
  if (!d.open) return;
  // Set ahead of the delay test, so the highlight follows the mouse even while answers are not yet
  // taken.
  d.highlighted = AnswerAt(d, s.mouse_x, s.mouse_y);
  if (s.now_ms < d.input_time) return;
  if (d.highlighted > 0 && s.left_clicked) {
    // Used up here, so that nothing later in the frame acts on the same click.
    s.left_clicked = false;
    RunDialog(g, d.answer_command[static_cast<size_t>(d.highlighted - 1)]);
    return;
  }
  // Enter takes the first slot's command whether or not that answer has text.
  if (g.input.WasKeyPressed(scan::kEnter)) {
    RunDialog(g, d.answer_command[0]);
    return;
  }
  // Slot i listens to key code 2 + i, and only while it shows text. The return matters: the run
  // has replaced the answers, and going on would test the keys against the new page.
  for (int i = 0; i < kDialogAnswers; ++i)
    if (!d.answer_text[static_cast<size_t>(i)].empty() && g.input.WasKeyPressed(2 + i)) {
      RunDialog(g, d.answer_command[static_cast<size_t>(i)]);
      return;
    }
}

void DrawDialog(Game& g) {
  const DialogState& dl = g.mission.dialog;
  if (!dl.open) return;
  EngineDevice& d = g.device;
  const Rect panel{kDialogLeft, kDialogTop, kDialogLeft + kDialogWidth, kDialogTop + kDialogHeight};
  d.DrawBox(panel, 0xF0202020, 0xFF001100, 4);
  // A script with more to say than the panel holds is cut at its edge.
  d.SetClipRect(panel);
  const DialogLayout l = LayOutDialog(dl);
  float y = kTextY;
  for (const std::string& row : l.text_rows) {
    d.TextOut(0, row, kTextX, y, 0xFF009000, 4);
    y += kTextRow;
  }
  // Worked out afresh from the layout rather than read from d.highlighted, so the colour fits the
  // rows drawn now.
  const int hover = AnswerAt(dl, g.state.mouse_x, g.state.mouse_y);
  for (int i = 0; i < kDialogAnswers; ++i) {
    const float top = static_cast<float>(l.answer_top[static_cast<size_t>(i)]);
    const Colour colour = hover == i + 1 ? 0xFFFFFFFF : 0xFF66CCCC;
    float row_y = top;
    for (const std::string& row : l.answer_rows[static_cast<size_t>(i)]) {
      d.TextOut(0, row, kAnswerX, row_y, colour, 4);
      row_y += kTextRow;
    }
  }
  d.ResetClipRect();
}

void ResetDialogs(Game& g) {
  CloseDialog(g);
  // With no zone, DialogZone gives null and a late command cannot change one. The script variables
  // are left as they are.
  g.mission.dialog.zone = -1;
  g.mission.dialog.text.clear();
  g.mission.dialog.answer_text.fill({});
  g.mission.dialog.answer_command.fill({});
}
