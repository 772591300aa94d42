#pragma once
// How loud a short effect sounds: the RMS of its loudest 300 ms (the whole
// sound when it is shorter), all channels together. A whole-file RMS would
// call a bang with a long fading tail quiet and a short buzz loud.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

inline constexpr double kLoudnessWindowSeconds = 0.3;

inline double LoudestWindowRms(const std::vector<float>& interleaved, int channels, int rate) {
  if (channels < 1 || rate < 1) return 0;
  const size_t frames = interleaved.size() / static_cast<size_t>(channels);
  if (frames == 0) return 0;
  const size_t window = std::clamp<size_t>(static_cast<size_t>(kLoudnessWindowSeconds * rate), 1, frames);
  std::vector<double> energy(frames);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) {
      const double v = interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      energy[i] += v * v;
    }
  double sum = 0, best = 0;
  for (size_t i = 0; i < frames; ++i) {
    sum += energy[i];
    if (i >= window) sum -= energy[i - window];
    if (i + 1 >= window) best = std::max(best, sum);
  }
  return std::sqrt(std::max(0.0, best) / static_cast<double>(window * static_cast<size_t>(channels)));
}

inline double Decibels(double v) { return v > 0 ? 20 * std::log10(v) : -999.0; }
