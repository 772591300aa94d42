#include "shell/random.h"

// PCG32 (XSH RR): small state, good statistics, cheap to copy into a replay.
void Random::Seed(uint64_t seed) {
  state_ = 0;
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

uint32_t Random::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int32_t Random::random(int32_t n) {
  if (n <= 0) return 0;
  // Rejection keeps every value equally likely.
  const auto bound = static_cast<uint32_t>(n);
  const uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const uint32_t r = NextU32();
    if (r >= threshold) return static_cast<int32_t>(r % bound);
  }
}

double Random::real() { return (NextU32() >> 5) * (1.0 / 134217728.0); }
