#include "audio/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/voice_table.h"

namespace {

// Enough for every effect cap the game uses at once plus the music; OpenAL
// Soft mixes up to 256 by default.
constexpr int kVoices = 96;
// Ten minutes of stereo: anything longer is not a file of ours.
constexpr sf_count_t kMaxFrames = 44100LL * 600;

// Loops (the themes, the minigames' engine and tune) are streamed: a theme
// decoded whole took 400 ms, a frozen screen at every mission start. A
// worker thread keeps this much queued ahead of each playing loop.
constexpr int kStreamBuffers = 6;
constexpr sf_count_t kStreamFrames = 8192;  // about 0.19 s a buffer at 44100 Hz
constexpr auto kStreamerPeriod = std::chrono::milliseconds(10);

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

bool Readable(const SF_INFO& info) {
  return info.channels >= 1 && info.channels <= 2 && info.frames > 0 && info.frames <= kMaxFrames &&
         info.samplerate >= 8000 && info.samplerate <= 192000;
}

ALenum Format(int channels) { return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16; }

// Up to `frames` frames as 16-bit samples appended to pcm; the number read.
// Read as floats: libsndfile hands a float file's samples to a short reader
// unscaled, which would make them silent.
sf_count_t ReadPcm(SNDFILE* file, int channels, sf_count_t frames, std::vector<short>& pcm) {
  std::vector<float> block(static_cast<size_t>(4096 * channels));
  sf_count_t got = 0;
  while (got < frames) {
    const sf_count_t n = sf_readf_float(file, block.data(), std::min<sf_count_t>(4096, frames - got));
    if (n <= 0) break;
    for (size_t k = 0; k < static_cast<size_t>(n * channels); ++k)
      pcm.push_back(static_cast<short>(std::lround(std::clamp(block[k], -1.0f, 1.0f) * 32767.0f)));
    got += n;
  }
  return got;
}

// A whole WAV or OGG file, decoded; false when it cannot be.
bool DecodeWhole(const std::string& path, std::vector<short>& pcm, SF_INFO& info) {
  info = {};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return false;
  bool ok = Readable(info);
  if (ok) {
    pcm.reserve(static_cast<size_t>(info.frames * info.channels));
    ok = ReadPcm(file, info.channels, info.frames, pcm) > 0;
  }
  sf_close(file);
  return ok;
}

class OpenAlOutput final : public VoiceTable {
 public:
  OpenAlOutput(ALCdevice* device, ALCcontext* context)
      : VoiceTable(kVoices), device_(device), context_(context), streams_(kVoices), feeds_(kVoices) {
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
    if (Usable()) streamer_ = std::thread([this] { Stream(); });
  }

  ~OpenAlOutput() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (streamer_.joinable()) streamer_.join();
    for (ALuint s : sources_) {
      if (s == 0) continue;
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
    }
    if (sources_[0] != 0) alDeleteSources(static_cast<ALsizei>(sources_.size()), sources_.data());
    for (Feed& f : feeds_) {
      if (f.file != nullptr) sf_close(f.file);
      if (f.buffers[0] != 0) alDeleteBuffers(kStreamBuffers, f.buffers.data());
    }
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
    if (flags & kSampleLoop) {
      // Streamed when played: only checked now.
      SF_INFO info{};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      if (file == nullptr) return false;
      sf_close(file);
      if (!Readable(info)) return false;
      b.stream_path = path;
    } else {
      std::vector<short> pcm;
      SF_INFO info{};
      if (!DecodeWhole(path, pcm, info)) return false;
      std::lock_guard<std::mutex> lock(mutex_);
      alGetError();
      alGenBuffers(1, &b.id);
      if (alGetError() != AL_NO_ERROR) return false;
      alBufferData(b.id, Format(info.channels), pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(short)),
                   info.samplerate);
      if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b.id);
        return false;
      }
    }
    if (buffers_.size() <= static_cast<size_t>(index)) buffers_.resize(static_cast<size_t>(index) + 1);
    buffers_[static_cast<size_t>(index)] = b;
    return true;
  }

  void CloseSample(int index) override {
    Buffer& b = buffers_[static_cast<size_t>(index)];
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t v = 0; v < sources_.size(); ++v) {
      const ALuint s = sources_[v];
      StreamSlot& st = streams_[v];
      if (st.active && st.sample == index) {
        Detach(static_cast<int>(v));
        continue;
      }
      // A stopped source still holds its buffer, and OpenAL keeps a held buffer.
      ALint held = 0;
      alGetSourcei(s, AL_BUFFER, &held);
      if (b.id != 0 && held != 0 && static_cast<ALuint>(held) == b.id) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
      }
    }
    if (b.id != 0) alDeleteBuffers(1, &b.id);
    b = {};
  }

  void BindVoice(int voice, int sample_index, unsigned flags) override {
    const Buffer& b = buffers_[static_cast<size_t>(sample_index)];
    const ALuint s = sources_[static_cast<size_t>(voice)];
    std::lock_guard<std::mutex> lock(mutex_);
    Detach(voice);
    StreamSlot& st = streams_[static_cast<size_t>(voice)];
    if (!b.stream_path.empty()) {
      st.active = true;
      st.sample = sample_index;
      st.path = b.stream_path;
      st.looping = (flags & kSampleLoop) != 0;
      st.want = Want::Stop;
      st.ended = false;
      // The stream loops itself: a looping source would replay its queue.
      alSourcei(s, AL_LOOPING, AL_FALSE);
    } else {
      alSourcei(s, AL_BUFFER, static_cast<ALint>(b.id));
      alSourcei(s, AL_LOOPING, (flags & kSampleLoop) ? AL_TRUE : AL_FALSE);
    }
    alSourcef(s, AL_GAIN, 1.0f);
    alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }

  void StartVoice(int voice, bool from_start) override {
    const ALuint s = sources_[static_cast<size_t>(voice)];
    std::unique_lock<std::mutex> lock(mutex_);
    StreamSlot& st = streams_[static_cast<size_t>(voice)];
    if (!st.active) {
      if (from_start) alSourceRewind(s);
      alSourcePlay(s);
      return;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    if (from_start) {
      // The streamer opens the file afresh and queues its head.
      alSourceStop(s);
      alSourcei(s, AL_BUFFER, 0);
      ++st.generation;
      st.ended = false;
    } else if (state == AL_PAUSED) {
      alSourcePlay(s);
    }
    st.want = Want::Play;
    lock.unlock();
    wake_.notify_all();
  }

  void HaltVoice(int voice, bool pause) override {
    const ALuint s = sources_[static_cast<size_t>(voice)];
    std::lock_guard<std::mutex> lock(mutex_);
    StreamSlot& st = streams_[static_cast<size_t>(voice)];
    if (st.active) st.want = pause ? Want::Pause : Want::Stop;
    if (pause)
      alSourcePause(s);
    else
      alSourceStop(s);
  }

  void VoiceGain(int voice, float gain) override {
    std::lock_guard<std::mutex> lock(mutex_);
    alSourcef(sources_[static_cast<size_t>(voice)], AL_GAIN, gain);
  }
  void VoiceLoop(int voice, bool looping) override {
    std::lock_guard<std::mutex> lock(mutex_);
    StreamSlot& st = streams_[static_cast<size_t>(voice)];
    if (st.active)
      st.looping = looping;
    else
      alSourcei(sources_[static_cast<size_t>(voice)], AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
  }
  void VoicePosition(int voice, float x, float y, float z) override {
    const Placed p = PanLaw(x, y, z);
    std::lock_guard<std::mutex> lock(mutex_);
    alSource3f(sources_[static_cast<size_t>(voice)], AL_POSITION, p.x, p.y, p.z);
  }
  bool VoiceEnded(int voice) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const StreamSlot& st = streams_[static_cast<size_t>(voice)];
    if (st.active) return st.ended;
    ALint state = AL_STOPPED;
    alGetSourcei(sources_[static_cast<size_t>(voice)], AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
  }

 private:
  struct Buffer {
    ALuint id = 0;            // a decoded effect
    std::string stream_path;  // or a loop, streamed from its file
  };

  enum class Want { Stop, Play, Pause };

  // A voice playing a streamed loop: what the game asked for. Guarded by mutex_.
  struct StreamSlot {
    bool active = false;
    int sample = -1;
    std::string path;
    bool looping = true;
    uint32_t generation = 0;  // a new one when bound again or restarted: start from the file's head
    Want want = Want::Stop;
    bool ended = false;  // a stream that does not loop has played out
  };

  // The streamer's own state of a voice: its open file and its buffers.
  struct Feed {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    uint32_t generation = ~0u;
    bool at_end = false;
    std::array<ALuint, kStreamBuffers> buffers{};
    std::vector<ALuint> free;  // not queued on the source
  };

  // Takes a voice's stream away, so its source can hold something else; under mutex_.
  void Detach(int voice) {
    const ALuint s = sources_[static_cast<size_t>(voice)];
    StreamSlot& st = streams_[static_cast<size_t>(voice)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    if (st.active) {
      st.active = false;
      st.want = Want::Stop;
      ++st.generation;
    }
  }

  // The worker: opens, decodes and queues each streamed voice's file, holding
  // the lock only for the mixer's calls, never while decoding.
  void Stream() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
      wake_.wait_for(lock, kStreamerPeriod);
      for (size_t v = 0; v < streams_.size() && !quit_; ++v) Feed1(static_cast<int>(v), lock);
    }
  }

  void Feed1(int voice, std::unique_lock<std::mutex>& lock) {
    StreamSlot& st = streams_[static_cast<size_t>(voice)];
    Feed& f = feeds_[static_cast<size_t>(voice)];
    const ALuint s = sources_[static_cast<size_t>(voice)];
    if (!st.active) {
      if (f.file != nullptr) {
        sf_close(f.file);
        f.file = nullptr;
      }
      f.generation = ~0u;
      return;
    }
    const uint32_t generation = st.generation;
    if (f.generation != generation) {
      // Bound again or restarted: the game thread has emptied the source's queue.
      const std::string path = st.path;
      lock.unlock();
      if (f.file != nullptr) sf_close(f.file);
      f.info = {};
      f.file = sf_open(path.c_str(), SFM_READ, &f.info);
      if (f.file != nullptr && !Readable(f.info)) {
        sf_close(f.file);
        f.file = nullptr;
      }
      lock.lock();
      if (f.buffers[0] == 0) {
        alGenBuffers(kStreamBuffers, f.buffers.data());
        if (alGetError() != AL_NO_ERROR) f.buffers.fill(0);
      }
      if (st.generation != generation || !st.active) return;  // changed meanwhile: the next pass
      f.generation = generation;
      f.at_end = f.file == nullptr || f.buffers[0] == 0;
      f.free.assign(f.buffers.begin(), f.buffers.end());
    }
    ALint processed = 0;
    alGetSourcei(s, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
      ALuint b = 0;
      alSourceUnqueueBuffers(s, 1, &b);
      if (b != 0) f.free.push_back(b);
    }
    if (!f.free.empty() && !f.at_end && st.want != Want::Stop) {
      const bool looping = st.looping;
      std::vector<std::vector<short>> chunks;
      lock.unlock();
      for (size_t k = 0; k < f.free.size() && !f.at_end; ++k) {
        std::vector<short> pcm;
        ReadChunk(f, looping, pcm);
        if (!pcm.empty()) chunks.push_back(std::move(pcm));
      }
      lock.lock();
      if (st.generation != generation || !st.active) return;
      for (const std::vector<short>& pcm : chunks) {
        const ALuint b = f.free.back();
        f.free.pop_back();
        alBufferData(b, Format(f.info.channels), pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(short)),
                     f.info.samplerate);
        alSourceQueueBuffers(s, 1, &b);
      }
    }
    ALint state = AL_STOPPED, queued = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    alGetSourcei(s, AL_BUFFERS_QUEUED, &queued);
    if (st.want == Want::Play && state != AL_PLAYING) {
      // Starting, or running dry on a loaded machine: play what is queued.
      if (queued > 0)
        alSourcePlay(s);
      else if (f.at_end)
        st.ended = true;
    }
    alGetError();  // the worker's own mistakes stay its own
  }

  // One buffer's worth from the feed's file; a loop goes on from the head.
  static void ReadChunk(Feed& f, bool looping, std::vector<short>& pcm) {
    sf_count_t got = 0;
    bool wrapped = false;
    while (got < kStreamFrames) {
      const sf_count_t n = ReadPcm(f.file, f.info.channels, kStreamFrames - got, pcm);
      got += n;
      if (got >= kStreamFrames) break;
      // The end of the file: round again, unless an empty read follows a wrap.
      if (!looping || (n == 0 && wrapped) || sf_seek(f.file, 0, SEEK_SET) < 0) {
        f.at_end = true;
        break;
      }
      wrapped = true;
    }
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<ALuint> sources_;
  std::vector<Buffer> buffers_;  // game thread only
  // Every call into the mixer from either thread, and the stream slots, under this.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool quit_ = false;
  std::vector<StreamSlot> streams_;
  std::vector<Feed> feeds_;  // the streamer's only
  std::thread streamer_;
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

bool AudioDevicePresent() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr) return false;
  alcCloseDevice(device);
  return true;
}
