#include "app/headless/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "app/headless/frame_gate.h"
#include "app/headless/map_argument.h"
#include "app/headless/summary.h"
#include "app/headless/trace.h"
#include "app/replay.h"
#include "audio/openal_output.h"
#include "bots/bot_pilot.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/game.h"
#include "progression/gamedata_save_load.h"
#include "progression/profile_map_system.h"
#include "shell/http_client.h"
#include "shell/paths.h"
#include "versus/versus_rules.h"

namespace {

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

}  // namespace

bool SaveShot(RasterBackend& raster, const std::string& path) {
  if (!raster.SaveScreenshot(path)) {
    std::fprintf(stderr, "could not write screenshot %s\n", path.c_str());
    return false;
  }
  return true;
}

bool PrepareGame(Game& g, const HeadlessOptions& o) {
  g.profile_override = o.profile;
  std::string problem;
  if (!SetUpFolders(g, o, problem)) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
  }
  return true;
}

bool SetUpFolders(Game& g, const HeadlessOptions& o, std::string& problem) {
  if (o.data.empty()) {
    // The same folders the game would use: an installed copy writes to the user's.
    if (!ChooseRoots(ProgramDir(), g.roots, g.log_path, problem)) return false;
  } else {
    g.roots.program_dir = ProgramDir();
    g.roots.data_dir = o.data;
  }
  if (!o.user.empty()) {
    if (!UseUserFolder(g.roots, o.user, problem)) return false;
    g.log_path = o.user + "/log.txt";
  }
  return true;
}

int RunHeadless(const HeadlessOptions& o, const Script& script, std::chrono::steady_clock::time_point started,
                std::string& summary) {
  summary.clear();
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
  if (!PrepareGame(g, o)) return 1;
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
    g.replay.always = true;  // as the game does: a record sent online brings its replay
  }
  if (!o.record.empty()) {
    g.replay.save = true;
    g.replay.name = o.record;
  }
  // Only runs that record call the recorder, so every other run stays as it was.
  const bool recorder = g.replay.always || g.replay.save;
  if (BotSkill skill{}; ParseSkill(o.versus.pilot_bot, skill)) SetBot(g, 1, static_cast<int>(skill));
  // The first main-menu frame, as the window would show it.
  AsphyreTimer1Render(g);
  const double startup_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  if (!map_path.empty()) {
    g.state.map_file = map_path;
    RequestTransition(g, TransitionTarget::ToMission);
  } else if (std::string why; o.versus.wanted && !StartVersusMatch(g, o.versus.setup, why)) {
    std::fprintf(stderr, "--versus: %s\n", why.c_str());
    FormDestroy(g);
    return 2;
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
    if (recorder) ReplayTickDone(g);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    total_us += us;
    max_us = std::max(max_us, us);
    ++ticks;
    reached_mission = reached_mission || g.state.screen == GameScreen::Mission;
    if (trace) trace->Step(g, t + 1);
    if (drawn != nullptr) drawn->draw = draws_frame(t);
    try {
      AsphyreTimer1Render(g);
      if (recorder) ReplayFrameDrawn(g);
    } catch (const std::exception& e) {
      HandleException(g, e.what());
    }
    if (o.shot_every > 0 && (t + 1) % o.shot_every == 0) {
      char name[64];
      std::snprintf(name, sizeof name, "/frame_%06lld.png", static_cast<long long>(t + 1));
      SaveShot(*shots, o.shot_dir + name);
    }
  }
  if (!o.screenshot.empty()) SaveShot(*shots, o.screenshot);

  summary = SummaryLine(g, ticks, total_us, max_us, startup_ms);
  if (recorder) ReplayFinish(g);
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
