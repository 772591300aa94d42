/*
 * Turns clock readings into whole ticks to run. Advance adds the time since last_us_ to backlog_,
 * returns its whole part and keeps the fraction for the next pass.
 */
#include "engine/frame_timer.h"

#include <algorithm>
#include <cmath>

void FrameTimer::Reset(int64_t now_us) {
  last_us_ = now_us;
  rate_window_start_us_ = now_us;
  rate_frames_ = 0;
  backlog_ = 0.0;
}

void FrameTimer::Resume(int64_t now_us) {
  if (last_us_ < 0) {
    Reset(now_us);
    return;
  }
  // 1'000'000 / 80 is 12500, so an Advance with the same now_us adds exactly 1.0 to the emptied
  // backlog and returns one tick.
  const int64_t tick_us = 1'000'000 / kSpeed;
  // Clamped at 0, so a wait shorter than one tick can't move the window's start back.
  rate_window_start_us_ += std::max<int64_t>(0, now_us - tick_us - last_us_);
  last_us_ = now_us - tick_us;
  backlog_ = 0.0;
}

int FrameTimer::Advance(int64_t now_us) {
  if (last_us_ < 0) Reset(now_us);
  const int64_t elapsed = now_us - last_us_;
  last_us_ = now_us;
  if (elapsed > 2'000'000) {
    // A long stall (a dragged window, a breakpoint) is dropped, not caught up.
    backlog_ = 1.0;
  } else {
    backlog_ += static_cast<double>(elapsed) * kSpeed / 1'000'000.0;
    backlog_ = std::min(backlog_, kMaxBacklog);
  }
  ++rate_frames_;
  const int64_t window = now_us - rate_window_start_us_;
  if (window >= 1'000'000) {
    frame_rate_ = rate_frames_ * 1'000'000.0 / static_cast<double>(window);
    rate_frames_ = 0;
    rate_window_start_us_ = now_us;
  }
  const int ticks = static_cast<int>(std::floor(backlog_));
  backlog_ -= ticks;
  return ticks;
}
