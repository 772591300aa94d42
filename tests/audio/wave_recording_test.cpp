// What reaches the ears, recorded through OpenAL Soft's file backend: no
// sound card is needed, and the mixing runs in real time, so each case plays
// for a fraction of a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "audio/music_player.h"
#include "audio/openal_output.h"
#include "audio/wave_recording.h"
#include "test_support.h"

namespace {

void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

double Rms(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, v.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += double{v[i]} * v[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

double Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, v.size());
  float peak = 0;
  for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(v[i]));
  return peak;
}

class WaveTest : public ::testing::Test {
 protected:
  TestGame t;
  Game& g = t.g;

  void SetUp() override {
    WaveFile();  // before the first device opens
    g.roots.data_dir = FERRODUNE_TEST_DATA;
    g.sound.open_output = OpenOpenAlOutput;
    g.settings.enable_sound = true;
    g.settings.enable_music = false;
  }
  // Opens the device, runs `play`, records for `ms`, closes.
  template <class F>
  Recording Record(int ms, F play) {
    InitSound(g);
    if (g.sound.output == nullptr) return {};
    play();
    Wait(ms);
    FreeSound(g);
    return ReadRecording();
  }
};

// A placed sound leans to its side but never leaves the far ear silent:
// headphones would otherwise get a bomb in one ear only.
TEST_F(WaveTest, PlacedSoundsLeanToTheirSideAndReachBothEars) {
  g.settings.sound_volume = 100;
  struct Case {
    double dx, dy;
    double far_to_near_min, far_to_near_max;  // RMS of the quieter channel over the louder one
  };
  // clang-format off
  const Case cases[] = {
      { 4,  0, 0.15, 0.5},   // beside the player, to the right
      {-12, 0, 0.15, 0.5},   // far off to the left
      {-3, -3, 0.2,  0.8},   // up and to the left
      { 0,  4, 0.9,  1.0},   // straight below: both ears alike
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.dx << ", " << c.dy);
    const Recording r = Record(350, [&] { PlaySoundAt(g, SoundId::Explosion, c.dx, c.dy); });
    ASSERT_GT(r.left.size(), 4000u) << "no recording: is OpenAL Soft's wave backend there?";
    const double left = Rms(r.left), right = Rms(r.right);
    const double near = std::max(left, right), far = std::min(left, right);
    ASSERT_GT(near, 0.001);
    if (c.dx > 0) {
      EXPECT_GT(right, left);
    } else if (c.dx < 0) {
      EXPECT_GT(left, right);
    }
    EXPECT_GE(far / near, c.far_to_near_min);
    EXPECT_LE(far / near, c.far_to_near_max);
  }
}

TEST_F(WaveTest, EffectVolumeScalesTheLevel) {
  g.settings.sound_volume = 100;
  const Recording full = Record(300, [&] { PlaySound(g, SoundId::Explosion); });
  g.settings.sound_volume = 50;
  const Recording half = Record(300, [&] { PlaySound(g, SoundId::Explosion); });
  ASSERT_GT(Peak(full.left), 0.05);
  EXPECT_NEAR(Peak(half.left) / Peak(full.left), 0.5, 0.06);
  EXPECT_NEAR(Peak(half.right) / Peak(full.right), 0.5, 0.06);
}

TEST_F(WaveTest, CapsHoldOnTheDevice) {
  InitSound(g);
  AudioOutput* out = g.sound.output.get();
  ASSERT_NE(out, nullptr);
  for (const SoundTableRow& row : {kSoundTable[0], kSoundTable[20]}) {
    SCOPED_TRACE(row.file);
    std::vector<ChannelHandle> channels;
    for (int i = 0; i < row.max_playbacks + 3; ++i) {
      channels.push_back(out->GetChannel(g.sound.samples[static_cast<size_t>(row.id)], false));
      out->Play(channels.back(), false);
    }
    int playing = 0;
    for (ChannelHandle ch : channels) playing += out->State(ch) == ChannelState::Playing;
    EXPECT_EQ(playing, row.max_playbacks);
  }
  FreeSound(g);
}

// A tone that swells steadily over four seconds, as the menu theme: where it
// resumes shows where it was paused.
TEST_F(WaveTest, PausedMenuThemeResumesWhereItWas) {
  TempDir data;
  std::filesystem::create_directories(data.path() + "/music");
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;  // the reader goes by content, not by name
    SNDFILE* f = sf_open((data.path() + "/music/main theme.ogg").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> frames;
    for (int i = 0; i < 4 * 44100; ++i) {
      const double t = i / 44100.0;
      const float v = static_cast<float>((0.05 + 0.2 * t) * std::sin(2 * M_PI * 440 * t));
      frames.push_back(v);
      frames.push_back(v);
    }
    sf_writef_float(f, frames.data(), 4 * 44100);
    sf_close(f);
  }
  g.roots.data_dir = data.path();
  g.settings.enable_sound = false;
  g.settings.enable_music = true;
  g.settings.music_volume = 100;
  InitMusic(g);
  PlayMenuMusic(g);
  Wait(1200);
  ToggleMenuMusic(g);  // into a mission
  Wait(500);
  ToggleMenuMusic(g);  // back to the menu
  Wait(400);
  FreeSound(g);
  const Recording r = ReadRecording();
  ASSERT_GT(r.left.size(), 44100u);
  // 10 ms blocks: find the pause, the level just before it and just after it.
  const size_t block = 441;
  std::vector<double> level;
  for (size_t at = 0; at + block <= r.left.size(); at += block) level.push_back(Peak(r.left, at, at + block));
  const double start = *std::find_if(level.begin(), level.end(), [](double v) { return v > 0.001; });
  size_t gap = 0;
  while (gap < level.size() && !(level[gap] < 0.001 && gap > 10 && level[gap - 5] > 0.001)) ++gap;
  ASSERT_LT(gap, level.size()) << "no pause heard";
  size_t after = gap;
  while (after < level.size() && level[after] < 0.001) ++after;
  ASSERT_LT(after + 3, level.size()) << "never resumed";
  const double before_pause = level[gap - 3], after_resume = level[after + 3];
  EXPECT_GT(before_pause, 2 * start);
  EXPECT_NEAR(after_resume / before_pause, 1.0, 0.15) << "resumed at another place";
}

// The power of one frequency over a stretch (Goertzel), as an amplitude.
double ToneLevel(const std::vector<float>& v, size_t from, size_t to, double hz, int rate) {
  const double k = 2 * std::cos(2 * M_PI * hz / rate);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < to && i < v.size(); ++i) {
    const double s0 = v[i] + k * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double n = static_cast<double>(std::min(to, v.size()) - from);
  return n > 0 ? 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / n : 0;
}

// 200 effects at once, twice as many as there are voices, over a mission
// theme: the theme (a plain 440 Hz tone here, looping every 1.5 s) plays on
// through the burst and after it, without a gap.
TEST_F(WaveTest, ThemePlaysOnThroughABurstOfEffects) {
  TempDir data;
  std::filesystem::create_directories(data.path() + "/music");
  std::filesystem::copy(std::string(FERRODUNE_TEST_DATA) + "/sound", data.path() + "/sound");
  const double tone = 440;
  {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open((data.path() + "/music/theme_00.ogg").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // A whole number of periods, so the loop joins without a click.
    const int frames = 44100 * 3 / 2;
    std::vector<float> pcm;
    for (int i = 0; i < frames; ++i) {
      const float v = static_cast<float>(0.2 * std::sin(2 * M_PI * tone * i / 44100.0));
      pcm.push_back(v);
      pcm.push_back(v);
    }
    sf_writef_float(f, pcm.data(), frames);
    sf_close(f);
  }
  g.roots.data_dir = data.path();
  g.settings.enable_music = true;
  g.settings.sound_volume = 100;
  g.settings.music_volume = 100;
  InitSound(g);
  ASSERT_NE(g.sound.output, nullptr);
  InitMusic(g);
  PlayFirstTheme(g);
  Wait(700);
  for (int i = 0; i < 200; ++i) {
    const SoundTableRow& row = kSoundTable[static_cast<size_t>(i) % kSoundTable.size()];
    if (!row.looping) PlaySoundAt(g, row.id, (i % 9) - 4, (i % 5) - 2);
  }
  Wait(3000);  // the longest effect is 2.2 s
  FreeSound(g);
  const Recording r = ReadRecording();
  ASSERT_GT(r.left.size(), static_cast<size_t>(3 * r.rate));
  const size_t block = static_cast<size_t>(r.rate) / 100;
  size_t start = 0;
  while (start + block < r.left.size() && Peak(r.left, start, start + block) < 0.02) start += block;
  const size_t rate = static_cast<size_t>(r.rate);
  const double before = ToneLevel(r.left, start + rate / 10, start + rate / 2, tone, r.rate);
  const double after = ToneLevel(r.left, r.left.size() - rate / 2, r.left.size() - rate / 20, tone, r.rate);
  ASSERT_GT(before, 0.05) << "the theme never started";
  EXPECT_NEAR(after / before, 1.0, 0.25) << "the theme did not play on after the burst";
  // No block falls silent from the theme's start to the end of the recording.
  for (size_t at = start; at + block <= r.left.size() - rate / 20; at += block)
    ASSERT_GT(Peak(r.left, at, at + block), 0.05) << "a gap at " << static_cast<double>(at) / r.rate << " s";
}

}  // namespace
