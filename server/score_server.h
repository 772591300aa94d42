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

  // Listens on host:port (0 picks a free port) on threads of its own; returns
  // the port, or -1 with start_error() saying why (a port in use among others).
  int Start(const std::string& host, int port);
  const std::string& start_error() const { return start_error_; }
  void Stop();

 private:
  void Install();
  Reply Refuse(const std::string& address, const std::string& why);

  ScoreStore& store_;
  ServerConfig config_;
  ServerLog log_;
  RateLimiter reads_, writes_;
  std::unique_ptr<RequestProcessor> http_;
  std::unique_ptr<FrontDoor> front_;
  std::string start_error_;
};
