/*
 * Keeps the console's text, input line and history in g.console, and turns command lines into
 * changes to the game. Typed keys build the input, Enter hands it to ConsoleRun, and scripts feed
 * the same function line by line through ConsoleExec, which ConsoleRun can call in turn. Answers
 * go through ConsolePrint or ConsoleError, which clean the text, log it and put it at the front of
 * the output. ConsoleStep moves the panel and its scroll position, and ConsoleDraw only reads that
 * state. InitConsole replaces the whole state, then runs the startup script.
 */
#include "frontend/console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/scancodes.h"
#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "frontend/developer_hooks.h"
#include "frontend/profile_look.h"
#include "frontend/screen_requests.h"
#include "game/game.h"

namespace {

constexpr const char* kBanner = "Ferrodune v1.2.0 - stranded on Mars. Made by the Ferrodune team.";
constexpr const char* kErrorPrefix = "#$A00000FFError: ";
constexpr const char* kConvertError = "convert string to integer value";
constexpr int kErrorSound = 3;  // error.wav
constexpr int kMaxHeight = 256;
constexpr int kSlideStep = 50;
constexpr int kLineStep = 15;
// The input line is drawn 20 pixels above the edge, so 36 leaves the newest line clear of it.
// ConsoleShownLines and ConsoleDraw must share this value.
constexpr int kBottomMargin = 36;  // from the console's bottom edge to the newest line's top

// Printed text stays one bounded line: control bytes would confuse the font and the log.
std::string CleanLine(const std::string& text) {
  // Cut first, then replaced one for one, so the length limit holds. Bytes from 128 up pass, which
  // keeps pasted Latin-1 letters.
  std::string out = text.substr(0, kConsoleMaxLine);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  return out;
}

void AddOutput(ConsoleState& c, std::string line) {
  // The newest line is always index 0 and the oldest drops off the end. The scroll value is an
  // index into this list, so it is clamped to a line that exists.
  c.output.insert(c.output.begin(), std::move(line));
  if (c.output.size() > kConsoleMaxOutput) c.output.pop_back();
  c.scroll = std::min(c.scroll, std::max(0, static_cast<int>(c.output.size()) - 1));
}

// A log that stopped (a full disk) is said once, in the console only: logging
// the report would fail again.
void ReportLogFailure(Game& g) {
  std::string failure;
  if (g.log && g.log->TakeFailureReport(failure)) AddOutput(g.console, kErrorPrefix + CleanLine(failure));
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// "0, 1 or 2": the values a choice takes.
std::string ChoiceList(const SettingRow& row) {
  std::string out;
  for (int v = row.min; v <= row.max; ++v)
    out += (v == row.min ? "" : (v == row.max ? " or " : ", ")) + std::to_string(v);
  return out;
}

// A settings row as a command: no argument shows it, an argument sets it the
// row's way, applies it and, when typed or scripted, saves it to the profile.
void RunSetting(Game& g, const SettingRow& row, const std::string& arg, bool shown) {
  const std::string name = row.name;
  const bool percent = row.console == ConsoleForm::Percent;
  // Reads the setting anew at each call, so the closing message shows the value actually stored,
  // not the argument typed.
  auto shown_value = [&] { return std::to_string(SettingValue(g.settings, row)) + (percent ? "%" : ""); };
  if (arg.empty()) {
    if (row.console == ConsoleForm::Choice)
      ConsolePrint(g, name + " is " + Quoted(shown_value()) + " (" + row.help + ")");
    else if (!percent)
      ConsolePrint(g, name + " is " + Quoted(shown_value()));
    else if (shown)
      ConsolePrint(g, name + " is " + shown_value());
    return;
  }
  int n = 0;
  const bool number = ParseConsoleInt(arg, n);
  // A choice outside its range is refused before anything is stored, applied or saved.
  if (row.console == ConsoleForm::Choice && (!number || n < row.min || n > row.max)) {
    ConsoleError(g, name + " takes " + ChoiceList(row), true);
    return;
  }
  if (!number) ConsoleError(g, kConvertError, true);
  // Text that is no number leaves a percentage as it was, after the error line above.
  if (number || !percent) SetSettingValue(g.settings, row, number ? n : 0);  // a switch falls to 0
  ApplySetting(g, row);
  // A percentage the game sets itself ends here, applied but neither saved nor announced. Other
  // rows still print their line, and only typed or scripted ones are saved.
  if (percent && !shown) return;
  if (shown) SaveProfileSettings(g, row.saved & kSaveAll);
  ConsolePrint(g, name + " is set to " + Quoted(shown_value()));
}

// The name becomes a file name in the user's replay folder: letters, digits, - and _ only.
bool PlainReplayName(const std::string& name) {
  // With dots and separators refused, the name cannot point outside its folder. The cast below
  // matters because isalnum must not be given a negative char.
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// record [NAME]: the next mission started from the main menu begins a recording.
void RunRecord(Game& g, const std::string& name) {
  ReplayState& r = g.replay;
  if (r.recording) {
    ConsolePrint(g, "Already recording; \"stoprecord\" ends it");
    return;
  }
  // An empty name is allowed and is stored as it stands.
  if (!name.empty() && !PlainReplayName(name)) {
    ConsoleError(g, "record: a replay name takes letters, digits, - and _ only", true);
    return;
  }
  r.armed = true;
  r.name = name;
  ConsolePrint(g, "The next mission started from the main menu is recorded");
}

void RunStopRecord(Game& g) {
  ReplayState& r = g.replay;
  if (r.recording) {
    r.stop_requested = true;  // the tick running now is the last one recorded
  } else if (r.armed) {
    r.armed = false;
    ConsolePrint(g, "Recording cancelled");
  } else {
    ConsolePrint(g, "Not recording");
  }
}

void RunSystem(Game& g) {
  ConsolePrint(g, "System: " + g.platform.SystemReport());
  ConsolePrint(g, "Video adapter: " + g.device.backend().Describe());
  const int max = g.device.backend().MaxTextureSize();
  ConsolePrint(g, "Max texture size: " + std::to_string(max) + "x" + std::to_string(max));
}

void RunMap2(Game& g, const std::string& line) {
  GameState& s = g.state;
  // Everything after the five characters of "map2 " is the file, so names keep their spaces and
  // case. "restart" with no current map sends just "map2 ", which gives an empty name and the
  // reload error below.
  const std::string file = line.size() > 5 ? line.substr(5) : std::string();
  // A running fade ignores the request, so nothing may be marked for a switch that never comes.
  if (s.transition_active) return;
  // The options screen stands for the paused game it was opened from, or else for the menu.
  GameScreen playing = s.screen;
  if (playing == GameScreen::Options)
    playing = g.options.from_pause_menu ? g.options.return_screen : GameScreen::MainMenu;
  // The switch restarts only a game it leaves: go back to it at once, bindings
  // written as the options' Escape writes them, since the restart reads them anew.
  auto leave_options = [&] {
    // Called only once the request has passed its checks, so a refused map name leaves the player
    // on the options screen.
    if (s.screen != GameScreen::Options) return;
    if (!WriteKeyBindings(g.Path(kKeyBindingsPath), g.keys))
      ConsoleError(g, std::string("Could not write ") + kKeyBindingsPath);
    s.screen = playing;
  };
  switch (playing) {
    case GameScreen::MainMenu:
    case GameScreen::VersusSetup: ConsoleError(g, "Could't load map in main menu.", true); return;
    case GameScreen::Credits:
    case GameScreen::Editor:
    case GameScreen::FinalScene: return;
    case GameScreen::Minigame1:
    case GameScreen::Minigame2:
      // A minigame restarts itself whatever name was given, so the argument is not looked at.
      CloseConsole(g);
      leave_options();
      g.esc_menu.open = false;
      g.options.from_pause_menu = false;
      RequestTransition(
          g, playing == GameScreen::Minigame1 ? TransitionTarget::ToMinigame1 : TransitionTarget::ToMinigame2);
      return;
    case GameScreen::Mission:
    case GameScreen::Options: break;
  }
  if (file.empty()) {
    ConsoleError(g, "No map to reload.", true);
    return;
  }
  // Typed and scripted names stay inside the game folder like every other data name.
  if (!IsSafeDataName(file) || !FileExists(g.Path(file))) {
    ConsoleError(g, "Map " + file + " not found.", true);
    return;
  }
  try {
    // The map being played restarts with the values it was entered with; any
    // other map starts afresh, or the pilot would keep this map's position.
    const bool same = LowerAscii(file) == LowerAscii(g.mission_load.current_map);
    s.map_file = file;
    // The comparison ignores case, so the current map typed in capitals still counts as a restart.
    // Exactly one of these two flags ends up set.
    s.restart_same_map = same;
    s.start_as_from_menu = !same;
    leave_options();
    // A restarted map starts unpaused, however the restart was asked for.
    g.esc_menu.open = false;
    g.options.from_pause_menu = false;
    RequestTransition(g, TransitionTarget::ToMission);
  } catch (const std::exception&) {
    ConsoleError(g, "Load map " + file, true);
  }
  ConsolePrint(g, "Map - " + file + " loaded complete.");
}

void LoadTavikPicture(Game& g) {
  SpriteImage& img = g.images.font;
  // Once the picture is loaded, repeating the command does no more work.
  if (img.loaded) return;
  try {
    std::string bytes;
    if (ReadRegularFile(g.Path("data\\system\\font.jpg"), kMaxImageFileBytes, bytes) != FileReadStatus::Ok)
      throw FormatError("cannot read system\\font.jpg");
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    // The file is stored scrambled, so the bytes must be restored before the JPEG decoder sees
    // them.
    UnscrambleBytes(data, scramble_keys::kOther);
    TBitmapExAJPG pic;
    // The hint has its dot at position 0 and no separator, so it reads as "jpg" and selects the
    // JPEG decoder.
    pic.LoadFromMemory(data.data(), data.size(), ".jpg");
    if (g.device.UploadSprite(img, pic.width, pic.height, pic.pixels.data(), 163, 234, 256, 256, 7) != 0)
      throw FormatError(g.device.ErrorText());
  } catch (const std::exception& e) {
    ConsolePrint(g, std::string("Error loading graphics: ") + e.what());
  }
}

// The hidden commands: never listed, never completed.
bool RunHidden(Game& g, const std::string& cmd) {
  // The command arrives in lower case. False means that nothing matched, and ConsoleRun then
  // prints its unknown command line. The switches are set directly, without a save to the profile.
  Settings& c = g.settings;
  if (cmd == "rain") {
    c.rain_on = true;
    ConsolePrint(g, "Enjoy...");
  } else if (cmd == "brimel") {
    c.rain_on = true;
    c.blood_rain = true;
    ConsolePrint(g, "#$FF0000FFBLOOD WEATHER, sissy...");
  } else if (cmd == "tavik") {
    LoadTavikPicture(g);
    ConsolePrint(g, "Tavik drew this one on a dusty evening.");
  } else if (cmd == "lendmeyourquietbrassrattles") {
    ConsolePrint(g, "Mmm... May be later? Try again.");
  } else if (cmd == "weslotudran") {
    c.droppings_on = true;
    ConsolePrint(g, "#$FF0000FFRealy?");
  } else {
    return false;
  }
  return true;
}

void ScrollOlder(ConsoleState& c, int lines = 1) {
  // The outer max has the last word, because an empty output makes the upper limit -1. With 10
  // lines, scroll 5 and a page of 15, the result is min(20, 9) = 9.
  c.scroll = std::max(0, std::min(c.scroll + lines, static_cast<int>(c.output.size()) - 1));
}
void ScrollNewer(ConsoleState& c, int lines = 1) { c.scroll = std::max(0, c.scroll - lines); }

void AppendInput(ConsoleState& c, char ch) {
  // Characters beyond the limit are dropped without a message.
  if (c.input.size() < kConsoleMaxInput) c.input += ch;
}

void SubmitInput(Game& g) {
  ConsoleState& c = g.console;
  if (c.input.empty()) return;
  const std::string line = c.input;
  // Echoed before it runs, so the command stands above its answers.
  ConsolePrint(g, line);
  // Entry 0 is the empty line that Down returns to, so new commands go in at 1. The list therefore
  // always has an entry to insert behind, and the oldest commands fall off the end.
  c.history.insert(c.history.begin() + 1, line);
  if (c.history.size() > kConsoleMaxHistory) c.history.pop_back();
  ConsoleRun(g, line, true);
  c.history_index = 0;
  c.scroll = 0;
  c.input.clear();
}

void Complete(Game& g) {
  ConsoleState& c = g.console;
  // The whole input must be the start of a name, so nothing matches once an argument has been
  // typed. Empty input matches every command and lists them all.
  const std::string typed = LowerAscii(c.input);
  std::vector<const char*> matches;
  for (const char* name : kConsoleCommands)
    if (std::string_view(name).starts_with(typed)) matches.push_back(name);
  // A single match replaces the input and adds a space, ready for an argument. With several, the
  // input stays and the names are listed: "re" finds at least "record" and "restart".
  if (matches.size() == 1) {
    c.input = std::string(matches[0]) + " ";
  } else if (matches.size() > 1) {
    ConsolePrint(g, " ");
    for (const char* name : matches) ConsolePrint(g, std::string("> ") + name);
  }
}

// One layer of the animated background: the picture repeats across the window.
void DrawBackgroundLayer(EngineDevice& d, const SpriteImage& img, int right, int bottom, int u, int v,
                         int patterns_wide, Colour colour) {
  const float r = static_cast<float>(right), b = static_cast<float>(bottom);
  const float xs[4] = {0, r, r, 0}, ys[4] = {0, 0, b, b};
  const Colour cs[4] = {colour, colour, colour, colour};
  TextureSelection sel;
  sel.src_x = u;
  sel.src_y = v;
  // The source width is a count of patterns, 128 pixels each if the image gives no width: 7 of
  // them span 896 texture pixels. The height stays 256 however far the panel is down, so the
  // picture is squeezed while it slides.
  sel.width = patterns_wide * (img.pattern_width > 0 ? img.pattern_width : 128);
  sel.height = 256;
  d.DrawTexturedQuad(img, xs, ys, cs, sel, 5);
}

}  // namespace

std::string ConsoleWord(const std::string& line, int n) {
  // Each single space ends a word: in "map2  x" word 1 is empty and word 2 is "x". A word past the
  // end is empty too, so callers cannot tell the two apart.
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    const size_t space = line.find(' ', start);
    if (space == std::string::npos) return {};
    start = space + 1;
  }
  const size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ParseConsoleInt(const std::string& text, int& value) {
  // The characters are checked by hand because strtoll alone would skip leading blanks and stop
  // quietly at trailing text: "12a" and a lone "-" are refused. On failure the caller's value is
  // not touched.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise fail a
  // good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// At the full height of 256 this gives (256 - 36) / 15 + 1 = 15 lines; below 36 not even one fits.
int ConsoleShownLines(int height) { return height < kBottomMargin ? 0 : (height - kBottomMargin) / kLineStep + 1; }

void InitConsole(Game& g) {
  // Switches start at their defaults before "autoexec", so the script's own settings stick.
  g.console = ConsoleState{};
  ResetSessionSettings(g.settings);
  ConsolePrint(g, kBanner);
  ConsoleExec(g, "autoexec");
}

void ConsolePrint(Game& g, const std::string& text) {
  std::string line = CleanLine(text);
  // Logged before the move into the output, which leaves the string empty.
  if (g.log) g.log->LogLine(line);
  AddOutput(g.console, std::move(line));
  ReportLogFailure(g);
}

void ConsoleError(Game& g, const std::string& text, bool with_sound) {
  const std::string line = CleanLine(text);
  // The log gets the plain text; the prefix with its colour code is for the console only.
  if (g.log) g.log->LogError(line);
  AddOutput(g.console, kErrorPrefix + line);
  ReportLogFailure(g);
  if (with_sound) PlaySound(g, kErrorSound);
}

void ConsoleRun(Game& g, const std::string& line, bool shown) {
  ConsoleState& c = g.console;
  // The command and its first argument are compared in lower case, while map2 and record go back
  // to the original line to keep the case of a name. A line that starts with a space has an empty
  // first word and is ignored.
  const std::string cmd = LowerAscii(ConsoleWord(line, 0));
  const std::string arg = LowerAscii(ConsoleWord(line, 1));
  if (cmd.empty()) return;

  if (cmd == "quit") {
    g.platform.RequestQuit();
  } else if (cmd == "clear") {
    // Only the printed lines go; the command history stays.
    c.scroll = 0;
    c.output.clear();
    ConsolePrint(g, kBanner);
  } else if (cmd == "system") {
    RunSystem(g);
  } else if (cmd == "commands") {
    for (const char* name : kConsoleCommands) ConsolePrint(g, std::string("> ") + name);
  } else if (cmd == "exec") {
    if (!arg.empty()) ConsoleExec(g, arg);
  } else if (const SettingRow* row = ConsoleSettingRow(cmd)) {
    RunSetting(g, *row, arg, shown);
  } else if (cmd == "disconnect") {
    // Ignored in the main menu and in the final scene.
    if (g.state.screen != GameScreen::MainMenu && g.state.screen != GameScreen::FinalScene) {
      g.esc_menu.open = false;
      g.options.from_pause_menu = false;
      RequestTransition(g, TransitionTarget::ToMainMenu);
    }
  } else if (cmd == "restart") {
    // The map being played, not the one a menu may have set for the next start.
    ConsoleRun(g, "map2 " + g.mission_load.current_map, true);
  } else if (cmd == "map2") {
    RunMap2(g, line);
  } else if (cmd == "record") {
    RunRecord(g, ConsoleWord(line, 1));
  } else if (cmd == "stoprecord") {
    RunStopRecord(g);
  } else if (cmd == "win_map") {
    // A developer's shortcut through a map: the whole-campaign run takes it on every map.
    if (const std::string why = WinCurrentMap(g); why.empty())
      ConsolePrint(g, "Map won.");
    else
      ConsoleError(g, "win_map: " + why, true);
  } else {
    // Hidden commands are tried last, so a listed command or setting of the same name would win.
    if (!RunHidden(g, cmd)) ConsolePrint(g, "Unknown command \"" + cmd + "\"; \"commands\" lists them.");
  }
}

void ConsoleExec(Game& g, const std::string& name) {
  ConsoleState& c = g.console;
  const std::string lower = LowerAscii(name);
  const std::string file = name + ".cfg";
  const std::string real = g.Path("data\\" + file);
  // The name is checked before the file is opened, since it may come from a typed line or another
  // script.
  if (!IsSafeDataName(file) || !FileExists(real)) {
    ConsoleError(g, file + " not found in Ferrodune directory", true);
    return;
  }
  // Catches loops of any length: if a runs b and b runs a, the second a is still on the list and
  // is refused. A script that has finished may run again.
  if (std::find(c.running_scripts.begin(), c.running_scripts.end(), lower) != c.running_scripts.end()) {
    ConsoleError(g, "exec " + file + ": the scripts exec each other, stopped here", true);
    return;
  }
  if (c.running_scripts.size() >= kConsoleMaxScriptDepth) {
    ConsoleError(g, "exec " + file + ": scripts nested deeper than " + std::to_string(kConsoleMaxScriptDepth), true);
    return;
  }
  std::string text;
  const FileReadStatus read = ReadRegularFile(real, kConsoleMaxScriptBytes, text);
  if (read == FileReadStatus::TooLarge) {
    ConsoleError(g, file + " is too large for a script", true);
    return;
  }
  if (read != FileReadStatus::Ok) {
    ConsoleError(g, file + " could not be read", true);
    return;
  }
  // A UTF-8 byte order mark would stick to the first word and make that command unknown.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);

  const std::string self1 = "exec " + lower, self2 = "exec " + lower + ".cfg";
  // Only the outermost script resets the count. Nested scripts share it, so splitting work over
  // several files does not raise the limit.
  if (c.running_scripts.empty()) {
    c.script_commands = 0;
    c.script_stopped = false;
  }
  c.running_scripts.push_back(lower);
  try {
    size_t pos = 0;
    while (pos < text.size() && !c.script_stopped) {
      size_t end = text.find('\n', pos);
      // The last line may lack its newline. Then pos ends up beyond the text and the loop stops.
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::string low = LowerAscii(line);
      if (low == self1 || low == self2) continue;  // a script never runs itself
      if (low.starts_with("//")) continue;         // comments say nothing
      // Tested before the line runs. Blank lines count towards the limit, but the comments and
      // self calls skipped above do not.
      if (c.script_commands >= kConsoleMaxScriptCommands) {
        ConsoleError(g,
                     "exec " + c.running_scripts.front() + ".cfg: stopped after " +
                         std::to_string(kConsoleMaxScriptCommands) + " commands",
                     true);
        // Every enclosing script tests this flag in its loop, so the whole chain stops and not
        // just this file.
        c.script_stopped = true;
        break;
      }
      ++c.script_commands;
      ConsoleRun(g, line, true);
    }
  } catch (...) {
    // Without this, a script that threw would stay listed as running and be refused from then on.
    c.running_scripts.pop_back();
    throw;
  }
  c.running_scripts.pop_back();
  // Printed after the script's own output, and left out when the command limit stopped the run.
  if (!c.script_stopped) ConsolePrint(g, "execing " + file);
}

void OpenConsole(Game& g) { g.console.open = true; }
void CloseConsole(Game& g) { g.console.open = false; }

void ConsoleStep(Game& g) {
  ConsoleState& c = g.console;
  GameState& s = g.state;
  if (g.input.WasKeyPressed(scan::kGrave)) {
    c.open = !c.open;
    ClearMouseButtons(g);
    // Both opening and closing discard a half-typed line.
    c.input.clear();
  }
  if (c.open) {
    if (s.wheel_up) ScrollOlder(c);
    if (s.wheel_down) ScrollNewer(c);
    if (s.middle_down) c.scroll = 0;
    // The wheel is used up only while the console is open; otherwise the flags are left as they
    // are.
    s.wheel_up = s.wheel_down = false;
  }
  // Closing only turns the direction round, so the panel stays visible until it is fully up.
  // Opening passes 50, 100, 150, 200, 250 and 256, which is six steps, and closing takes six as
  // well.
  c.height = std::clamp(c.height + (c.open ? kSlideStep : -kSlideStep), 0, kMaxHeight);
  c.visible = c.height > 0;
  // The layers move by different amounts, so they drift against each other, and the remainder
  // keeps each offset within 0 to 255.
  if (c.open && s.tick_parity) {
    c.bg1_u = (c.bg1_u + 3) % 256;
    c.bg1_v = (c.bg1_v + 2) % 256;
    c.bg2_u = (c.bg2_u + 1) % 256;
    c.bg2_v = (c.bg2_v + 3) % 256;
  }
}

void ConsoleDraw(Game& g) {
  const ConsoleState& c = g.console;
  EngineDevice& d = g.device;
  // The text lines and the background hang from this bottom edge, so they slide with the panel.
  const int h = c.height;
  if (h > 0 && g.images.console_bg.loaded) {
    DrawBackgroundLayer(d, g.images.console_bg, 832, h, c.bg1_u, c.bg1_v, 7, 0xe0ffffff);
    DrawBackgroundLayer(d, g.images.console_bg, 800, h, c.bg2_u, c.bg2_v, 4, 0x80ffffff);
  }

  constexpr Colour kText = 0xa050e050;
  d.TextOut(0, "]", 2, static_cast<float>(h - 20), kText, 5);
  d.TextOut(0, c.input + "_", 8, static_cast<float>(h - 20), kText, 5);
  const int s = c.scroll;
  // The scroll value is the index of the lowest line shown. At height 256 that line is at 220, the
  // next older one at 205, and the fifteenth at 10.
  for (int i = s; i < s + ConsoleShownLines(h) && i < static_cast<int>(c.output.size()); ++i)
    d.TextOut(0, c.output[static_cast<size_t>(i)], 2, static_cast<float>(h - (i - s) * kLineStep - kBottomMargin),
              kText, 5);
  d.DrawLine(0, static_cast<float>(h), 800, static_cast<float>(h), 0x60ffffff, 0x60ffffff, 5);
  // The marker with the scroll position shows that newer lines lie below the view.
  if (s > 0) d.TextOut(0, "^ ^ ^ ^ ^ " + std::to_string(s), 680, static_cast<float>(h - 24), kText, 5);
  d.TextOut(0, "v1.2.0", 755, 2, 0xa00000ff, 5);
}

void DrawTavikPicture(Game& g) {
  if (g.images.font.loaded) g.device.DrawSprite(g.images.font, 319, 183, 0, 8);
}

void ConsoleKeyDown(Game& g, int scan) {
  ConsoleState& c = g.console;
  if (!c.open) return;
  // A page is always that of the fully open console, 15 lines, even while the panel is still
  // sliding.
  const int page = ConsoleShownLines(kMaxHeight);
  if (scan == scan::kPageUp) ScrollOlder(c, page);
  if (scan == scan::kPageDown) ScrollNewer(c, page);
  if (scan == scan::kEnd) c.scroll = 0;
}

void ConsoleKeyUp(Game& g, int scan) {
  ConsoleState& c = g.console;
  if (!c.open) return;
  // Never below 0, because entry 0 of the history stays in place. Up goes towards older lines and
  // stops at the last; Down ends at the empty line. Either key overwrites what was being typed.
  const int last = static_cast<int>(c.history.size()) - 1;
  if (scan == scan::kUp) {
    c.history_index = std::min(c.history_index + 1, last);
    c.input = c.history[static_cast<size_t>(c.history_index)];
  } else if (scan == scan::kDown) {
    c.history_index = std::max(c.history_index - 1, 0);
    c.input = c.history[static_cast<size_t>(c.history_index)];
  } else if (scan == scan::kTab) {
    Complete(g);
  }
}

void ConsoleKeyPress(Game& g, char ch) {
  ConsoleState& c = g.console;
  if (!c.open) return;
  // Plain char may be signed, so the range test needs the unsigned value. The grave accent is kept
  // out because its key opens and closes the console.
  const unsigned char u = static_cast<unsigned char>(ch);
  if (ch == '\r') {
    SubmitInput(g);
  } else if (ch == '\b') {
    if (!c.input.empty()) c.input.pop_back();
  } else if (u >= 32 && u <= 122 && ch != '`') {
    AppendInput(c, ch);
  }
}

void ConsolePaste(Game& g, const std::string& utf8) {
  ConsoleState& c = g.console;
  if (!c.open) return;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n && c.input.size() < kConsoleMaxInput;) {
    unsigned cp = p[i];
    size_t len = 1;
    if (cp >= 0xC0 && cp < 0xE0 && i + 1 < n && (p[i + 1] & 0xC0) == 0x80) {
      // Five bits of the lead byte join six of the next: C3 A9 gives 3 * 64 + 41 = 233, which is
      // the Latin-1 code of that letter.
      cp = ((cp & 0x1F) << 6) | (p[i + 1] & 0x3F);
      len = 2;
    } else if (cp >= 0x80) {
      // Longer sequences are outside Latin-1, stray bytes are not text: skip the lead and its tail.
      while (i + len < n && (p[i + len] & 0xC0) == 0x80) ++len;
      // Zero fails the printable test below, so the whole sequence vanishes instead of leaving
      // stray bytes.
      cp = 0;
    }
    i += len;
    if (cp == '\r' || cp == '\n') break;  // one line only
    if (cp == '\t') cp = ' ';
    // One byte is added per character, so the loop's size test keeps the input within its limit.
    // Codes 127 to 159 are control characters and are dropped.
    if ((cp >= 32 && cp < 127) || (cp >= 160 && cp <= 255)) c.input += static_cast<char>(cp);
  }
}
