#pragma once
// What the game asks of an audio output: samples decoded once at load, a few
// channels per sample, volume, looping and a place in 3-D space around a
// listener that never moves. Handles are plain numbers; 0 is "none", and every
// call on 0 or on a handle whose channel was since reused does nothing.
#include <cstdint>
#include <memory>
#include <string>

using SampleHandle = uint32_t;
using ChannelHandle = uint32_t;

// The values the game compares against: stopped 0, playing 1, paused 3.
enum class ChannelState : int { Stopped = 0, Playing = 1, Paused = 3 };

enum SampleFlags : unsigned {
  kSampleFlat = 0,
  kSample3D = 1u << 0,    // placed around the listener; the file must be mono to be placed
  kSampleLoop = 1u << 1,  // repeats until stopped
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // WAV or OGG Vorbis from a file; 0 when it is missing or unreadable.
  // max_playbacks caps the channels of this sample that sound at once.
  virtual SampleHandle LoadSample(const std::string& path, int max_playbacks, unsigned flags) = 0;
  virtual void FreeSample(SampleHandle sample) = 0;
  // A channel for the sample. When all its playbacks are taken, the oldest is
  // reused, or with only_new nothing (0) is given.
  virtual ChannelHandle GetChannel(SampleHandle sample, bool only_new) = 0;
  // Starts, or resumes a paused channel; restart plays from the beginning.
  virtual void Play(ChannelHandle channel, bool restart) = 0;
  virtual void Pause(ChannelHandle channel) = 0;
  virtual void Stop(ChannelHandle channel) = 0;
  virtual ChannelState State(ChannelHandle channel) = 0;
  virtual void SetVolume(ChannelHandle channel, int volume) = 0;  // 0..100
  virtual void SetLooping(ChannelHandle channel, bool looping) = 0;
  virtual void SetPosition(ChannelHandle channel, float x, float y, float z) = 0;
  // Makes the position changes since the last call audible together.
  virtual void Apply3D() = 0;
  // Stops every playing channel at once; paused ones stay paused so the menu
  // music can still resume where it was.
  virtual void SilenceAll() = 0;
};

using AudioOutputFactory = std::unique_ptr<AudioOutput> (*)();

// No output at all: keeps the bookkeeping (handles, caps, states) so the game
// and the tests behave as with a device, but never opens one.
std::unique_ptr<AudioOutput> MakeNullAudioOutput();
