/*
 * Runs a pool of threads that take queued score checks from the store, replay each one and record
 * the verdict. A thread loops over JudgeOne without pause while checks are found, and otherwise
 * waits on the condition variable. The mutex guards the stop flag and the wake counter but not the
 * judging, so workers judge side by side.
 */
#include "verifier.h"

#include <chrono>

#include "progression/online_protocol.h"

Verifiers::Verifiers(ScoreStore& store, ReplayRunLimits limits, Log log)
    : store_(store), limits_(std::move(limits)), log_(std::move(log)) {}

Verifiers::~Verifiers() { Stop(); }

void Verifiers::Start(int workers) {
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Loop(); });
}

void Verifiers::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined outside the lock, since a worker needs the mutex to see the flag and leave. A check in
  // progress is finished first, and a second Stop finds no threads to join.
  for (std::thread& t : threads_) t.join();
  threads_.clear();
}

void Verifiers::Wake() {
  {
    std::lock_guard lock(mutex_);
    ++wakes_;
  }
  wake_.notify_one();
}

bool Verifiers::JudgeOne() {
  std::unique_ptr<CheckLease> lease = store_.TakeCheck();
  if (!lease) return false;
  const PendingCheck& c = lease->check();
  std::string text, reason;
  bool retry = false;
  if (!online::Inflate(c.replay, online::kMaxReplayTextBytes, text))
    reason = "the replay cannot be read";
  else
    reason = RunReplayCheck(limits_, text, c.record, retry);
  if (retry) {
    // The server's fault, not the player's: the check stays queued (the lease puts it back).
    if (log_) log_("check " + std::to_string(c.id) + " put back: " + reason);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return false;
  }
  lease->Finish(reason);
  ++judged_;
  if (log_) {
    if (reason.empty())
      log_("verified check " + std::to_string(c.id) + " from " + c.address + ": " + c.record.map + " " +
           std::to_string(c.record.score));
    else
      log_("refused check " + std::to_string(c.id) + " from " + c.address + ": " + reason);
  }
  return true;
}

void Verifiers::Loop() {
  for (;;) {
    uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Noted before the store is asked: a Wake during JudgeOne changes the counter, so the wait
      // below returns at once.
      seen = wakes_;
    }
    bool judged = false;
    try {
      judged = JudgeOne();
    } catch (const StoreError& e) {
      if (log_) log_(std::string("verifier: store error: ") + e.what());
    }
    if (judged) continue;
    // Nothing waiting: sleep until a check is queued here, or look again soon
    // (other processes queue checks into a shared store).
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stopping_ || wakes_ != seen; });
  }
}
