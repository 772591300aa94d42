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

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "app/replay.h"
#include "app/state_checksum.h"
#include "audio/openal_output.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "engine/scancodes.h"
#include "engine/screen_size.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "monsters/blast_hits.h"
#include "progression/gamedata_save_load.h"
#include "progression/profile_map_system.h"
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
  std::string trace;
  int completed = 0;  // story maps 1..N count as completed by the profile
  std::string replay;
  int draw_every = -1;       // -1: draw every frame when a picture is asked for, else none
  std::string score_server;  // replays leave it empty: they never touch the network
};

// Lets the rasterizer skip the frames nobody looks at. The game still runs its
// whole frame, so what it counts and draws from stays the same.
class FrameGate : public RenderBackend {
 public:
  explicit FrameGate(std::unique_ptr<RasterBackend> inner) : inner_(std::move(inner)) {}
  RasterBackend& inner() { return *inner_; }
  bool draw = true;

  bool Initialize(bool vsync, std::string& error) override { return inner_->Initialize(vsync, error); }
  void Finalize() override { inner_->Finalize(); }
  int CreateTexture(int width, int height, const uint32_t* argb) override {
    return inner_->CreateTexture(width, height, argb);
  }
  void DestroyTexture(int texture) override { inner_->DestroyTexture(texture); }
  void Clear(Colour colour) override {
    if (draw) inner_->Clear(colour);
  }
  void BeginScene() override {
    if (draw) inner_->BeginScene();
  }
  void EndScene() override {
    if (draw) inner_->EndScene();
  }
  void Present() override {
    if (draw) inner_->Present();
  }
  void SetClip(const Rect* rect) override { inner_->SetClip(rect); }
  void SetSmooth(bool smooth) override { inner_->SetSmooth(smooth); }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) override {
    if (draw) inner_->DrawTriangles(texture, v, count, blend);
  }
  bool ReadPixels(std::vector<uint32_t>& argb) override { return inner_->ReadPixels(argb); }
  std::string Describe() const override { return inner_->Describe(); }
  int MaxTextureSize() const override { return inner_->MaxTextureSize(); }

 private:
  std::unique_ptr<RasterBackend> inner_;
};

struct ScriptEvent {
  enum Kind {
    KeyDown,
    KeyUp,
    Char,
    Move,
    ButtonDown,
    ButtonUp,
    PadButtonDown,
    PadButtonUp,
    PadStick,
    // What a recorded replay adds: a key as the window sent it (its typed
    // character comes as its own event), the other window events, and the
    // frames and clock of the recording.
    KeyDownAsSent,
    Wheel,
    DoubleClick,
    Focus,
    PadAxis,
    Frame,
    Clock
  } kind;
  int a = 0, b = 0, d = 0;
  char c = 0;
  int64_t ms = 0;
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
      "                          [--screenshot-every N DIR] [--record-audio FILE.wav] [--trace FILE]\n"
      "                          [--completed N] [--draw-every N] [--score-server URL]\n"
      "       ferrodune-headless [--data DIR] [--profile NAME] [--screenshot FILE.png] --replay FILE.replay\n");
  return 2;
}

int Button(const std::string& s) { return s == "left" ? 0 : s == "right" ? 1 : s == "middle" ? 2 : -1; }

// `recorded`: the tick lines of a replay the game wrote.
bool LoadScriptText(std::istream& in, const std::string& path, Script& out, bool recorded) {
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
    if (tick < 0) return bad();
    if (verb == "down" && recorded) {
      // <tick> down <scan> [shift] [ctrl]
      int sc = 0;
      if (!(ls >> sc) || sc <= 0 || sc > 255) return bad();
      ScriptEvent e{ScriptEvent::KeyDownAsSent, sc};
      for (std::string mod; ls >> mod;) {
        if (mod != "shift" && mod != "ctrl") return bad();
        (mod == "shift" ? e.b : e.d) = 1;
      }
      out.insert({tick, e});
    } else if (verb == "down" || verb == "up" || verb == "press") {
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
    } else if (verb == "char") {
      int code = 0;
      if (!(ls >> code) || code < 1 || code > 255) return bad();
      ScriptEvent e{ScriptEvent::Char};
      e.c = static_cast<char>(code);
      out.insert({tick, e});
    } else if (verb == "wheel") {
      std::string dir;
      if (!(ls >> dir) || (dir != "up" && dir != "down")) return bad();
      out.insert({tick, {ScriptEvent::Wheel, dir == "up" ? 1 : 0}});
    } else if (verb == "dblclick") {
      out.insert({tick, {ScriptEvent::DoubleClick}});
    } else if (verb == "focus") {
      int on = 0;
      if (!(ls >> on) || (on != 0 && on != 1)) return bad();
      out.insert({tick, {ScriptEvent::Focus, on}});
    } else if (verb == "axis") {
      // <tick> axis <player> <0 across|1 down> <value>
      int player = 0, axis = 0, value = 0;
      if (!(ls >> player >> axis >> value) || player < 1 || player > kMaxPads || (axis != 0 && axis != 1) ||
          value < -32768 || value > 32767)
        return bad();
      out.insert({tick, {ScriptEvent::PadAxis, player, axis, value}});
    } else if (verb == "frame" && recorded) {
      out.insert({tick, {ScriptEvent::Frame}});
    } else if (verb == "clock" && recorded) {
      ScriptEvent e{ScriptEvent::Clock};
      if (!(ls >> e.ms) || e.ms < 0) return bad();
      out.insert({tick, e});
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

bool LoadScript(const std::string& path, Script& out) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "cannot read input script %s\n", path.c_str());
    return false;
  }
  return LoadScriptText(in, path, out, false);
}

void Deliver(Game& g, const ScriptEvent& e) {
  const bool pad_event = e.kind == ScriptEvent::PadButtonDown || e.kind == ScriptEvent::PadButtonUp ||
                         e.kind == ScriptEvent::PadStick || e.kind == ScriptEvent::PadAxis;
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
    case ScriptEvent::KeyDownAsSent: FormKeyDown(g, e.a, e.b != 0, e.d != 0); break;
    case ScriptEvent::Wheel: FormMouseWheel(g, e.a != 0); break;
    case ScriptEvent::DoubleClick: FormDblClick(g); break;
    case ScriptEvent::Focus: ApplicationActivate(g, e.a != 0); break;
    case ScriptEvent::PadAxis: events.OnPadAxis(e.a, e.b, e.d); break;
    case ScriptEvent::Frame:
    case ScriptEvent::Clock: break;  // the replay's loop handles them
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

// One line each time the screen, the map or the results panel changes, so a
// script can follow a long run step by step: what is played, the rank in
// memory and as saved on disk, whether the story map's predecessor is marked
// completed on disk, and where the panel leads.
class Trace {
 public:
  explicit Trace(const std::string& path) : out_(path, std::ios::trunc) {}
  bool ok() const { return static_cast<bool>(out_); }

  void Step(Game& g, int64_t tick) {
    const ResultsPanel& r = g.results;
    const std::string map = g.state.screen == GameScreen::Mission ? g.mission.current_map : std::string();
    const std::string key = std::string(GameScreenName(g.state.screen)) + "|" + map + "|" +
                            (r.open ? (r.failed ? "failed" : "won") : "closed") + "|" + r.next_map;
    if (key == last_) return;
    last_ = key;
    out_ << "tick=" << tick << " screen=" << GameScreenName(g.state.screen) << " map=" << FileName(map)
         << " rank=" << int{g.progress.rank_level()} << " saved_rank=" << SavedRank(g);
    const std::string name = FileName(map);
    if (g.state.mode == GameMode::Story && name.size() == 11 && LowerAscii(name).starts_with("map_"))
      out_ << " unlocked=" << (IsMissionUnlocked(g, map) ? 1 : 0);
    out_ << " panel=" << (r.open ? (r.failed ? "failed" : "won") : "closed");
    if (r.open) out_ << " next=" << (r.next_map.empty() ? (g.state.game_ending ? "final" : "-") : FileName(r.next_map));
    out_ << "\n" << std::flush;
  }

 private:
  static std::string FileName(const std::string& path) {
    const size_t at = path.find_last_of("\\/");
    return path.empty() ? "-" : at == std::string::npos ? path : path.substr(at + 1);
  }
  // The rank byte of the progress file as it lies on disk (-1 when missing).
  static int SavedRank(Game& g) {
    std::ifstream in(g.Path(ProgressFilePath(g.state.profile_name)), std::ios::binary);
    char rank = 0;
    return in.get(rank) ? static_cast<unsigned char>(rank) : -1;
  }

  std::ofstream out_;
  std::string last_;
};

bool Shot(RasterBackend& raster, const std::string& path) {
  if (!raster.SaveScreenshot(path)) {
    std::fprintf(stderr, "could not write screenshot %s\n", path.c_str());
    return false;
  }
  return true;
}

// The summary line: what a replay case compares, ending with the whole state's checksum.
void PrintSummary(Game& g, int64_t ticks, double total_us, double max_us, double startup_ms) {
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
}

// --replay: plays a replay the game recorded and checks it ends in the state
// the game ended in. The run starts the recorded map from the menu as a player
// would; as the map loads, the values the recording pinned take over.
int PlayReplay(const Options& o) {
  const auto started = std::chrono::steady_clock::now();
  std::string text, why;
  if (const FileReadStatus read = ReadRegularFile(o.replay, kReplayMaxBytes, text); read != FileReadStatus::Ok) {
    std::fprintf(stderr, "--replay %s: %s\n", o.replay.c_str(), FileReadStatusText(read));
    return 2;
  }
  ReplayFile f;
  Script script;
  std::istringstream input;
  if (ParseReplay(text, f, why)) {
    input.str(f.input);
    if (!LoadScriptText(input, o.replay, script, true)) return 2;
  } else {
    std::fprintf(stderr, "--replay %s: %s\n", o.replay.c_str(), why.c_str());
    return 2;
  }

  std::unique_ptr<RasterBackend> raster;
  if (!o.screenshot.empty()) raster = MakeRasterBackend();
  RasterBackend* shots = raster.get();
  EngineDevice device(raster != nullptr ? std::unique_ptr<RenderBackend>(std::move(raster)) : MakeNullBackend());
  NullPlatform platform;
  Game g(device, platform);
  if (o.data.empty()) {
    if (std::string problem; !ChooseRoots(ProgramDir(), g.roots, g.log_path, problem)) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
  } else {
    g.roots.program_dir = ProgramDir();
    g.roots.data_dir = o.data;
  }
  g.profile_override = o.profile;
  std::string map_path, map_bytes;
  if (!MapArgument(g.roots, f.map, map_path, why)) {
    std::fprintf(stderr, "--replay %s: the map %s: %s\n", o.replay.c_str(), f.map.c_str(), why.c_str());
    return 2;
  }
  ReadRegularFile(g.Path(map_path), kReplayMaxBytes, map_bytes);
  if (MapFileHash(map_bytes) != f.map_hash) {
    std::fprintf(stderr, "--replay %s: the map %s is not the one it was recorded on\n", o.replay.c_str(),
                 f.map.c_str());
    return 2;
  }
  if (!FormCreate(g)) {
    FormDestroy(g);
    std::fprintf(stderr, "the game failed to start\n");
    return 1;
  }
  AsphyreTimer1Render(g);
  const double startup_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  ReplayBeginPlayback(g, f);
  g.state.map_file = map_path;
  RequestTransition(g, TransitionTarget::ToMission);

  // Tick 0 is the one that loads the map, on the recording's first clock.
  int64_t clock = 0;
  for (auto [it, end] = script.equal_range(0); it != end; ++it)
    if (it->second.kind == ScriptEvent::Clock) clock = it->second.ms;
  std::string fault;
  auto tick = [&] {
    platform.now_ms = static_cast<uint64_t>(clock);
    try {
      AsphyreTimer1Process(g);
    } catch (const std::exception& e) {
      fault = e.what();
      HandleException(g, e.what());
    }
  };
  for (int fade = 0; fade < 1000 && !g.replay.play_started && fault.empty(); ++fade) {
    tick();
    if (!g.replay.play_started) AsphyreTimer1Render(g);
  }
  if (!g.replay.play_started || !fault.empty()) {
    std::fprintf(stderr, "--replay %s: the mission did not start%s%s\n", o.replay.c_str(), fault.empty() ? "" : ": ",
                 fault.c_str());
    FormDestroy(g);
    return 1;
  }
  double total_us = 0, max_us = 0;
  int64_t ticks = 1;
  for (; ticks < f.ticks && !platform.QuitRequested(); ++ticks) {
    clock += 12;
    for (auto [it, end] = script.equal_range(ticks); it != end; ++it) {
      const ScriptEvent& e = it->second;
      if (e.kind == ScriptEvent::Frame)
        AsphyreTimer1Render(g);
      else if (e.kind == ScriptEvent::Clock)
        clock = e.ms;
      else
        Deliver(g, e);
    }
    const auto t0 = std::chrono::steady_clock::now();
    tick();
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    total_us += us;
    max_us = std::max(max_us, us);
  }
  const uint64_t state = StateChecksum(g);
  PrintSummary(g, ticks, total_us, max_us, startup_ms);
  if (shots != nullptr) {
    AsphyreTimer1Render(g);  // the state the checksum saw
    Shot(*shots, o.screenshot);
  }
  FormDestroy(g);
  if (state != f.state || ticks != f.ticks || !fault.empty()) {
    std::fprintf(stderr,
                 "--replay %s: after %lld of %lld ticks the state is %016llx, the recording ended in %016llx%s%s\n",
                 o.replay.c_str(), static_cast<long long>(ticks), static_cast<long long>(f.ticks),
                 static_cast<unsigned long long>(state), static_cast<unsigned long long>(f.state),
                 fault.empty() ? "" : "; a tick failed: ", fault.c_str());
    return 1;
  }
  std::fprintf(stderr, "--replay %s: %lld ticks end in the recorded state\n", o.replay.c_str(),
               static_cast<long long>(ticks));
  return 0;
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
    else if (a == "--trace" && next(v))
      o.trace = v;
    else if (a == "--completed" && next(v))
      o.completed = std::clamp(std::atoi(v.c_str()), 0, 999);
    else if (a == "--replay" && next(v))
      o.replay = v;
    else if (a == "--draw-every" && next(v))
      o.draw_every = std::max(0, std::atoi(v.c_str()));
    else if (a == "--score-server" && next(v))
      o.score_server = v;
    else
      return Usage();
  }
  if (!o.replay.empty()) return PlayReplay(o);
  Script script;
  if (!o.input.empty() && !LoadScript(o.input, script)) return 2;

  // Frames are drawn only when a picture is asked for, or every N-th with --draw-every N.
  const bool pictures = !o.screenshot.empty() || o.shot_every > 0;
  std::unique_ptr<FrameGate> gate;
  if (pictures || o.draw_every > 0) gate = std::make_unique<FrameGate>(MakeRasterBackend());
  FrameGate* drawn = gate.get();
  RasterBackend* shots = gate != nullptr ? &gate->inner() : nullptr;
  EngineDevice device(gate != nullptr ? std::unique_ptr<RenderBackend>(std::move(gate)) : MakeNullBackend());
  // Which frames reach the rasterizer: every one by default, else the N-th and those saved as pictures.
  auto draws_frame = [&](int64_t t) {
    if (o.draw_every < 0) return true;
    if (o.draw_every > 0 && (t + 1) % o.draw_every == 0) return true;
    if (o.shot_every > 0 && (t + 1) % o.shot_every == 0) return true;
    return !o.screenshot.empty() && t + 1 == o.ticks;
  };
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
  // A later story map opens only after the one before it, as in a saved game.
  for (int n = 1; n <= o.completed; ++n) MarkMapCompleted(g, "data\\maps\\single\\Map_" + MapNumberText(n) + ".map");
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
  std::unique_ptr<Trace> trace;
  if (!o.trace.empty()) {
    trace = std::make_unique<Trace>(o.trace);
    if (!trace->ok()) {
      std::fprintf(stderr, "cannot write trace %s\n", o.trace.c_str());
      FormDestroy(g);
      return 2;
    }
    trace->Step(g, 0);
  }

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
    if (trace) trace->Step(g, t + 1);
    if (drawn != nullptr) drawn->draw = draws_frame(t);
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

  PrintSummary(g, ticks, total_us, max_us, startup_ms);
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
