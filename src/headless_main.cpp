// ferrodune-headless: runs the real game code (same start-up, ticks and frames)
// without a display, driven by scripted input. See README for the options.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/openal_output.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "engine/scancodes.h"
#include "engine/screen_size.h"
#include "game/frame_loop.h"
#include "game/game.h"
#include "game/game_window.h"
#include "game/state_checksum.h"
#include "monsters/blast_hits.h"
#include "shell/paths.h"

namespace {

const auto kProcessStart = std::chrono::steady_clock::now();

struct Options {
  std::string data;
  std::string profile = "player";
  uint64_t seed = 1;
  int64_t ticks = 400;
  std::string map;
  std::string input;
  std::string interlude;
  std::string screenshot;
  int shot_every = 0;
  std::string shot_dir;
  std::string record_audio;
  std::string score_server;  // replays leave it empty: they never touch the network
};

struct ScriptEvent {
  enum Kind { KeyDown, KeyUp, Char, Move, ButtonDown, ButtonUp, PadButtonDown, PadButtonUp, PadStick } kind;
  int a = 0, b = 0, d = 0;
  char c = 0;
};

using Script = std::multimap<int64_t, ScriptEvent>;

// OpenAL Soft's "wave" backend writes what would be played to a file, with no
// sound card; its configuration is read when the device first opens.
bool RecordAudioTo(const std::string& wav) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::absolute(wav, ec);
  if (ec || file.string().find_first_of("\n\r") != std::string::npos) {
    std::fprintf(stderr, "--record-audio %s: not a usable path\n", wav.c_str());
    return false;
  }
  const std::filesystem::path conf = file.string() + ".alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = "
                      << file.string() << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  return true;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: ferrodune-headless [--data DIR] [--profile NAME] [--seed N] [--ticks N] [--map PATH]\n"
      "                          [--interlude minigame1|minigame2|final] [--input FILE] [--screenshot FILE.png]\n"
      "                          [--screenshot-every N DIR] [--record-audio FILE.wav] [--score-server URL]\n");
  return 2;
}

int Button(const std::string& s) { return s == "left" ? 0 : s == "right" ? 1 : s == "middle" ? 2 : -1; }

bool LoadScript(const std::string& path, Script& out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read input script %s\n", path.c_str());
    return false;
  }
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    if (const size_t hash = line.find('#'); hash != std::string::npos && line.rfind("text", 0) == std::string::npos)
      line = line.substr(0, hash);
    std::istringstream ls(line);
    int64_t tick = 0;
    std::string verb;
    if (!(ls >> tick >> verb)) continue;
    auto bad = [&] {
      std::fprintf(stderr, "%s:%d: cannot read this line\n", path.c_str(), line_no);
      return false;
    };
    if (verb == "down" || verb == "up" || verb == "press") {
      int sc = 0;
      if (!(ls >> sc) || sc <= 0 || sc > 255) return bad();
      if (verb == "up") {
        out.insert({tick, {ScriptEvent::KeyUp, sc}});
      } else {
        out.insert({tick, {ScriptEvent::KeyDown, sc}});
        if (verb == "press") out.insert({tick + 1, {ScriptEvent::KeyUp, sc}});
      }
    } else if (verb == "text") {
      std::string rest;
      std::getline(ls, rest);
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      for (size_t i = 0; i < rest.size(); ++i) {
        ScriptEvent e{ScriptEvent::Char};
        e.c = rest[i];
        out.insert({tick + static_cast<int64_t>(i), e});
      }
    } else if (verb == "move" || verb == "click") {
      int x = 0, y = 0;
      if (!(ls >> x >> y)) return bad();
      out.insert({tick, {ScriptEvent::Move, x, y}});
      if (verb == "click") {
        out.insert({tick, {ScriptEvent::ButtonDown, 0}});
        out.insert({tick + 1, {ScriptEvent::ButtonUp, 0}});
      }
    } else if (verb == "pad") {
      // <tick> pad <player> <button> down|up|press: player's pad (plugged in by its first event).
      int player = 0;
      std::string name, dir;
      if (!(ls >> player >> name >> dir) || player < 1 || player > kMaxPads) return bad();
      const int button = PadButtonFromName(name);
      if (button < 0 || (dir != "down" && dir != "up" && dir != "press")) return bad();
      out.insert({tick, {dir == "up" ? ScriptEvent::PadButtonUp : ScriptEvent::PadButtonDown, player, button}});
      if (dir == "press") out.insert({tick + 1, {ScriptEvent::PadButtonUp, player, button}});
    } else if (verb == "stick") {
      // <tick> stick <player> <x> <y>: the left stick, -32768..32767 each way.
      int player = 0, x = 0, y = 0;
      if (!(ls >> player >> x >> y) || player < 1 || player > kMaxPads || x < -32768 || x > 32767 || y < -32768 ||
          y > 32767)
        return bad();
      out.insert({tick, {ScriptEvent::PadStick, player, x, y}});
    } else if (verb == "button") {
      std::string which, dir;
      if (!(ls >> which >> dir) || Button(which) < 0 || (dir != "down" && dir != "up")) return bad();
      out.insert({tick, {dir == "down" ? ScriptEvent::ButtonDown : ScriptEvent::ButtonUp, Button(which)}});
    } else {
      return bad();
    }
  }
  return true;
}

void Deliver(Game& g, const ScriptEvent& e) {
  const bool pad_event =
      e.kind == ScriptEvent::PadButtonDown || e.kind == ScriptEvent::PadButtonUp || e.kind == ScriptEvent::PadStick;
  // A scripted pad's id is its player's number; it plugs in with its first event.
  if (pad_event && !g.input.PadConnected(e.a)) PadAdded(g, e.a, "Scripted pad");
  GameWindowEvents events(g);
  switch (e.kind) {
    case ScriptEvent::KeyDown:
      FormKeyDown(g, e.a, false, false);
      // The window also types the control characters of these keys.
      if (e.a == scan::kEnter) FormKeyPress(g, '\r');
      if (e.a == scan::kBackspace) FormKeyPress(g, '\b');
      if (e.a == scan::kTab) FormKeyPress(g, '\t');
      if (e.a == scan::kEscape) FormKeyPress(g, '\x1b');
      break;
    case ScriptEvent::KeyUp: FormKeyUp(g, e.a); break;
    case ScriptEvent::Char: FormKeyPress(g, e.c); break;
    case ScriptEvent::Move: FormMouseMove(g, e.a, e.b); break;
    case ScriptEvent::ButtonDown: FormMouseDown(g, e.a); break;
    case ScriptEvent::ButtonUp: FormMouseUp(g, e.a); break;
    case ScriptEvent::PadButtonDown: events.OnPadButton(e.a, e.b, true); break;
    case ScriptEvent::PadButtonUp: events.OnPadButton(e.a, e.b, false); break;
    case ScriptEvent::PadStick:
      events.OnPadAxis(e.a, 0, e.b);
      events.OnPadAxis(e.a, 1, e.d);
      break;
  }
}

// The --map argument as a game path ("data\maps\..."). A name with a backslash is
// taken in the game's form; anything else is a real path (absolute or from the
// current folder) to a file that must lie inside the data folder.
bool MapArgument(const PathRoots& roots, const std::string& arg, std::string& game_path, std::string& why) {
  if (arg.find('\\') != std::string::npos) {
    if (!IsSafeDataName(arg) || LowerAscii(arg.substr(0, 5)) != "data\\") {
      why = "a game path must start with data\\ and stay inside the data folder";
      return false;
    }
    game_path = arg;
  } else {
    char real[PATH_MAX], data[PATH_MAX];
    if (!realpath(arg.c_str(), real)) {
      why = std::strerror(errno);
      return false;
    }
    if (!realpath(roots.data_dir.c_str(), data)) {
      why = "the data folder " + roots.data_dir + ": " + std::strerror(errno);
      return false;
    }
    const std::string inside = real, root = std::string(data) + "/";
    if (inside.rfind(root, 0) != 0) {
      why = "not inside the data folder " + std::string(data);
      return false;
    }
    game_path = "data" + inside.substr(root.size() - 1);
    std::replace(game_path.begin(), game_path.end(), '/', '\\');
  }
  const std::string file = ResolvePath(roots, game_path);
  if (!FileExists(file)) {
    why = "no such map file";
    return false;
  }
  if (!std::ifstream(file, std::ios::binary)) {
    why = "cannot read it";
    return false;
  }
  return true;
}

bool Shot(RasterBackend& raster, const std::string& path) {
  if (!raster.SaveScreenshot(path)) {
    std::fprintf(stderr, "could not write screenshot %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--data" && next(v))
      o.data = v;
    else if (a == "--profile" && next(v))
      o.profile = v;
    else if (a == "--seed" && next(v))
      o.seed = std::strtoull(v.c_str(), nullptr, 10);
    else if (a == "--ticks" && next(v))
      o.ticks = std::max<int64_t>(0, std::strtoll(v.c_str(), nullptr, 10));
    else if (a == "--map" && next(v))
      o.map = v;
    else if (a == "--interlude" && next(v) && (v == "minigame1" || v == "minigame2" || v == "final"))
      o.interlude = v;
    else if (a == "--input" && next(v))
      o.input = v;
    else if (a == "--screenshot" && next(v))
      o.screenshot = v;
    else if (a == "--screenshot-every" && next(v) && next(o.shot_dir))
      o.shot_every = std::atoi(v.c_str());
    else if (a == "--record-audio" && next(v))
      o.record_audio = v;
    else if (a == "--score-server" && next(v))
      o.score_server = v;
    else
      return Usage();
  }
  Script script;
  if (!o.input.empty() && !LoadScript(o.input, script)) return 2;

  // Frames are drawn only when a picture is asked for.
  std::unique_ptr<RasterBackend> raster;
  if (!o.screenshot.empty() || o.shot_every > 0) raster = MakeRasterBackend();
  RasterBackend* shots = raster.get();
  EngineDevice device(raster != nullptr ? std::unique_ptr<RenderBackend>(std::move(raster)) : MakeNullBackend());
  NullPlatform platform;
  Game g(device, platform);
  if (o.data.empty()) {
    // The same folders the game would use: an installed copy writes to the user's.
    if (std::string problem; !ChooseRoots(ProgramDir(), g.roots, g.log_path, problem)) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  } else {
    g.roots.program_dir = ProgramDir();
    g.roots.data_dir = o.data;
  }
  g.profile_override = o.profile;
  g.rng.Seed(o.seed);
  g.fx_rng.Seed(o.seed ^ 0x9e3779b97f4a7c15ULL);
  if (!o.record_audio.empty()) {
    if (!RecordAudioTo(o.record_audio)) return 2;
    g.sound.open_output = OpenOpenAlOutput;
  }
  std::string map_path;
  if (!o.map.empty()) {
    std::string why;
    if (!MapArgument(g.roots, o.map, map_path, why)) {
      std::fprintf(stderr, "--map %s: %s\n", o.map.c_str(), why.c_str());
      return 2;
    }
  }

  if (!FormCreate(g)) {
    FormDestroy(g);
    std::fprintf(stderr, "the game failed to start\n");
    return 1;
  }
  if (!o.score_server.empty()) {
    // Waits for each request on the game thread, so a run still ends where its script says.
    g.online.http = MakeCurlHttpClient();
    g.online.run_inline = true;
    g.settings.online.base_url = o.score_server;
  }
  // The first main-menu frame, as the window would show it.
  AsphyreTimer1Render(g);
  const double startup_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kProcessStart).count();
  if (!map_path.empty()) {
    g.state.map_file = map_path;
    RequestTransition(g, TransitionTarget::ToMission);
  } else if (!o.interlude.empty()) {
    // The screen switch the story takes into it.
    RequestTransition(g, o.interlude == "minigame1"   ? TransitionTarget::ToMinigame1
                         : o.interlude == "minigame2" ? TransitionTarget::ToMinigame2
                                                      : TransitionTarget::ToFinalScene);
  }
  bool reached_mission = false;

  double total_us = 0, max_us = 0;
  int64_t ticks = 0;
  const auto run_start = std::chrono::steady_clock::now();
  for (int64_t t = 0; t < o.ticks && !platform.QuitRequested(); ++t) {
    // A recording mixes in real time: keep the ticks at 80 a second with it.
    if (!o.record_audio.empty()) std::this_thread::sleep_until(run_start + std::chrono::microseconds(t * 12500));
    for (auto [it, end] = script.equal_range(t); it != end; ++it) Deliver(g, it->second);
    platform.now_ms += 12;  // 80 ticks per second, near enough for the clock the game reads
    const auto t0 = std::chrono::steady_clock::now();
    try {
      AsphyreTimer1Process(g);
    } catch (const std::exception& e) {
      HandleException(g, e.what());
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    total_us += us;
    max_us = std::max(max_us, us);
    ++ticks;
    reached_mission = reached_mission || g.state.screen == GameScreen::Mission;
    try {
      AsphyreTimer1Render(g);
    } catch (const std::exception& e) {
      HandleException(g, e.what());
    }
    if (o.shot_every > 0 && (t + 1) % o.shot_every == 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(t + 1));
      Shot(*shots, o.shot_dir + name);
    }
  }
  if (!o.screenshot.empty()) Shot(*shots, o.screenshot);

  std::printf("ticks=%lld frames=%lld screen=%s mean_tick_us=%.1f max_tick_us=%.1f startup_ms=%.1f",
              static_cast<long long>(ticks), static_cast<long long>(g.frames_drawn), GameScreenName(g.state.screen),
              ticks > 0 ? total_us / static_cast<double>(ticks) : 0.0, max_us, startup_ms);
  // The generator's state: two runs that drew the same numbers end equal.
  std::printf(" rng=%016llx", static_cast<unsigned long long>(g.rng.state()));
  // The players (present,column,row,health,lives), live bombs and burning blast cells.
  for (int i = 1; i <= 2; ++i) {
    const Player& p = g.players.p[i];
    std::printf(" p%d=%d,%d,%d,%d,%d", i, p.present ? 1 : 0, (RoundHalfEven(p.x) + 24) / 48,
                (RoundHalfEven(p.y) + 24) / 48, p.health, p.lives);
  }
  std::printf(" bombs=%d blasts=%d", CountLiveBombs(g), CountBlasts(g));
  std::printf(" monsters=%d", CountLiveMonsters(g));
  std::printf(" particles=%d", g.particles ? g.particles->live_count() : 0);
  // The score the mission shows and the results panel: closed, won or failed.
  std::printf(" score=%d panel=%s", ShownScore(g), !g.results.open ? "closed" : (g.results.failed ? "failed" : "won"));
  std::printf(" state=%016llx\n", static_cast<unsigned long long>(StateChecksum(g)));
  // The switch to the mission ran (no fade-out left) and did not land there: the map was refused.
  const bool still_leaving = g.state.transition_active && !g.state.fading_in;
  const bool refused = !map_path.empty() && !reached_mission && !still_leaving;
  if (refused) {
    // The game says why in a message box or as the console's last error line.
    std::string reason = platform.messages.empty() ? "the game refused it" : platform.messages.back();
    for (const std::string& line : g.console.output)
      if (const size_t at = line.find("Error: "); at != std::string::npos) reason = line.substr(at + 7);
    std::fprintf(stderr, "--map %s: the mission did not start: %s\n", o.map.c_str(), reason.c_str());
  }
  FormDestroy(g);
  return refused ? 1 : 0;
}
