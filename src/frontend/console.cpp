#include "frontend/console.h"

#include <algorithm>
#include <sstream>

#include "engine/scancodes.h"
#include "shell/core.h"
#include "shell/game.h"

// A first console: printing, errors, the log, the switches and the commands the
// shell itself runs. The full command set and line editor build on this.

void InitConsole(Game& g) {
  g.console = ConsoleState{};
  ConsolePrint(g, "Ferrodune v1.2.0 - stranded on Mars. Console ready.");
  ConsoleExec(g, "autoexec");
}

void ConsolePrint(Game& g, const std::string& text) {
  g.console.output.insert(g.console.output.begin(), text);
  if (g.console.output.size() > 2000) g.console.output.pop_back();
  if (g.log) g.log->LogLine(text);
}

void ConsoleError(Game& g, const std::string& text, bool with_sound) {
  g.console.output.insert(g.console.output.begin(), "#$A00000FFError: " + text);
  if (g.log) g.log->LogError(text);
  if (with_sound) PlaySound(g, 0);
}

namespace {

int* FindSwitch(ConsoleState& c, const std::string& name) {
  if (name == "gfx_rain") return &c.gfx_rain;
  if (name == "gfx_fog") return &c.gfx_fog;
  if (name == "gfx_worms") return &c.gfx_worms;
  if (name == "gfx_chunks") return &c.gfx_chunks;
  if (name == "gfx_shadows") return &c.gfx_shadows;
  if (name == "gfx_fx_effects") return &c.gfx_fx_effects;
  if (name == "gfx_smooth_animation") return &c.gfx_smooth_animation;
  return nullptr;
}

}  // namespace

void ConsoleRun(Game& g, const std::string& line, bool shown) {
  std::istringstream in(line);
  std::string cmd, arg;
  in >> cmd;
  std::getline(in >> std::ws, arg);
  if (cmd.empty()) return;
  if (shown) {
    ConsolePrint(g, "> " + line);
    g.console.history.insert(g.console.history.begin() + 1, line);
  }
  if (cmd == "quit") {
    g.platform.RequestQuit();
    return;
  }
  if (int* sw = FindSwitch(g.console, cmd)) {
    if (arg.empty()) {
      ConsolePrint(g, cmd + " = " + std::to_string(*sw));
      return;
    }
    try {
      *sw = std::stoi(arg) != 0 ? 1 : 0;
    } catch (const std::exception&) {
      ConsoleError(g, "'" + arg + "' is not a valid integer value", shown);
    }
    return;
  }
  if (cmd == "sound_volume" || cmd == "music_volume") {
    try {
      const int v = std::clamp(std::stoi(arg), 0, 100);
      (cmd == "sound_volume" ? g.console.sound_volume : g.console.music_volume) = v * 2;
    } catch (const std::exception&) {
      ConsoleError(g, "'" + arg + "' is not a valid integer value", shown);
    }
    return;
  }
  if (shown) ConsoleError(g, "Unknown command: " + cmd, true);
}

void ConsoleExec(Game& g, const std::string& name) {
  if (!IsSafeDataName(name)) return;
  std::string text;
  if (!ReadWholeFile(g.Path("data\\" + name + ".cfg"), text)) return;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ConsoleRun(g, line, false);
  }
}

void OpenConsole(Game& g) { g.console.open = true; }
void CloseConsole(Game& g) { g.console.open = false; }

void ConsoleStep(Game& g) {
  ConsoleState& c = g.console;
  if (g.input.WasKeyPressed(scan::kGrave)) c.open = !c.open;
  c.height = c.open ? std::min(256, c.height + 16) : std::max(0, c.height - 16);
  c.visible = c.height > 0;
}

void ConsoleDraw(Game& g) {
  ConsoleState& c = g.console;
  EngineDevice& d = g.device;
  d.FillRectGradient({0, 0, kScreenWidth, c.height}, 0xe0201008, 0xe0201008, 0xf0100804, 0xf0100804, 4);
  if (g.images.console_bg.loaded)
    for (int x = 0; x < kScreenWidth; x += 128)
      for (int y = 0; y < c.height; y += 128) d.DrawSpriteColored(g.images.console_bg, x, y - 128 + c.height % 128, 0, 0x60ffffff, 5);
  int y = c.height - 34;
  for (size_t i = static_cast<size_t>(c.scroll); i < c.output.size() && y > -15; ++i, y -= 15)
    d.TextOut(0, c.output[i], 6, static_cast<float>(y), 0xffc0d0d0, 4);
  d.TextOut(0, "> " + c.input + ((g.state.cycle60 / 30) ? "_" : ""), 6, static_cast<float>(c.height - 18), 0xff60ff60, 4);
}

void DrawTavikPicture(Game&) {}
void ConsoleKeyDown(Game&, int) {}
void ConsoleKeyUp(Game&, int) {}
void ConsoleKeyPress(Game&, char) {}
void ConsolePaste(Game&, const std::string&) {}
