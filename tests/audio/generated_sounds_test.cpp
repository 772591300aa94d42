// Every sound and theme the data build makes: it decodes, it has the length
// of what it is, it is heard, it does not clip, and a loop joins without a click.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "audio/music_player.h"
#include "audio/sound.h"
#include "loudness.h"

namespace {

struct Decoded {
  bool ok = false;
  int channels = 0;
  double seconds = 0, peak = 0, rms = 0;
  double loudness_db = 0;  // the loudest 300 ms
  double seam = 0;         // largest jump from the last frame to the first, per channel
};

Decoded Decode(const std::string& path) {
  Decoded d;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return d;
  std::vector<float> all(static_cast<size_t>(info.frames * info.channels));
  const sf_count_t n = sf_readf_float(f, all.data(), info.frames);
  sf_close(f);
  if (n <= 0 || info.samplerate <= 0) return d;
  d.ok = true;
  d.channels = info.channels;
  d.seconds = static_cast<double>(n) / info.samplerate;
  double sum = 0;
  for (size_t i = 0; i < static_cast<size_t>(n * info.channels); ++i) {
    d.peak = std::max(d.peak, double{std::abs(all[i])});
    sum += double{all[i]} * all[i];
  }
  d.rms = std::sqrt(sum / static_cast<double>(n * info.channels));
  all.resize(static_cast<size_t>(n * info.channels));
  d.loudness_db = Decibels(LoudestWindowRms(all, info.channels, info.samplerate));
  const size_t last = static_cast<size_t>((n - 1) * info.channels);
  for (int c = 0; c < info.channels; ++c)
    d.seam = std::max(d.seam, double{std::abs(all[last + static_cast<size_t>(c)] - all[static_cast<size_t>(c)])});
  return d;
}

std::string DataFile(const std::string& relative) { return std::string(FERRODUNE_TEST_DATA) + "/" + relative; }

TEST(GeneratedSounds, EveryEffectOfTheTable) {
  for (const SoundTableRow& row : kSoundTable) {
    SCOPED_TRACE(row.file);
    const Decoded d = Decode(DataFile(std::string("sound/") + row.file));
    ASSERT_TRUE(d.ok);
    EXPECT_LT(d.seconds, 3.0);
    EXPECT_GT(d.seconds, 0.1);
    EXPECT_LT(d.peak, 1.0);
    EXPECT_GT(d.rms, 0.01) << "silent";
    // Placed sounds are mono: OpenAL places nothing else.
    EXPECT_EQ(d.channels, 1);
    if (row.looping) {
      EXPECT_LT(d.seam, 0.1) << "the loop clicks";
    }
  }
}

// One loudness for the whole set: an error beep as loud as a bomb, no pick-up
// drowned by the robots' mutter.
TEST(GeneratedSounds, EffectsShareOneLoudness) {
  double quietest = 0, loudest = -100;
  std::string quiet_file, loud_file;
  for (const SoundTableRow& row : kSoundTable) {
    const Decoded d = Decode(DataFile(std::string("sound/") + row.file));
    ASSERT_TRUE(d.ok) << row.file;
    if (quiet_file.empty() || d.loudness_db < quietest) quietest = d.loudness_db, quiet_file = row.file;
    if (loud_file.empty() || d.loudness_db > loudest) loudest = d.loudness_db, loud_file = row.file;
  }
  EXPECT_LE(loudest - quietest, 3.0) << loud_file << " at " << loudest << " dB, " << quiet_file << " at " << quietest
                                     << " dB";
}

TEST(GeneratedSounds, EveryTheme) {
  std::vector<std::string> files{"main theme.ogg", "titles.ogg"};
  for (int i = 0; i <= 5; ++i) files.push_back("theme_0" + std::to_string(i) + ".ogg");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const Decoded d = Decode(DataFile("music/" + file));
    ASSERT_TRUE(d.ok);
    EXPECT_GT(d.seconds, 60.0);
    EXPECT_LT(d.seconds, 120.0);
    EXPECT_EQ(d.channels, 2);
    EXPECT_LT(d.peak, 1.0);
    EXPECT_GT(d.rms, 0.03) << "too quiet";
    EXPECT_LT(d.seam, 0.1) << "the loop clicks";
  }
}

}  // namespace
