#pragma once
// A mission's input as the game records it (console record / stoprecord, the
// launcher's option), and what the headless runner pins when it plays one back.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ReplayState {
  // Asked for by the console or the profile's setting.
  bool armed = false;           // the next mission start begins a recording
  bool stop_requested = false;  // the recording ends after the current tick
  std::string name;             // the file's name without ".replay"; empty: a time stamp
  // Every mission started from the menu is recorded into memory, so a record
  // sent online can travel with its replay; only `to_file` ones are saved.
  bool always = false;
  bool save = false;  // the headless runner's --record: those go to a file too
  bool to_file = false;
  // The last finished recording: its text, its map, and whether the mission's
  // end (not "stoprecord") closed it.
  std::string finished;
  std::string finished_map;
  bool finished_at_end = false;
  // While recording.
  bool recording = false;
  int64_t tick = 0;        // ticks recorded so far (the index of the next one)
  int64_t last_clock = 0;  // now_ms of the last recorded tick
  uint64_t last_state = 0;
  std::vector<std::string> header;                     // version, map, seed, pinned values
  std::vector<std::pair<int64_t, std::string>> lines;  // input, frames and clock, by tick
  // Playback: "pin NAME VALUE" values, applied as the recorded mission loads.
  bool playing = false;
  bool play_started = false;
  std::map<std::string, std::string> pins;
};
