#pragma once
#include <cstdint>

// The fixed-rate timer: per idle pass the backlog grows by 80 / frame rate,
// is capped at 8 and reset to 1 after a frame of over two seconds; one render,
// then floor(backlog) ticks.
class FrameTimer {
 public:
  static constexpr int kSpeed = 80;
  static constexpr double kMaxBacklog = 8.0;
  bool processing = false;
  bool rendering = false;

  // Returns the ticks to run for a pass at `now_us` (microseconds, monotonic).
  int Advance(int64_t now_us);
  void Reset(int64_t now_us);
  // After the loop slept on a still screen: the sleep is neither caught up nor
  // counted as a slow frame (the frame rate feeds the game), and one tick is
  // due at once, so the input that woke the loop acts on this pass.
  void Resume(int64_t now_us);
  double frame_rate() const { return frame_rate_; }
  double backlog() const { return backlog_; }

 private:
  int64_t last_us_ = -1;
  int64_t rate_window_start_us_ = -1;
  int rate_frames_ = 0;
  double frame_rate_ = 80.0;
  double backlog_ = 0.0;
};
