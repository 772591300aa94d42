#pragma once
// Online high scores: the results panel sends a result and shows the server's
// top eight. Requests run on a worker thread while the frame says
// "Connecting..."; what they bring back reaches the game at a tick boundary.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "progression/scores_system.h"
#include "shell/game_state.h"
#include "shell/http_client.h"

struct Game;
struct OnlineBatch;

struct OnlineRequest {
  bool fetch = false;  // else a send
  std::string url;
  std::string replay;  // a send with its replay, compressed: POSTed
  bool check = false;  // asks how the record sent with a replay stands
};

struct OnlineScores {
  OnlineScores();
  ~OnlineScores();
  OnlineScores(const OnlineScores&) = delete;
  OnlineScores& operator=(const OnlineScores&) = delete;

  bool connecting = false;
  // Null: offline, every request fails. Shared with the worker that may outlive a batch.
  std::shared_ptr<HttpClient> http;
  // Replays and tests: requests run at once on the game thread, the result lands next tick.
  bool run_inline = false;
  std::vector<OnlineRequest> queued;
  std::unique_ptr<OnlineBatch> running;
  // A record sent with its replay is checked by the server: its ticket, the
  // polls left and the ticks to the next one.
  int64_t ticket = 0;
  int polls_left = 0;
  int poll_wait = 0;
  std::string ticket_map;  // the table to show again once it is verified
};
// Polls for a ticket: one a second, for a minute.
inline constexpr int kCheckPollTicks = 80;
inline constexpr int kCheckPolls = 60;

// The map a request is about: its file name without folder and ".map", its mode
// and its online flag.
struct OnlineMap {
  std::string name;
  GameMode mode = GameMode::NoMap;
  bool allowed = false;
  bool offered() const { return allowed && (mode == GameMode::Story || mode == GameMode::Survival); }
};
OnlineMap MissionOnlineMap(const Game& g);
// Reads the kind and the online flag from a map file (the main menu's view).
OnlineMap ReadOnlineMap(Game& g, const std::string& map_file);
// "data\maps\single\Map_001.map" -> "Map_001".
std::string OnlineMapName(const std::string& map_file);

void FetchOnlineTable(Game& g, const std::string& map);
void SendOnlineRecord(Game& g, const OnlineMap& map, int32_t score, const std::string& name, int64_t seconds);
// False, sending nothing, outside Story and Survival or where the map does not allow it.
bool SendResultOnline(Game& g, const OnlineMap& map);
bool SendBestTableOnline(Game& g, const OnlineMap& map);
// Once per tick: applies finished requests, starts queued ones.
void OnlineScoresStep(Game& g);

// Reads a reply into the table: row i from lines 3i..3i+2; rows past the reply
// are emptied. False at the first row that cannot be read; rows before it stay
// filled and the rest keep what they held.
bool ParseOnlineTable(const std::string& reply, BestTable& table);
