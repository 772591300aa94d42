#pragma once
// Verifier workers: each takes the oldest queued check from the store, plays
// its replay in a child process and stores the outcome. Never on a request's path.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "replay_check.h"
#include "score_store.h"

class Verifiers {
 public:
  using Log = std::function<void(const std::string&)>;
  Verifiers(ScoreStore& store, ReplayRunLimits limits, Log log);
  ~Verifiers();
  Verifiers(const Verifiers&) = delete;
  Verifiers& operator=(const Verifiers&) = delete;

  void Start(int workers);
  void Stop();
  // A check was queued: an idle worker looks at once instead of at its next round.
  void Wake();
  // Checks judged by this process so far.
  int64_t judged() const { return judged_.load(); }

 private:
  void Loop();
  // One check, if one waits: true when it judged one.
  bool JudgeOne();

  ScoreStore& store_;
  ReplayRunLimits limits_;
  Log log_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  uint64_t wakes_ = 0;
  std::atomic<int64_t> judged_{0};
};
