/*
 * Loads and plays the looping tracks: menu, titles and the numbered mission themes. InitMusic must
 * run first to fill in the samples; the play functions then go through Start, which takes a
 * channel, plays it and applies the volume setting. After loading, every function gets its device
 * from MusicOutput, so with music disabled or no device open the calls do nothing.
 */
#include "audio/music_player.h"

#include <cstdio>
#include <string>

#include "audio/sound.h"
#include "game/game.h"

namespace {

AudioOutput* MusicOutput(Game& g) { return g.settings.enable_music ? g.sound.output.get() : nullptr; }

std::string ThemePath(int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "data\\music\\theme_%02d.ogg", slot);
  return name;
}

// A missing file leaves sample 0, which yields channel 0, and the output ignores that handle. The
// volume must follow GetChannel, since binding a voice on the device resets its gain to full.
void Start(Game& g, AudioOutput& out, MusicTrack& t) {
  t.channel = out.GetChannel(t.sample, true);
  out.Play(t.channel, true);
  SetMusicVolume(g, g.settings.music_volume);
}

}  // namespace

void InitMusic(Game& g) {
  g.music.menu = g.music.titles = {};
  g.music.themes.fill({});
  g.music.theme_count = 0;
  g.music.last_theme = -1;
  if (!g.settings.enable_music) return;
  // With effects off the device is not open yet; music alone still wants it.
  AudioOutput* out = OpenAudio(g);
  if (out == nullptr) return;
  // Loops at most once each: a theme never plays over itself.
  g.music.menu.sample = out->LoadSample(g.Path("data\\music\\main theme.ogg"), 1, kSampleLoop);
  g.music.titles.sample = out->LoadSample(g.Path("data\\music\\titles.ogg"), 1, kSampleLoop);
  for (int i = 0; i < kThemeSlots; ++i) {
    MusicTrack& t = g.music.themes[static_cast<size_t>(i)];
    t.sample = out->LoadSample(g.Path(ThemePath(i)), 1, kSampleLoop);
    // PlayMissionTheme uses this count as its bound on slot numbers, so the files must be numbered
    // from 00 without gaps.
    if (t.sample != 0) ++g.music.theme_count;
  }
}

void PlayMenuMusic(Game& g) {
  if (AudioOutput* out = MusicOutput(g)) Start(g, *out, g.music.menu);
}

void ToggleMenuMusic(Game& g) {
  AudioOutput* out = MusicOutput(g);
  if (out == nullptr) return;
  const ChannelHandle ch = g.music.menu.channel;
  // Pause has no effect on a stopped or outdated channel; the second State check below catches
  // that case and starts the theme afresh.
  if (out->State(ch) == ChannelState::Paused)
    out->Play(ch, false);
  else
    out->Pause(ch);
  if (out->State(ch) == ChannelState::Stopped) PlayMenuMusic(g);
}

bool IsMenuMusicPlaying(Game& g) {
  AudioOutput* out = MusicOutput(g);
  return out != nullptr && out->State(g.music.menu.channel) == ChannelState::Playing;
}

void PlayMissionTheme(Game& g) {
  AudioOutput* out = MusicOutput(g);
  if (out == nullptr) return;
  MusicPlayer& m = g.music;
  int k = 0;
  // Three is the least that leaves a choice: k is 1 + random(2), so after theme 1 the loop can end
  // on 2. With two themes only 1 could be drawn, and the loop would never end once it had played.
  if (m.theme_count >= 3) {
    do k = 1 + m.rng.random(m.theme_count - 1);
    while (k == m.last_theme);
  } else if (m.theme_count == 2) {
    k = 1;  // too few themes to avoid a repeat: the one mission theme there is
  }         // one file: theme 00 is all there is; none: k = 0 is a null sample
  m.last_theme = k;
  Start(g, *out, m.themes[static_cast<size_t>(k)]);
}

void PlayFirstTheme(Game& g) {
  if (AudioOutput* out = MusicOutput(g)) Start(g, *out, g.music.themes[0]);
}

void PlayTitlesMusic(Game& g) {
  if (AudioOutput* out = MusicOutput(g)) Start(g, *out, g.music.titles);
}

void SetMusicVolume(Game& g, int v) {
  AudioOutput* out = MusicOutput(g);
  if (out == nullptr) return;
  out->SetVolume(g.music.menu.channel, v);
  out->SetVolume(g.music.titles.channel, v);
  // Handles that have gone out of date are ignored, so all slots can be visited without tracking
  // which theme is on.
  for (const MusicTrack& t : g.music.themes) out->SetVolume(t.channel, v);
}

void StopAllMusic(Game& g) {
  AudioOutput* out = MusicOutput(g);
  if (out == nullptr) return;
  out->Stop(g.music.menu.channel);
  out->Stop(g.music.titles.channel);
  for (const MusicTrack& t : g.music.themes) out->Stop(t.channel);
}
