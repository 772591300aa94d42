#pragma once
// The drop-down console: messages, errors, typed commands, configuration scripts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "shell/error_report.h"
#include "shell/settings.h"

struct Game;

// The console's state. Lines are newest first.
struct ConsoleState {
  std::vector<std::string> output;
  std::vector<std::string> history{std::string()};  // entry 0 is the empty line being typed
  std::string input;
  bool open = false;
  bool visible = false;
  int height = 0;  // bottom edge, 0..256
  int scroll = 0;  // 0 keeps the newest line at the bottom
  int history_index = 0;
  int bg1_u = 0, bg1_v = 0, bg2_u = 0, bg2_v = 0;  // background texture offsets
  // Scripts being run, outermost first (lower case), so scripts cannot exec each other forever.
  std::vector<std::string> running_scripts;
  // Commands the outermost script run has executed so far, nested scripts included.
  size_t script_commands = 0;
  bool script_stopped = false;  // that run hit kConsoleMaxScriptCommands
};

// Limits that keep bad input (huge pastes, runaway scripts) in bounded memory.
inline constexpr size_t kConsoleMaxInput = 200;    // characters of the input line
inline constexpr size_t kConsoleMaxLine = 1000;    // characters of one printed line
inline constexpr size_t kConsoleMaxOutput = 1000;  // printed lines kept
inline constexpr size_t kConsoleMaxHistory = 100;  // history entries kept
inline constexpr size_t kConsoleMaxScriptBytes = 64 * 1024;
inline constexpr size_t kConsoleMaxScriptDepth = 8;
// Scripts that exec each other several times multiply: one run executes at most this many lines.
inline constexpr size_t kConsoleMaxScriptCommands = 10000;

// The console's own commands; the settings rows it shows add theirs.
inline constexpr const char* kConsoleOwnCommands[] = {"clear",  "commands", "disconnect", "exec",   "map2",   "quit",
                                                      "record", "restart",  "stoprecord", "system", "win_map"};
inline constexpr size_t kConsoleCommandCount = std::size(kConsoleOwnCommands) + ConsoleSettingCount();
// The command list, sorted (what "commands" prints and Tab completes from).
inline constexpr std::array<const char*, kConsoleCommandCount> kConsoleCommands = [] {
  std::array<const char*, kConsoleCommandCount> names{};
  size_t n = 0;
  for (const char* name : kConsoleOwnCommands) names[n++] = name;
  for (const SettingRow& row : kSettingRows)
    if (row.console != ConsoleForm::None) names[n++] = row.name;
  std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::string_view(a) < b; });
  return names;
}();
// Output lines that fit whole above the input line of a console `height` pixels tall.
int ConsoleShownLines(int height);

// Banner, defaults, then the "autoexec" script.
void InitConsole(Game& g);
void ConsolePrint(Game& g, const std::string& text);
// Red "Error: " line, a log line, and the error sound when the player caused it.
void ConsoleError(Game& g, const std::string& text, bool with_sound = false);
// The console as the error report of the floors below it.
class ConsoleReport final : public ErrorReport {
 public:
  explicit ConsoleReport(Game& g) : g_(g) {}
  void PrintLine(const std::string& text) override { ConsolePrint(g_, text); }
  void ReportError(const std::string& text) override { ConsoleError(g_, text); }

 private:
  Game& g_;
};
// Runs one command line. `shown` is true for typed and script lines, false for
// lines the game sends itself (those never save a setting, and a volume says nothing).
void ConsoleRun(Game& g, const std::string& line, bool shown = false);
// Runs "data\<name>.cfg".
void ConsoleExec(Game& g, const std::string& name);
void OpenConsole(Game& g);
void CloseConsole(Game& g);
void ConsoleStep(Game& g);
void ConsoleDraw(Game& g);
// The picture of the hidden command "tavik", when loaded.
void DrawTavikPicture(Game& g);
// Window keys while the console is open: scrolling on key down, history and
// completion on key up, the line editor on typed characters.
void ConsoleKeyDown(Game& g, int scan);
void ConsoleKeyUp(Game& g, int scan);
void ConsoleKeyPress(Game& g, char c);
// Appends clipboard text (UTF-8): the first line only, as printable Latin-1.
void ConsolePaste(Game& g, const std::string& utf8);

// The n-th space-separated word of a command line (two spaces give an empty word).
std::string ConsoleWord(const std::string& line, int n);
// A whole decimal integer in the int range; false for anything else.
bool ParseConsoleInt(const std::string& text, int& value);
