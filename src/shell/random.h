#pragma once
// The game's own seedable generator. Every random draw of the simulation goes
// through one of these, so a fixed seed plus scripted input replays exactly.
#include <cstdint>

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // Uniform over 0..n-1; 0 for n <= 0.
  int32_t random(int32_t n);
  // Uniform real in [0, 1).
  double real();
  uint64_t state() const { return state_; }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};
