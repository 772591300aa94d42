/*
 * Opens the shared audio output and plays effects on it, flat or placed around player 1, along
 * with the map's looping sound points. InitSound fills the sample table that PlaySound and
 * PlaySoundAt index by id. Each map goes through StartAmbientSounds, repeated UpdateAmbientSounds
 * as player 1 moves, and StopAmbientSounds; the sound points themselves carry the handles between
 * these calls.
 */
#include "audio/sound.h"

#include <cmath>

#include "game/game.h"

namespace {

constexpr const char* kSoundFolder = "data\\sound\\";

AudioOutput* EffectsOutput(Game& g) { return g.settings.enable_sound ? g.sound.output.get() : nullptr; }

int EffectVolume(const Game& g) { return g.settings.sound_volume; }

// Sound points keep handles in the map's int fields.
ChannelHandle AsChannel(int stored) { return static_cast<ChannelHandle>(stored); }

void PlaceAmbient(Game& g, AudioOutput& out, const SoundPoint& p) {
  const Player& p1 = g.mission.players.p[1];
  // A point's distance scale stretches its unit: scale x 8 world pixels.
  const double unit = 8.0 * (p.distance_scale != 0 ? std::abs(p.distance_scale) : 1);
  const ChannelHandle ch = AsChannel(p.channel);
  out.SetPosition(ch, static_cast<float>((p.x - p1.x) / unit), static_cast<float>((p.y - p1.y) / unit), 0.0f);
  out.SetVolume(ch, EffectVolume(g));
}

}  // namespace

AudioOutput* OpenAudio(Game& g) {
  if (!g.sound.opened && (g.settings.enable_sound || g.settings.enable_music)) {
    // Set before the attempt, so a failed open is not tried again until FreeSound clears the flag.
    g.sound.opened = true;
    g.sound.output = g.sound.open_output != nullptr ? g.sound.open_output() : MakeNullAudioOutput();
  }
  return g.sound.output.get();
}

void InitSound(Game& g) {
  g.sound.samples.fill(0);
  if (!g.settings.enable_sound) return;
  AudioOutput* out = OpenAudio(g);
  if (out == nullptr) return;
  for (const SoundTableRow& row : kSoundTable) {
    const unsigned flags = row.looping ? kSampleLoop : kSample3D;
    g.sound.samples[static_cast<size_t>(row.id)] =
        out->LoadSample(g.Path(std::string(kSoundFolder) + row.file), row.max_playbacks, flags);
  }
}

void FreeSound(Game& g) {
  // Sample and channel handles mean nothing without the output that issued them, so they are all
  // dropped along with it.
  g.sound.samples.fill(0);
  g.sound.ambient_samples.clear();
  g.music = MusicPlayer{};
  g.sound.output.reset();
  g.sound.opened = false;
}

void PlaySound(Game& g, int id) {
  AudioOutput* out = EffectsOutput(g);
  if (out == nullptr || id < 0 || id >= kSoundCount) return;
  // With only_new false, a sample at its playback limit gives up its oldest playback: a fourth
  // Medal cuts off the first. Volume is set before Play so that the sound does not start at full
  // gain.
  const ChannelHandle ch = out->GetChannel(g.sound.samples[static_cast<size_t>(id)], false);
  out->SetVolume(ch, EffectVolume(g));
  out->Play(ch, false);
}

void PlaySoundAt(Game& g, int id, double dx, double dy) {
  AudioOutput* out = EffectsOutput(g);
  if (out == nullptr || id < 0 || id >= kSoundCount) return;
  const ChannelHandle ch = out->GetChannel(g.sound.samples[static_cast<size_t>(id)], false);
  out->SetPosition(ch, static_cast<float>(dx), static_cast<float>(dy), 0.0f);
  out->SetVolume(ch, EffectVolume(g));
  out->Play(ch, false);
  out->Apply3D();
}

void StopAmbientSounds(Game& g) {
  // Takes the output directly, not through EffectsOutput, so loops already loaded are still freed
  // if effects have been switched off since.
  AudioOutput* out = g.sound.output.get();
  if (out == nullptr) return;
  for (SampleHandle s : g.sound.ambient_samples) out->FreeSample(s);
  g.sound.ambient_samples.clear();
  for (SoundPoint& p : g.mission.map.sound_points) p.sample = p.channel = 0;
  // SilenceAll would also stop a playing menu theme. A paused one survives it, so only the playing
  // state has to be checked.
  if (!IsMenuMusicPlaying(g)) out->SilenceAll();
}

void StartAmbientSounds(Game& g) {
  StopAmbientSounds(g);  // the previous map's loops, if nobody ended them
  AudioOutput* out = EffectsOutput(g);
  if (out == nullptr) return;
  for (SoundPoint& p : g.mission.map.sound_points) {
    if (p.sound.empty()) continue;  // refused by the map reader
    // Each point loads its own sample, so two points naming the same file both sound despite the
    // limit of one playback. Looping is set on the channel afterwards, because the sample needs
    // kSample3D for its position to count.
    const SampleHandle s = out->LoadSample(g.Path(kSoundFolder + p.sound), 1, kSample3D);
    if (s == 0) continue;
    g.sound.ambient_samples.push_back(s);
    const ChannelHandle ch = out->GetChannel(s, false);
    out->SetLooping(ch, true);
    p.sample = static_cast<int>(s);
    p.channel = static_cast<int>(ch);
    PlaceAmbient(g, *out, p);
    out->Play(ch, false);
  }
  out->Apply3D();
}

void UpdateAmbientSounds(Game& g) {
  AudioOutput* out = EffectsOutput(g);
  if (out == nullptr || g.sound.ambient_samples.empty()) return;
  for (const SoundPoint& p : g.mission.map.sound_points)
    if (p.channel != 0) PlaceAmbient(g, *out, p);
  out->Apply3D();
}

void SilenceAll(Game& g) {
  if (g.sound.output) g.sound.output->SilenceAll();
}
