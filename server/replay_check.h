#pragma once
// How ferrodune-scores judges a record sent with its replay: the maps it knows,
// what the replay's head says, and a run of the replay in the game's own
// headless runner, in a child process with a time and memory limit.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "score_store.h"

struct KnownMap {
  uint64_t hash = 0;  // of the shipped file's bytes
  bool story = false;
};
// The shipped maps that take records, by lower-case name: DATA/maps/single and DATA/maps/survival.
std::map<std::string, KnownMap> LoadKnownMaps(const std::string& data_dir);

// The head of a replay: what the server reads before anything runs.
struct ReplayHead {
  std::string version, build;
  std::string map;  // lower-case file name without folder and ".map"
  uint64_t map_hash = 0;
};
// False with the reason when the text is not a replay's.
bool ReadReplayHead(const std::string& text, ReplayHead& head, std::string& why);

struct ReplayRunLimits {
  std::string headless;  // the game's headless runner
  std::string data;      // the shipped data folder it plays on
  std::chrono::seconds time{120};
  int64_t memory_bytes = 1ll << 30;
};

// Plays the replay to the mission's end and compares what it ends in with the
// claim. Empty when they agree, else the reason for the refusal. `retry` is
// set when the fault was the server's (the runner would not start).
std::string RunReplayCheck(const ReplayRunLimits& limits, const std::string& replay_text, const ScoreRecord& claim,
                           bool& retry);
