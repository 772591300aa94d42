#pragma once
// The bookkeeping every output shares: sample slots, a fixed set of voices the
// channels are handed out from, the per-sample cap and the channel states. A
// backend only fills in what a voice does with its sound.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_output.h"

class VoiceTable : public AudioOutput {
 public:
  SampleHandle LoadSample(const std::string& path, int max_playbacks, unsigned flags) final;
  void FreeSample(SampleHandle sample) final;
  ChannelHandle GetChannel(SampleHandle sample, bool only_new) final;
  void Play(ChannelHandle channel, bool restart) final;
  void Pause(ChannelHandle channel) final;
  void Stop(ChannelHandle channel) final;
  ChannelState State(ChannelHandle channel) final;
  void SetVolume(ChannelHandle channel, int volume) final;
  void SetLooping(ChannelHandle channel, bool looping) final;
  void SetPosition(ChannelHandle channel, float x, float y, float z) final;
  void Apply3D() override {}
  void SilenceAll() final;

  int VoiceCount() const { return static_cast<int>(voices_.size()); }

 protected:
  // At most 255 voices: the handle keeps the voice in its low byte.
  explicit VoiceTable(int voices);

  // Backend hooks. OpenSample decodes (or checks) the file for slot `index`.
  virtual bool OpenSample(int index, const std::string& path, unsigned flags) = 0;
  virtual void CloseSample(int index) = 0;
  virtual void BindVoice(int voice, int sample_index, unsigned flags) = 0;
  virtual void StartVoice(int voice, bool from_start) = 0;
  virtual void HaltVoice(int voice, bool pause) = 0;
  virtual void VoiceGain(int voice, float gain) = 0;
  virtual void VoiceLoop(int voice, bool looping) = 0;
  virtual void VoicePosition(int voice, float x, float y, float z) = 0;
  // True when a playing voice has reached the end of a sample that does not loop.
  virtual bool VoiceEnded(int voice) = 0;

 private:
  struct Sample {
    bool alive = false;
    int max_playbacks = 1;
    unsigned flags = 0;
  };
  struct Voice {
    uint32_t generation = 0;
    int sample = -1;  // slot index; -1 when never handed out
    ChannelState state = ChannelState::Stopped;
    bool fresh = false;    // handed out, not yet played
    bool looping = false;  // music or a map's sound loop: never taken for another sound
    uint64_t stamp = 0;    // when it was handed out, for "oldest"
  };

  int VoiceOf(ChannelHandle channel) const;
  bool Busy(int voice);
  void Release(int voice);

  std::vector<Sample> samples_;
  std::vector<Voice> voices_;
  uint64_t clock_ = 0;
};
