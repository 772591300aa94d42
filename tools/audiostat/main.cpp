// audiostat FILE [FROM_S TO_S]: length, and peak and RMS per channel (in dBFS
// too) of a sound file or a stretch of it, and the loudness of the stretch
// (its loudest 300 ms); for the recording script and for checking what the
// data build made.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "loudness.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: audiostat FILE [FROM_S TO_S]\n");
    return 2;
  }
  SF_INFO info{};
  SNDFILE* f = sf_open(argv[1], SFM_READ, &info);
  if (f == nullptr || info.channels < 1 || info.channels > 8) {
    std::fprintf(stderr, "audiostat: cannot read %s\n", argv[1]);
    return 1;
  }
  const int ch = info.channels;
  std::vector<float> all(static_cast<size_t>(info.frames) * static_cast<size_t>(ch));
  const sf_count_t frames = sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  sf_count_t from = 0, to = frames;
  if (argc == 4) {
    from = std::clamp<sf_count_t>(static_cast<sf_count_t>(std::atof(argv[2]) * info.samplerate), 0, frames);
    to = std::clamp<sf_count_t>(static_cast<sf_count_t>(std::atof(argv[3]) * info.samplerate), from, frames);
  }
  std::printf("file=%s seconds=%.2f rate=%d channels=%d\n", argv[1], static_cast<double>(frames) / info.samplerate,
              info.samplerate, ch);
  for (int c = 0; c < ch; ++c) {
    double peak = 0, sum = 0;
    for (sf_count_t i = from; i < to; ++i) {
      const double v = all[static_cast<size_t>(i * ch + c)];
      peak = std::max(peak, std::abs(v));
      sum += v * v;
    }
    const double rms = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    std::printf("channel=%d peak=%.4f peak_db=%.1f rms=%.4f rms_db=%.1f\n", c, peak, Decibels(peak), rms,
                Decibels(rms));
  }
  const std::vector<float> stretch(all.begin() + from * ch, all.begin() + to * ch);
  const double loud = LoudestWindowRms(stretch, ch, info.samplerate);
  std::printf("loudness=%.4f loudness_db=%.1f\n", loud, Decibels(loud));
  return 0;
}
