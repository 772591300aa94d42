#pragma once
// ferrodune-scores: the two requests the game makes, checks on what it sends,
// and per-address rate limits, over a ScoreStore.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "replay_check.h"
#include "score_store.h"

#include "front_door.h"

class RequestProcessor;

struct ServerConfig {
  // Must match the game's settings (section "online"); the defaults do.
  std::string token = "k7q2m9x4t1zb";
  int32_t check_factor = 7;
  int32_t check_addend = 1913;
  // What a map can give: the biggest boss with a full combo is worth 80000
  // points, and nobody plays a mission for a day.
  int32_t max_score = 5'000'000;
  int32_t max_points_per_second = 100'000;
  int64_t max_seconds = 24 * 3600 * 80 / 71;
  // Per address and minute; 0 turns the limit off.
  int writes_per_minute = 60;
  int reads_per_minute = 600;
  // Behind a reverse proxy every request comes from it: take the address it adds.
  bool trust_forwarded_for = false;
  int threads = 32;  // workers answering requests that arrived whole
  // A request's headers and body must all arrive within this, however slowly
  // a client trickles them.
  std::chrono::milliseconds request_deadline{4000};
  // The shipped maps by name and hash; records for any other map are refused.
  // Empty only where no data folder is given (tests of the plain requests).
  std::map<std::string, KnownMap> maps;
  // Records that come without a replay are kept apart as unverified, or refused.
  bool accept_unverified = true;
  // The game's version and build whose replays this server can play exactly.
  std::string game_version, game_build;
  ReplayRunLimits replay_limits;
};

// Counts requests per address in one-minute windows. Forgets idle addresses.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  explicit RateLimiter(int per_minute) : per_minute_(per_minute) {}
  bool Allow(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Window {
    Clock::time_point start;
    int count = 0;
  };
  int per_minute_;
  std::mutex mutex_;
  std::map<std::string, Window> windows_;
};

struct Reply {
  int status = 200;
  std::string body;
};

using QueryGetter = std::function<bool(const char* key, std::string& value)>;
using ServerLog = std::function<void(const std::string& line)>;

class ScoreServer {
 public:
  ScoreServer(ScoreStore& store, ServerConfig config, ServerLog log);
  ~ScoreServer();
  ScoreServer(const ScoreServer&) = delete;
  ScoreServer& operator=(const ScoreServer&) = delete;

  // The two requests, apart from the HTTP layer so they can be tested directly.
  Reply GetRecords(const std::string& address, const QueryGetter& query);
  Reply SubmitRecord(const std::string& address, const QueryGetter& query);
  // replay.php: the record's fields in the query, its replay compressed in the body.
  Reply SubmitReplay(const std::string& address, const QueryGetter& query, const std::string& body);
  // check.php?ticket=N
  Reply CheckTicket(const std::string& address, const QueryGetter& query);
  // The leaderboard page, its stylesheet and a verified record's replay.
  Reply Board(const std::string& address, const QueryGetter& query);
  Reply ReplayDownload(const std::string& address, const QueryGetter& query);
  // Called after a check is queued: the verifiers of this process look at once.
  void OnQueued(std::function<void()> wake) { on_queued_ = std::move(wake); }

  // Listens on host:port (0 picks a free port) on threads of its own; returns
  // the port, or -1 with start_error() saying why (a port in use among others).
  int Start(const std::string& host, int port);
  const std::string& start_error() const { return start_error_; }
  void Stop();

 private:
  void Install();
  Reply Refuse(const std::string& address, const std::string& why);
  // The rules' fields of a record, checked: empty, or the reason to refuse it.
  // `skip` is set for an empty row, which is neither kept nor wrong.
  std::string ReadClaim(const QueryGetter& query, ScoreRecord& r, bool& skip);
  std::function<void()> on_queued_;

  ScoreStore& store_;
  ServerConfig config_;
  ServerLog log_;
  RateLimiter reads_, writes_;
  std::unique_ptr<RequestProcessor> http_;
  std::unique_ptr<FrontDoor> front_;
  std::string start_error_;
};
