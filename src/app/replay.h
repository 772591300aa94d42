#pragma once
// Recorded replays: the input of one mission, with everything the simulation
// reads that does not come from the seed, so the headless runner can play it
// back and check it ends in the state the game ended in.
//
// A recording starts as a mission started from the main menu loads (console
// `record`, or the profile's `record_replays` setting) and ends with `stoprecord`, or on its own the tick
// before the mission ends (results panel, a fade out): the results panel and
// what follows read the player's files, which the finished mission has changed.
#include <cstdint>
#include <map>
#include <string>

struct Game;

inline constexpr const char* kReplayFirstLine = "# Ferrodune replay";
// A bigger file is not a replay the game wrote (an hour of play is about 4 MB).
inline constexpr size_t kReplayMaxBytes = 64u << 20;

struct ReplayFile {
  std::string version;
  std::string map;  // in the game's form, "data\maps\..."
  uint64_t map_hash = 0;
  std::string profile;
  int64_t ticks = 0;
  uint64_t state = 0;  // the checksum after the last tick
  std::map<std::string, std::string> pins;
  std::string input;  // the tick lines, in the headless runner's script form
};

// Reads a replay. False, with the reason, for a damaged file or one another
// version of the game wrote.
bool ParseReplay(const std::string& text, ReplayFile& out, std::string& why);
// FNV-1a of a map file's bytes: a replay plays only on the map it was recorded on.
uint64_t MapFileHash(const std::string& bytes);

// The mission switch calls these around reading the map.
void ReplayMissionLoading(Game& g);
void ReplayMissionLoaded(Game& g);
// The window loop calls these while it records.
void ReplayNoteEvent(Game& g, const std::string& event);
void ReplayFrameDrawn(Game& g);
void ReplayTickDone(Game& g);
// The game ends: a recording keeps what it has.
void ReplayFinish(Game& g);
// A fault in a tick: the recording cannot be trusted any more.
void ReplayAbandon(Game& g, const std::string& why);

// The headless runner: the pinned values wait for the mission to load.
void ReplayBeginPlayback(Game& g, const ReplayFile& f);
