/*
 * Plays a recorded mission back without a window and compares the checksum of the final state with
 * the recorded one. The replay is read and parsed into events by tick, and its map is checked by
 * hash before the form is created. Playback is then armed, a transition from the menu loads the
 * mission, and a loop gives each tick its events and clock. The outcome is copied out of the game
 * before the form is destroyed, and the reports and exit code are made from those copies.
 */
#include "app/headless/recorded_replay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "app/headless/map_argument.h"
#include "app/headless/summary.h"
#include "app/replay.h"
#include "app/state_checksum.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "engine/raster/raster_backend.h"
#include "formats/file_io.h"
#include "game/game.h"
#include "progression/internet_scores.h"

namespace {

// A recording ends the tick before the results panel opens; a mission whose
// panel does not open within this many ticks after it did not end there.
constexpr int64_t kTicksToResults = 80 * 10;

}  // namespace

// Returns before FormCreate leave the form alone; from FormCreate on, even when it fails,
// FormDestroy runs before the function returns.
int PlayRecordedReplay(const HeadlessOptions& o, const std::string& replay_file, bool to_results) {
  const auto started = std::chrono::steady_clock::now();
  std::string text, why;
  if (const FileReadStatus read = ReadRegularFile(replay_file, kReplayMaxBytes, text); read != FileReadStatus::Ok) {
    std::fprintf(stderr, "--replay %s: %s\n", replay_file.c_str(), FileReadStatusText(read));
    return 2;
  }
  ReplayFile f;
  Script script;
  std::istringstream input;
  if (ParseReplay(text, f, why)) {
    // The true admits frame and clock lines and keeps shift and ctrl on key downs. The loader
    // prints its own message with the line number, so a failure adds none here.
    input.str(f.input);
    if (!LoadScriptText(input, replay_file, script, true)) return 2;
  } else {
    std::fprintf(stderr, "--replay %s: %s\n", replay_file.c_str(), why.c_str());
    return 2;
  }

  std::unique_ptr<RasterBackend> raster;
  if (!o.screenshot.empty()) raster = MakeRasterBackend();
  // The move below empties raster and gives the backend to the device, so this plain pointer is
  // kept for the screenshot. It is null when no screenshot was asked for.
  RasterBackend* shots = raster.get();
  EngineDevice device(raster != nullptr ? std::unique_ptr<RenderBackend>(std::move(raster)) : MakeNullBackend());
  NullPlatform platform;
  Game g(device, platform);
  if (!PrepareGame(g, o)) return 1;
  std::string map_path, map_bytes;
  if (!MapArgument(g.roots, f.map, map_path, why)) {
    std::fprintf(stderr, "--replay %s: the map %s: %s\n", replay_file.c_str(), f.map.c_str(), why.c_str());
    return 2;
  }
  ReadRegularFile(g.Path(map_path), kReplayMaxBytes, map_bytes);
  // The hash is of the map's bytes, so a map of the same name with other contents is refused
  // before the first tick runs.
  if (MapFileHash(map_bytes) != f.map_hash) {
    std::fprintf(stderr, "--replay %s: the map %s is not the one it was recorded on\n", replay_file.c_str(),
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
  // Playback has to be armed before the transition is asked for, because the pinned values take
  // over while the map loads.
  ReplayBeginPlayback(g, f);
  g.state.map_file = map_path;
  RequestTransition(g, TransitionTarget::ToMission);

  // Tick 0 is the one that loads the map, on the recording's first clock.
  int64_t clock = 0;
  // A later clock line of tick 0 replaces an earlier one; with none the clock starts at 0.
  for (auto [it, end] = script.equal_range(0); it != end; ++it)
    if (it->second.kind == ScriptEvent::Clock) clock = it->second.ms;
  std::string fault;
  // Runs one tick at the current clock. An exception's text is kept in fault, which stops the wait
  // for the mission and the wait for the results panel, and makes the run count as different from
  // the recording.
  auto tick = [&] {
    platform.now_ms = static_cast<uint64_t>(clock);
    try {
      AsphyreTimer1Process(g);
    } catch (const std::exception& e) {
      fault = e.what();
      HandleException(g, e.what());
    }
  };
  // The fade out of the menu may take up to 1000 ticks that are not counted, all on the same
  // clock. The tick that sets play_started is the recording's tick 0; no frame is drawn after it,
  // since frames now come from the script.
  for (int fade = 0; fade < 1000 && !g.replay.play_started && fault.empty(); ++fade) {
    tick();
    if (!g.replay.play_started) AsphyreTimer1Render(g);
  }
  if (!g.replay.play_started || !fault.empty()) {
    std::fprintf(stderr, "--replay %s: the mission did not start%s%s\n", replay_file.c_str(), fault.empty() ? "" : ": ",
                 fault.c_str());
    FormDestroy(g);
    return 1;
  }
  double total_us = 0, max_us = 0;
  // Tick 0 ran in the loop above, so counting starts at 1: for a recording of 3 ticks this loop
  // runs ticks 1 and 2 and leaves ticks at 3.
  int64_t ticks = 1;
  for (; ticks < f.ticks && !platform.QuitRequested(); ++ticks) {
    // The default step, which a clock line overrides. From 100 the next tick runs at 112; if a
    // clock line says 115 instead, the one after it runs at 127.
    clock += 12;
    for (auto [it, end] = script.equal_range(ticks); it != end; ++it) {
      const ScriptEvent& e = it->second;
      // Events come before their tick, so a frame line draws the state the previous tick left.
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
  // Taken before the extra ticks below, which would change the state.
  const uint64_t state = StateChecksum(g);
  // The tick count is compared too, because a quit request can end the loop early.
  const bool as_recorded = state == f.state && ticks == f.ticks && fault.empty();
  // The mission's own result: the panel the recording stopped short of, with no more input.
  int64_t after = 0;
  if (to_results && as_recorded) {
    // At most 800 ticks, or 9.6 seconds on the game's clock. They are counted in after, so the
    // summary still shows the recording's own tick count.
    for (; after < kTicksToResults && !g.results.open && fault.empty() && !platform.QuitRequested(); ++after) {
      clock += 12;
      tick();
      AsphyreTimer1Render(g);
    }
  }
  std::printf("%s\n", SummaryLine(g, ticks, total_us, max_us, startup_ms).c_str());
  if (shots != nullptr) {
    AsphyreTimer1Render(g);  // the state the checksum saw
    SaveShot(*shots, o.screenshot);
  }
  // Copied now because the form is gone by the time these values are printed.
  const bool result_open = g.results.open && fault.empty();
  const bool result_failed = g.results.failed;
  const int32_t result_score = g.mission.counters.Total();
  const int64_t result_seconds = g.mission.counters.ElapsedSeconds;
  const std::string result_map = OnlineMapName(g.mission_load.current_map);
  const int result_diff = static_cast<int>(g.state.chosen_difficulty);
  const bool result_story = g.state.mode == GameMode::Story;
  FormDestroy(g);
  if (!as_recorded) {
    std::fprintf(stderr,
                 "--replay %s: after %lld of %lld ticks the state is %016llx, the recording ended in %016llx%s%s\n",
                 replay_file.c_str(), static_cast<long long>(ticks), static_cast<long long>(f.ticks),
                 static_cast<unsigned long long>(state), static_cast<unsigned long long>(f.state),
                 fault.empty() ? "" : "; a tick failed: ", fault.c_str());
    return 1;
  }
  std::fprintf(stderr, "--replay %s: %lld ticks end in the recorded state\n", replay_file.c_str(),
               static_cast<long long>(ticks));
  if (!to_results) return 0;
  if (!result_open) {
    std::fprintf(stderr, "--replay %s: the mission does not end where the recording does\n", replay_file.c_str());
    return 3;
  }
  std::printf("result=%s score=%d seconds=%lld map=%s diff=%d story=%d\n", result_failed ? "failed" : "won",
              result_score, static_cast<long long>(result_seconds), result_map.c_str(), result_diff,
              result_story ? 1 : 0);
  return 0;
}
