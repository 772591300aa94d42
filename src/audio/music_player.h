#pragma once
// Music: the menu theme (paused, not stopped, while a mission runs), mission
// themes that never repeat back to back, and the titles theme of the final scene.
#include <array>

#include "audio/audio_output.h"
#include "shell/random.h"

struct Game;

inline constexpr int kThemeSlots = 51;

struct MusicTrack {
  SampleHandle sample = 0;
  ChannelHandle channel = 0;
};

struct MusicPlayer {
  MusicTrack menu;
  MusicTrack titles;
  std::array<MusicTrack, kThemeSlots> themes{};
  int theme_count = 0;
  int last_theme = -1;
  // Which theme plays never changes play, so it draws from its own stream.
  Random rng{3};
};

void InitMusic(Game& g);
void PlayMenuMusic(Game& g);
void ToggleMenuMusic(Game& g);
bool IsMenuMusicPlaying(Game& g);
void PlayMissionTheme(Game& g);
void PlayFirstTheme(Game& g);
void PlayTitlesMusic(Game& g);
// v: 0..100.
void SetMusicVolume(Game& g, int v);
void StopAllMusic(Game& g);
