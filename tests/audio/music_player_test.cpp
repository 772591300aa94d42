// The music player on the null output: which theme plays when, and nothing
// at all with music switched off.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "audio/spy_output.h"
#include "test_support.h"

namespace {

// Each test writes its theme files first and then calls InitMusic, because the theme count and
// slots come from what is in the folder at that point. Results are read from the channel states in
// g.sound.output.
class MusicTest : public ::testing::Test {
 protected:
  TestGame t;
  Game& g = t.g;

  void SetUp() override {
    g.settings.enable_sound = false;  // music opens the output by itself
    g.settings.enable_music = true;
    t.dir.Write("data/music/main theme.ogg", "menu");
    t.dir.Write("data/music/titles.ogg", "titles");
  }
  // Names run theme_00, theme_01 and so on, so file number i is expected in slot i.
  void WriteThemes(int count) {
    for (int i = 0; i < count; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "data/music/theme_%02d.ogg", i);
      t.dir.Write(name, "theme");
    }
  }
  bool Playing(const MusicTrack& track) { return g.sound.output->State(track.channel) == ChannelState::Playing; }
  // The slots sounding now.
  std::vector<int> ThemesPlaying() {
    std::vector<int> slots;
    for (int i = 0; i < kThemeSlots; ++i)
      if (Playing(g.music.themes[static_cast<size_t>(i)])) slots.push_back(i);
    return slots;
  }
  // What the switch into the next mission does to the music: the map clear
  // silences the old theme while the menu music is paused, then a new one starts.
  int NextMission() {
    SilenceAll(g);
    PlayMissionTheme(g);
    const std::vector<int> playing = ThemesPlaying();
    EXPECT_LE(playing.size(), 1u);
    return playing.empty() ? -1 : playing[0];
  }
};

TEST_F(MusicTest, MissionThemesNeverRepeatAndSkipTheOasisTheme) {
  WriteThemes(4);
  InitMusic(g);
  EXPECT_EQ(g.music.theme_count, 4);
  std::set<int> seen;
  int last = -1;
  for (int mission = 0; mission < 40; ++mission) {
    const int now = NextMission();
    EXPECT_NE(now, last);
    // Four files fill slots 0 to 3. Slot 0 is kept for PlayFirstTheme, which leaves 1 to 3 for
    // missions.
    EXPECT_GE(now, 1);
    EXPECT_LE(now, 3);
    seen.insert(now);
    last = now;
  }
  EXPECT_EQ(seen.size(), 3u);
  SilenceAll(g);
  PlayFirstTheme(g);
  EXPECT_EQ(ThemesPlaying(), std::vector<int>{0});
}

TEST_F(MusicTest, FewThemesStillChooseOne) {
  struct Case {
    // A slot of -2 accepts either 1 or 2, and -1 means that no theme plays. With two files only
    // slot 1 is left, so it has to repeat; with one file slot 0 is used after all.
    int files, slot;
  };
  for (const Case c : {Case{3, -2}, Case{2, 1}, Case{1, 0}, Case{0, -1}}) {
    SCOPED_TRACE(c.files);
    // A new game and folder for each case, so files written for a larger count are not found by a
    // smaller one.
    TestGame fresh;
    Game& f = fresh.g;
    f.settings.enable_music = true;
    for (int i = 0; i < c.files; ++i) fresh.dir.Write("data/music/theme_0" + std::to_string(i) + ".ogg", "theme");
    InitMusic(f);
    for (int mission = 0; mission < 6; ++mission) {
      SilenceAll(f);
      PlayMissionTheme(f);  // must return even with no choice left
      int playing = -1;
      for (int i = 0; i < kThemeSlots; ++i)
        if (f.sound.output->State(f.music.themes[static_cast<size_t>(i)].channel) == ChannelState::Playing) playing = i;
      if (c.slot == -2)
        EXPECT_TRUE(playing == 1 || playing == 2) << playing;
      else
        EXPECT_EQ(playing, c.slot);
    }
  }
}

TEST_F(MusicTest, MenuMusicPausesForAMissionAndResumes) {
  WriteThemes(3);
  InitMusic(g);
  PlayMenuMusic(g);
  EXPECT_TRUE(IsMenuMusicPlaying(g));
  // Kept to compare after the second toggle: the same handle shows that the paused channel was
  // reused.
  const ChannelHandle menu = g.music.menu.channel;
  ToggleMenuMusic(g);  // into a mission
  EXPECT_EQ(g.sound.output->State(menu), ChannelState::Paused);
  EXPECT_FALSE(IsMenuMusicPlaying(g));
  PlayMissionTheme(g);
  SilenceAll(g);  // back to the menu: the map clear ends the theme
  ToggleMenuMusic(g);
  EXPECT_EQ(g.music.menu.channel, menu) << "resumed, not started again";
  EXPECT_TRUE(IsMenuMusicPlaying(g));
  EXPECT_TRUE(ThemesPlaying().empty());
}

TEST_F(MusicTest, TitlesReplaceEveryOtherTheme) {
  WriteThemes(3);
  InitMusic(g);
  PlayMenuMusic(g);
  // Leaves the menu music paused, so the Stopped check at the end shows that StopAllMusic ends
  // paused channels as well as playing ones.
  ToggleMenuMusic(g);
  PlayMissionTheme(g);
  StopAllMusic(g);
  PlayTitlesMusic(g);
  EXPECT_TRUE(Playing(g.music.titles));
  EXPECT_TRUE(ThemesPlaying().empty());
  EXPECT_EQ(g.sound.output->State(g.music.menu.channel), ChannelState::Stopped);
}

TEST_F(MusicTest, ConsoleVolumeSetsTheRunningMusic) {
  // The pointer is static and may be left from an earlier test; cleared, it can pass the null
  // check below only if this test opened a spy.
  SpyOutput::last = nullptr;
  // Must be set before InitMusic, which opens the output.
  g.sound.open_output = SpyOutput::Open;
  WriteThemes(3);
  InitMusic(g);
  PlayMenuMusic(g);
  ASSERT_NE(SpyOutput::last, nullptr);
  ConsoleRun(g, "music_volume 30", false);
  EXPECT_EQ(SpyOutput::last->channels.at(g.music.menu.channel).volume, 30);
}

TEST_F(MusicTest, WithMusicOffNothingOpensOrLoads) {
  g.settings.enable_music = false;
  WriteThemes(3);
  InitMusic(g);
  PlayMenuMusic(g);
  ToggleMenuMusic(g);
  PlayMissionTheme(g);
  PlayFirstTheme(g);
  PlayTitlesMusic(g);
  SetMusicVolume(g, 50);
  StopAllMusic(g);
  EXPECT_FALSE(IsMenuMusicPlaying(g));
  // The output stays null here, so Playing and ThemesPlaying, which dereference it, cannot be used
  // in this test.
  EXPECT_EQ(g.sound.output, nullptr);
  EXPECT_EQ(g.music.theme_count, 0);
  EXPECT_EQ(g.music.menu.sample, 0u);
}

}  // namespace
