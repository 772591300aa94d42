// The bookkeeping every output shares, on the null output: handles, caps and
// channel states.
#include <gtest/gtest.h>

#include "audio/audio_output.h"
#include "test_support.h"

namespace {

class NullOutputTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<AudioOutput> out = MakeNullAudioOutput();
  std::string file = dir.Write("beep.wav", "not decoded by the null output");
};

TEST_F(NullOutputTest, CapStealsTheOldestOrRefusesANewOne) {
  struct Case {
    int cap, plays;
    bool only_new;
    int playing, refused;
  };
  // clang-format off
  const Case cases[] = {
      {5, 7, false, 5, 0},
      {5, 7, true,  5, 2},
      {1, 3, false, 1, 0},
      {3, 3, true,  3, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cap " << c.cap << ", plays " << c.plays << ", only_new " << c.only_new);
    const SampleHandle s = out->LoadSample(file, c.cap, kSample3D);
    ASSERT_NE(s, 0u);
    std::vector<ChannelHandle> channels;
    int refused = 0;
    for (int i = 0; i < c.plays; ++i) {
      const ChannelHandle ch = out->GetChannel(s, c.only_new);
      if (ch == 0) {
        ++refused;
        continue;
      }
      out->Play(ch, false);
      channels.push_back(ch);
    }
    int playing = 0;
    for (ChannelHandle ch : channels) playing += out->State(ch) == ChannelState::Playing;
    EXPECT_EQ(playing, c.playing);
    EXPECT_EQ(refused, c.refused);
    // When a channel was taken over, the newest ones are the ones still sounding.
    EXPECT_EQ(out->State(channels.back()), ChannelState::Playing);
    out->FreeSample(s);
    for (ChannelHandle ch : channels) EXPECT_EQ(out->State(ch), ChannelState::Stopped);
  }
}

TEST_F(NullOutputTest, NullAndStaleHandlesAreHarmless) {
  EXPECT_EQ(out->LoadSample(dir.path() + "/missing.wav", 10, kSample3D), 0u);
  EXPECT_EQ(out->LoadSample(dir.path(), 10, kSample3D), 0u);  // a folder
  EXPECT_EQ(out->GetChannel(0, false), 0u);
  EXPECT_EQ(out->GetChannel(12345, false), 0u);
  for (ChannelHandle ch : {0u, 1u, 0xffffffffu}) {
    out->Play(ch, true);
    out->Pause(ch);
    out->SetVolume(ch, 50);
    out->SetLooping(ch, true);
    out->SetPosition(ch, 1, 2, 0);
    out->Stop(ch);
    EXPECT_EQ(out->State(ch), ChannelState::Stopped);
  }
  // A handle whose voice went to another sample no longer reaches it.
  const SampleHandle s = out->LoadSample(file, 1, kSample3D);
  const ChannelHandle old_ch = out->GetChannel(s, false);
  out->Play(old_ch, false);
  const ChannelHandle new_ch = out->GetChannel(s, false);
  out->Play(new_ch, false);
  out->Stop(old_ch);
  out->Pause(old_ch);
  EXPECT_EQ(out->State(old_ch), ChannelState::Stopped);
  EXPECT_EQ(out->State(new_ch), ChannelState::Playing);
  out->FreeSample(s);
  out->FreeSample(s);  // twice
}

TEST_F(NullOutputTest, PauseResumeAndSilenceAll) {
  const SampleHandle music = out->LoadSample(file, 1, kSampleLoop);
  const SampleHandle effect = out->LoadSample(file, 10, kSample3D);
  const ChannelHandle menu = out->GetChannel(music, true);
  out->Play(menu, true);
  EXPECT_EQ(out->GetChannel(music, true), 0u) << "a theme never plays over itself";
  out->Pause(menu);
  EXPECT_EQ(out->State(menu), ChannelState::Paused);
  const ChannelHandle shot = out->GetChannel(effect, false);
  out->Play(shot, false);
  out->SilenceAll();
  EXPECT_EQ(out->State(shot), ChannelState::Stopped);
  EXPECT_EQ(out->State(menu), ChannelState::Paused) << "the menu music must still resume where it was";
  out->Play(menu, false);
  EXPECT_EQ(out->State(menu), ChannelState::Playing);
}

// Effects fill every voice; a paused theme keeps its own.
TEST_F(NullOutputTest, EffectsNeverTakeAPausedThemesVoice) {
  const SampleHandle music = out->LoadSample(file, 1, kSampleLoop);
  const ChannelHandle menu = out->GetChannel(music, true);
  out->Play(menu, true);
  out->Pause(menu);
  std::vector<SampleHandle> effects;
  for (int i = 0; i < 30; ++i) effects.push_back(out->LoadSample(file, 10, kSample3D));
  for (int round = 0; round < 10; ++round)
    for (SampleHandle s : effects) out->Play(out->GetChannel(s, false), false);
  EXPECT_EQ(out->State(menu), ChannelState::Paused);
}

// Hundreds of effects at once, more than there are voices: the theme and a
// map's loop keep sounding, and each new effect takes the oldest effect's voice.
TEST_F(NullOutputTest, ABurstOfEffectsStealsOnlyEffects) {
  const SampleHandle theme = out->LoadSample(file, 1, kSampleLoop);
  const SampleHandle point = out->LoadSample(file, 1, kSample3D);  // a sound point, made looping
  const ChannelHandle music = out->GetChannel(theme, true);
  out->Play(music, true);
  const ChannelHandle loop = out->GetChannel(point, false);
  out->SetLooping(loop, true);
  out->Play(loop, false);
  std::vector<SampleHandle> effects;
  for (int i = 0; i < 22; ++i) effects.push_back(out->LoadSample(file, 10, kSample3D));
  std::vector<ChannelHandle> played;
  for (int round = 0; round < 10; ++round)
    for (SampleHandle s : effects) {
      played.push_back(out->GetChannel(s, false));
      out->Play(played.back(), false);
    }
  EXPECT_EQ(out->State(music), ChannelState::Playing);
  EXPECT_EQ(out->State(loop), ChannelState::Playing);
  // The null output has 64 voices: the two loops and the newest 62 effects.
  const size_t sounding = 62;
  for (size_t i = 0; i < played.size(); ++i)
    EXPECT_EQ(out->State(played[i]), i + sounding < played.size() ? ChannelState::Stopped : ChannelState::Playing)
        << "effect " << i;
  // A theme started after the burst still finds a voice, from an effect.
  const SampleHandle titles = out->LoadSample(file, 1, kSampleLoop);
  const ChannelHandle late = out->GetChannel(titles, true);
  out->Play(late, true);
  EXPECT_EQ(out->State(late), ChannelState::Playing);
  EXPECT_EQ(out->State(music), ChannelState::Playing);
  EXPECT_EQ(out->State(played[played.size() - sounding]), ChannelState::Stopped);
}

}  // namespace
