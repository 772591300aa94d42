#pragma once
// The game with no window, as ferrodune-headless and the replay cases run it:
// one set-up of its folders, one tick loop, one summary line.
#include <chrono>
#include <cstdint>
#include <string>

#include "app/headless/script.h"
#include "versus/versus_options.h"

struct Game;

struct HeadlessOptions {
  std::string data;  // the data folder; empty: the one the game finds beside it (or installed)
  // The folder the game writes into, as an installed game's user folder: its data/
  // links to the data folder's files, which are never written. Empty: the data folder.
  std::string user;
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
  int completed = 0;         // story maps 1..N count as completed by the profile
  int draw_every = -1;       // -1: draw every frame when a picture is asked for, else none
  std::string score_server;  // replays leave it empty: they never touch the network
  std::string record;        // --record NAME: the mission goes to replays/NAME.replay in the user folder
  VersusArgs versus;         // --versus and its seats, rounds, round time and items; --pilot-bot
};

// Points the game at the options' folders (or the ones the game would choose).
// False with `problem` when a folder cannot be used.
bool SetUpFolders(Game& g, const HeadlessOptions& o, std::string& problem);

// The set-up every headless run shares: the folders and the profile the options name.
// False, with the reason on stderr, when a folder cannot be used.
bool PrepareGame(Game& g, const HeadlessOptions& o);

// Runs the game as the options say, fed by `script`, from `started` (for start-up
// time). The summary line (with its timing fields) in `summary`, empty when the run
// never started. Exit code: 0, 1 when the game or the --map mission failed to
// start, 2 for an argument it refuses; the reason on stderr.
int RunHeadless(const HeadlessOptions& o, const Script& script, std::chrono::steady_clock::time_point started,
                std::string& summary);

// Saves the rasterizer's last frame as PNG; false with a line on stderr.
class RasterBackend;
bool SaveShot(RasterBackend& raster, const std::string& path);
