#include "audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/voice_table.h"

namespace {

// Enough for every effect cap the game uses at once plus the music; OpenAL
// Soft mixes up to 256 by default.
constexpr int kVoices = 96;
// Ten minutes of stereo: anything longer is not a file of ours.
constexpr sf_count_t kMaxFrames = 44100LL * 600;

// A decoded theme takes 10 to 20 MB: only the last few played stay decoded.
constexpr size_t kDecodedLoops = 3;

// The mixer pans a sound wholly into one speaker once it is 30 degrees off
// centre, which is harsh in headphones. A placed sound keeps its distance (so
// it fades the same) but is turned to the front, at most this far to a side,
// where the far speaker still gets about a third of it.
constexpr double kWidestPanDegrees = 20;

struct Placed {
  float x, y, z;
};

// (x, y, z): offset from the listener, x to the right; the game's y runs down
// the screen and counts as depth, not as a side.
Placed PanLaw(float x, float y, float z) {
  const double d = std::sqrt(double{x} * x + double{y} * y + double{z} * z);
  if (d <= 0) return {0, 0, 0};
  const double angle = (x / d) * kWidestPanDegrees * M_PI / 180.0;
  return {static_cast<float>(d * std::sin(angle)), 0.0f, static_cast<float>(-d * std::cos(angle))};
}

struct Buffer {
  ALuint id = 0;
  bool loaded = false;
  std::string path;   // loops decode on first play: most themes never play in a run
  uint64_t used = 0;  // when it was last bound, for dropping the stalest loop
};

// Decodes a whole WAV or OGG file into an OpenAL buffer; false when it cannot.
bool Decode(const std::string& path, ALuint buffer) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return false;
  bool ok = info.channels >= 1 && info.channels <= 2 && info.frames > 0 && info.frames <= kMaxFrames &&
            info.samplerate >= 8000 && info.samplerate <= 192000;
  if (ok) {
    // Read as floats, a block at a time: libsndfile hands a float file's
    // samples to a short reader unscaled, which would make them silent.
    std::vector<short> pcm(static_cast<size_t>(info.frames * info.channels));
    std::vector<float> block(static_cast<size_t>(4096 * info.channels));
    sf_count_t got = 0;
    while (got < info.frames) {
      const sf_count_t n = sf_readf_float(file, block.data(), std::min<sf_count_t>(4096, info.frames - got));
      if (n <= 0) break;
      for (size_t k = 0; k < static_cast<size_t>(n * info.channels); ++k)
        pcm[static_cast<size_t>(got * info.channels) + k] =
            static_cast<short>(std::lround(std::clamp(block[k], -1.0f, 1.0f) * 32767.0f));
      got += n;
    }
    ok = got > 0;
    if (ok) {
      alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                   static_cast<ALsizei>(got * info.channels * static_cast<sf_count_t>(sizeof(short))), info.samplerate);
      ok = alGetError() == AL_NO_ERROR;
    }
  }
  sf_close(file);
  return ok;
}

class OpenAlOutput final : public VoiceTable {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context) : VoiceTable(kVoices), device_(device), context_(context) {
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    sources_.resize(kVoices);
    alGenSources(kVoices, sources_.data());
    if (alGetError() != AL_NO_ERROR) sources_.assign(kVoices, 0);
    for (ALuint s : sources_) {
      // The listener stays at the origin: positions are offsets from player 1.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcef(s, AL_REFERENCE_DISTANCE, 1.0f);
      alSourcef(s, AL_ROLLOFF_FACTOR, 1.0f);
    }
  }

  ~OpenAlOutput() override {
    for (ALuint s : sources_) {
      if (s == 0) continue;
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
    if (sources_[0] != 0) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (Buffer& b : buffers_)
      if (b.id != 0) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  bool Usable() const { return sources_[0] != 0; }

 protected:
  bool OpenSample(int index, const std::string& path, unsigned flags) override {
    Buffer b;
    alGenBuffers(1, &b.id);
    if (alGetError() != AL_NO_ERROR) return false;
    if (flags & kSampleLoop) {
      // Checked now, decoded when first played.
      SF_INFO info{};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      if (file == nullptr) {
        alDeleteBuffers(1, &b.id);
        return false;
      }
      sf_close(file);
      b.path = path;
    } else if (!Decode(path, b.id)) {
      alDeleteBuffers(1, &b.id);
      return false;
    } else {
      b.loaded = true;
    }
    if (buffers_.size() <= static_cast<size_t>(index)) buffers_.resize(static_cast<size_t>(index) + 1);
    buffers_[static_cast<size_t>(index)] = b;
    return true;
  }

  void CloseSample(int index) override {
    Buffer& b = buffers_[static_cast<size_t>(index)];
    // A stopped source still holds its buffer, and OpenAL keeps a held buffer.
    for (ALuint s : sources_) {
      ALint held = 0;
      alGetSourcei(s, AL_BUFFER, &held);
      if (held != 0 && static_cast<ALuint>(held) == b.id) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
      }
    }
    if (b.id != 0) alDeleteBuffers(1, &b.id);
    b = {};
  }

  void BindVoice(int voice, int sample_index, unsigned flags) override {
    Buffer& b = buffers_[static_cast<size_t>(sample_index)];
    if (!b.loaded && !b.path.empty()) {
      DropIdleLoops();
      b.loaded = Decode(b.path, b.id);
      if (!b.loaded) b.path.clear();  // unreadable after all: stays silent
    }
    b.used = ++clock_;
    const ALuint s = sources_[static_cast<size_t>(voice)];
    alSourcei(s, AL_BUFFER, b.loaded ? static_cast<ALint>(b.id) : 0);
    alSourcei(s, AL_LOOPING, (flags & kSampleLoop) ? AL_TRUE : AL_FALSE);
    alSourcef(s, AL_GAIN, 1.0f);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }

  void StartVoice(int voice, bool from_start) override {
    const ALuint s = sources_[static_cast<size_t>(voice)];
    if (from_start) alSourceRewind(s);
    alSourcePlay(s);
  }

  void HaltVoice(int voice, bool pause) override {
    const ALuint s = sources_[static_cast<size_t>(voice)];
    if (pause)
      alSourcePause(s);
    else
      alSourceStop(s);
  }

  void VoiceGain(int voice, float gain) override { alSourcef(sources_[static_cast<size_t>(voice)], AL_GAIN, gain); }
  void VoiceLoop(int voice, bool looping) override {
    alSourcei(sources_[static_cast<size_t>(voice)], AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  }
  void VoicePosition(int voice, float x, float y, float z) override {
    const Placed p = PanLaw(x, y, z);
    alSource3f(sources_[static_cast<size_t>(voice)], AL_POSITION, p.x, p.y, p.z);
  }
  bool VoiceEnded(int voice) override {
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[static_cast<size_t>(voice)], AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
  }

 private:
  // Sources that hold a buffer keep it; playing or paused ones also need it.
  bool Sounding(ALuint buffer, bool detach_stopped) {
    bool sounding = false;
    for (ALuint s : sources_) {
      ALint held = 0, state = AL_STOPPED;
      alGetSourcei(s, AL_BUFFER, &held);
      if (held == 0 || static_cast<ALuint>(held) != buffer) continue;
      alGetSourcei(s, AL_SOURCE_STATE, &state);
      if (state == AL_PLAYING || state == AL_PAUSED)
        sounding = true;
      else if (detach_stopped)
        alSourcei(s, AL_BUFFER, 0);
    }
    return sounding;
  }

  // Frees the stalest decoded loops nobody is playing, to make room for one more.
  void DropIdleLoops() {
    std::vector<Buffer*> decoded;
    for (Buffer& b : buffers_)
      if (b.loaded && !b.path.empty()) decoded.push_back(&b);
    std::sort(decoded.begin(), decoded.end(), [](const Buffer* a, const Buffer* b) { return a->used < b->used; });
    size_t left = decoded.size();
    for (Buffer* b : decoded) {
      if (left < kDecodedLoops) break;
      if (Sounding(b->id, false)) continue;
      Sounding(b->id, true);
      alDeleteBuffers(1, &b->id);
      b->id = 0;
      alGenBuffers(1, &b->id);
      if (alGetError() != AL_NO_ERROR) b->path.clear();
      b->loaded = false;
      --left;
    }
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<ALuint> sources_;
  std::vector<Buffer> buffers_;
  uint64_t clock_ = 0;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenOpenAlOutput() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return nullptr;
  const ALCint attributes[] = {ALC_FREQUENCY, 44100, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  auto output = std::make_unique<OpenAlOutput>(device, context);
  if (!output->Usable()) return nullptr;
  return output;
}
