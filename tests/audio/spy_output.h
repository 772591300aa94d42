/*
 * Stands in for the audio device in tests: it plays nothing and keeps a record per channel that a
 * test can read back. Open is installed as the game's output factory and leaves a pointer to the
 * new spy in last. Loading hands out sample handles, GetChannel makes a fresh record for one, and
 * the per-channel calls then edit that record, ignoring unknown handles.
 */
#pragma once
// An output that remembers what the game asked of each channel.
#include <map>
#include <string>
#include <vector>

#include "audio/audio_output.h"

class SpyOutput : public AudioOutput {
 public:
  struct Channel {
    SampleHandle sample = 0;
    ChannelState state = ChannelState::Stopped;
    int volume = 100;
    bool looping = false;
    float x = 0, y = 0, z = 0;
  };
  std::vector<std::string> loaded;  // paths, in load order
  // Entries are never erased and map nodes do not move, so a Channel pointer stays valid while
  // more channels are added.
  std::map<ChannelHandle, Channel> channels;
  int apply3d = 0;

  // The last spy the factory made, for the test to look at.
  static inline SpyOutput* last = nullptr;
  static inline int opened = 0;
  static std::unique_ptr<AudioOutput> Open() {
    ++opened;
    auto spy = std::make_unique<SpyOutput>();
    // Does not own the spy: the pointer dangles once the returned output is destroyed.
    last = spy.get();
    return spy;
  }

  SampleHandle LoadSample(const std::string& path, int, unsigned) override {
    loaded.push_back(path);
    // The handle is the path's position counted from 1, so the third load returns 3 for loaded[2]
    // and 0 stays free to mean no sample.
    return static_cast<SampleHandle>(loaded.size());
  }
  void FreeSample(SampleHandle) override {}
  ChannelHandle GetChannel(SampleHandle sample, bool) override {
    if (sample == 0) return 0;
    const ChannelHandle ch = static_cast<ChannelHandle>(channels.size() + 1);
    channels[ch].sample = sample;
    return ch;
  }
  Channel* Find(ChannelHandle ch) {
    auto it = channels.find(ch);
    return it == channels.end() ? nullptr : &it->second;
  }
  void Play(ChannelHandle ch, bool) override {
    if (Channel* c = Find(ch)) c->state = ChannelState::Playing;
  }
  void Pause(ChannelHandle ch) override {
    if (Channel* c = Find(ch); c != nullptr && c->state == ChannelState::Playing) c->state = ChannelState::Paused;
  }
  void Stop(ChannelHandle ch) override {
    if (Channel* c = Find(ch)) c->state = ChannelState::Stopped;
  }
  ChannelState State(ChannelHandle ch) override {
    Channel* c = Find(ch);
    return c != nullptr ? c->state : ChannelState::Stopped;
  }
  void SetVolume(ChannelHandle ch, int v) override {
    if (Channel* c = Find(ch)) c->volume = v;
  }
  void SetLooping(ChannelHandle ch, bool looping) override {
    if (Channel* c = Find(ch)) c->looping = looping;
  }
  void SetPosition(ChannelHandle ch, float x, float y, float z) override {
    if (Channel* c = Find(ch)) *c = {c->sample, c->state, c->volume, c->looping, x, y, z};
  }
  void Apply3D() override { ++apply3d; }
  // Paused channels are left alone, which lets paused menu music survive a map clear.
  void SilenceAll() override {
    for (auto& [ch, c] : channels)
      if (c.state == ChannelState::Playing) c.state = ChannelState::Stopped;
  }
  // The newest channel of a sample, or null.
  Channel* Newest(SampleHandle sample) {
    Channel* found = nullptr;
    // Handles grow with each channel and the map iterates in ascending order, so the last match is
    // the newest.
    for (auto& [ch, c] : channels)
      if (c.sample == sample) found = &c;
    return found;
  }
};
