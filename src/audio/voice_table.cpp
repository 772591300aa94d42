/*
 * Shares a fixed set of voices among all samples and tracks which are playing, paused or free,
 * leaving the real sound work to the virtual hooks of a derived output. A caller loads a sample,
 * gets a channel for it, then plays, pauses or stops that channel. Channel calls first pass
 * through VoiceOf, which rejects handles whose voice has since been given to someone else. The end
 * of a sound is noticed only when a call asks VoiceEnded.
 */
#include "audio/voice_table.h"

#include <algorithm>

namespace {
// A channel handle holds the voice number plus one in its low 8 bits and the voice's generation
// above them: voice 4 in generation 3 is 3 * 256 + 5 = 773. Zero is thus free to mean no channel,
// and the table is limited to 255 voices.
constexpr uint32_t kVoiceBits = 8;
constexpr uint32_t kVoiceMask = (1u << kVoiceBits) - 1;
}  // namespace

VoiceTable::VoiceTable(int voices) : voices_(static_cast<size_t>(std::clamp(voices, 1, 255))) {}

SampleHandle VoiceTable::LoadSample(const std::string& path, int max_playbacks, unsigned flags) {
  const int index = static_cast<int>(samples_.size());
  // A failed load adds no entry, so the next sample tries the same index. Freed entries stay in
  // place as dead ones, which keeps later handles valid.
  if (!OpenSample(index, path, flags)) return 0;
  samples_.push_back({true, std::max(1, max_playbacks), flags});
  return static_cast<SampleHandle>(index + 1);
}

void VoiceTable::FreeSample(SampleHandle sample) {
  if (sample == 0 || sample > samples_.size() || !samples_[sample - 1].alive) return;
  const int index = static_cast<int>(sample - 1);
  // Voices let go of the sample before CloseSample destroys its data.
  for (size_t v = 0; v < voices_.size(); ++v)
    if (voices_[v].sample == index) Release(static_cast<int>(v));
  samples_[sample - 1].alive = false;
  CloseSample(index);
}

int VoiceTable::VoiceOf(ChannelHandle channel) const {
  const uint32_t v = channel & kVoiceMask;
  if (v == 0 || v > voices_.size()) return -1;
  const Voice& voice = voices_[v - 1];
  if (voice.sample < 0 || voice.generation != channel >> kVoiceBits) return -1;
  return static_cast<int>(v - 1);
}

// Playing, paused, or just handed out and about to play. A voice handed out
// and then forgotten counts as free once every voice has been handed out since.
bool VoiceTable::Busy(int v) {
  Voice& voice = voices_[static_cast<size_t>(v)];
  if (voice.sample < 0) return false;
  // With 64 voices, one handed out at stamp 10 stays reserved up to clock 73 and counts as free
  // from 74, unless Play or Stop clears fresh first.
  if (voice.fresh) return clock_ - voice.stamp < voices_.size();
  if (voice.state == ChannelState::Playing && VoiceEnded(v)) voice.state = ChannelState::Stopped;
  return voice.state != ChannelState::Stopped;
}

void VoiceTable::Release(int v) {
  Voice& voice = voices_[static_cast<size_t>(v)];
  if (voice.state != ChannelState::Stopped) HaltVoice(v, false);
  voice.state = ChannelState::Stopped;
  voice.sample = -1;
  voice.fresh = false;
  voice.looping = false;
  // This is what makes every handle given out earlier for the voice fail in VoiceOf.
  ++voice.generation;
}

ChannelHandle VoiceTable::GetChannel(SampleHandle sample, bool only_new) {
  if (sample == 0 || sample > samples_.size() || !samples_[sample - 1].alive) return 0;
  const int index = static_cast<int>(sample - 1);
  const Sample& s = samples_[static_cast<size_t>(index)];
  // One pass gathers the candidates; age is the order of handing out, not of starting to play.
  int taken = 0, oldest_own = -1, free_voice = -1, oldest_any = -1;
  for (int v = 0; v < static_cast<int>(voices_.size()); ++v) {
    const Voice& voice = voices_[static_cast<size_t>(v)];
    const bool busy = Busy(v);
    if (!busy) {
      // A voice nobody ever held is the cheapest to take.
      if (free_voice < 0 || voice.sample < 0) free_voice = v;
      continue;
    }
    if (voice.sample == index) {
      ++taken;
      if (oldest_own < 0 || voice.stamp < voices_[static_cast<size_t>(oldest_own)].stamp) oldest_own = v;
    }
    // Only a one-shot effect gives its voice up: a theme (playing, or paused
    // under a mission) and a map's loops would never be started again.
    if (!voice.looping && voice.state != ChannelState::Paused &&
        (oldest_any < 0 || voice.stamp < voices_[static_cast<size_t>(oldest_any)].stamp))
      oldest_any = v;
  }
  int chosen = -1;
  // At the sample's limit, a caller either gets nothing or takes over that sample's oldest voice,
  // so one effect cannot crowd out the rest. Below the limit a free voice comes first, then the
  // oldest one-shot of any sample. If all voices are looping or paused, the result is 0.
  if (taken >= s.max_playbacks) {
    if (only_new) return 0;
    chosen = oldest_own;
  } else {
    chosen = free_voice >= 0 ? free_voice : oldest_any;
  }
  if (chosen < 0) return 0;
  Release(chosen);
  Voice& voice = voices_[static_cast<size_t>(chosen)];
  voice.sample = index;
  voice.fresh = true;
  // Set already at hand-out, so a loop cannot lose its voice to another sound before Play is
  // called.
  voice.looping = (s.flags & kSampleLoop) != 0;
  voice.stamp = ++clock_;
  BindVoice(chosen, index, s.flags);
  return (voice.generation << kVoiceBits) | static_cast<uint32_t>(chosen + 1);
}

void VoiceTable::Play(ChannelHandle channel, bool restart) {
  const int v = VoiceOf(channel);
  if (v < 0) return;
  Voice& voice = voices_[static_cast<size_t>(v)];
  // A one-shot that ran out is still recorded as Playing; without this update, playing it again
  // without restart would return early and stay silent.
  if (voice.state == ChannelState::Playing && VoiceEnded(v)) voice.state = ChannelState::Stopped;
  const bool from_start = restart || voice.state == ChannelState::Stopped;
  if (voice.state == ChannelState::Playing && !from_start) return;
  StartVoice(v, from_start);
  voice.state = ChannelState::Playing;
  voice.fresh = false;
}

void VoiceTable::Pause(ChannelHandle channel) {
  const int v = VoiceOf(channel);
  if (v < 0 || State(channel) != ChannelState::Playing) return;
  HaltVoice(v, true);
  voices_[static_cast<size_t>(v)].state = ChannelState::Paused;
}

void VoiceTable::Stop(ChannelHandle channel) {
  const int v = VoiceOf(channel);
  if (v < 0) return;
  Voice& voice = voices_[static_cast<size_t>(v)];
  if (voice.state != ChannelState::Stopped) HaltVoice(v, false);
  // The voice keeps its sample and generation, so the same handle can be played again until
  // GetChannel hands the voice to another caller.
  voice.state = ChannelState::Stopped;
  voice.fresh = false;
}

ChannelState VoiceTable::State(ChannelHandle channel) {
  const int v = VoiceOf(channel);
  if (v < 0) return ChannelState::Stopped;
  Voice& voice = voices_[static_cast<size_t>(v)];
  if (voice.state == ChannelState::Playing && VoiceEnded(v)) voice.state = ChannelState::Stopped;
  return voice.state;
}

void VoiceTable::SetVolume(ChannelHandle channel, int volume) {
  const int v = VoiceOf(channel);
  if (v >= 0) VoiceGain(v, static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f);
}

void VoiceTable::SetLooping(ChannelHandle channel, bool looping) {
  const int v = VoiceOf(channel);
  if (v < 0) return;
  // Recorded here as well as in the device, because GetChannel reads it to decide which voices may
  // be taken over.
  voices_[static_cast<size_t>(v)].looping = looping;
  VoiceLoop(v, looping);
}

void VoiceTable::SetPosition(ChannelHandle channel, float x, float y, float z) {
  const int v = VoiceOf(channel);
  // Samples loaded without kSample3D stay flat, whatever position is asked for. The index is valid
  // here because VoiceOf rejects voices with no sample.
  if (v >= 0 && (samples_[static_cast<size_t>(voices_[static_cast<size_t>(v)].sample)].flags & kSample3D))
    VoicePosition(v, x, y, z);
}

void VoiceTable::SilenceAll() {
  for (size_t v = 0; v < voices_.size(); ++v) {
    Voice& voice = voices_[v];
    // Paused voices keep their place for a later resume, and voices handed out but not yet started
    // are still Stopped, so they are passed over too.
    if (voice.state != ChannelState::Playing) continue;
    HaltVoice(static_cast<int>(v), false);
    voice.state = ChannelState::Stopped;
  }
}
