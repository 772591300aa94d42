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
  uint64_t increment() const { return inc_; }
  // Puts back a state read with state() and increment(): a recording pins the
  // generator as it found it instead of reseeding it.
  void Restore(uint64_t state, uint64_t increment) {
    state_ = state;
    inc_ = increment | 1u;
  }

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 0;
};
