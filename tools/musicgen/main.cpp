// musicgen SCORE.mid OUT.ogg SOUNDFONT.sf2: plays a MIDI score through
// FluidSynth and writes it as a seamless OGG Vorbis loop. The loop is exactly
// as long as the score; what rings on after its end (reverb, released notes)
// is added onto the head, where it would sound when the loop comes round.
#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBlock = 64;                  // frames per render step
constexpr int kTailFrames = kRate * 4;      // long enough for the reverb to die away
constexpr int kMaxFrames = kRate * 60 * 5;  // no score of ours is longer
constexpr float kPeak = 0.89f;              // -1 dB: never clips, even after Vorbis

struct Synth {
  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  ~Synth() {
    if (player != nullptr) delete_fluid_player(player);
    if (synth != nullptr) delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
};

// How long the score plays, in seconds: up to its last note's end (the end
// of a track may come a little later), at its first tempo. 0 when unreadable.
double ScoreSeconds(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) { return at + 2 <= b.size() ? (b[at] << 8) | b[at + 1] : 0; };
  auto u32 = [&](size_t at) {
    return at + 4 <= b.size() ? (uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3] : 0u;
  };
  if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd") return 0;
  const int division = u16(12);
  if (division <= 0 || division >= 0x8000) return 0;  // frames-per-second timing is not ours
  uint32_t tempo = 500000, last_end = 0;
  bool tempo_seen = false;
  size_t at = 8 + u32(4);
  while (at + 8 <= b.size()) {
    const size_t end = std::min(b.size(), at + 8 + u32(at + 4));
    const bool track = std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4) == "MTrk";
    size_t p = at + 8;
    uint32_t tick = 0;
    unsigned char status = 0;
    auto vlq = [&] {
      uint32_t v = 0;
      for (int i = 0; i < 4 && p < end; ++i) {
        v = (v << 7) | (b[p] & 0x7f);
        if (!(b[p++] & 0x80)) break;
      }
      return v;
    };
    while (track && p < end) {
      tick += vlq();
      if (p >= end) break;
      if (b[p] & 0x80) status = b[p++];
      if (status == 0xff) {
        const unsigned char type = p < end ? b[p++] : 0;
        const uint32_t len = vlq();
        if (type == 0x51 && len == 3 && p + 3 <= end && !tempo_seen) {
          tempo = (uint32_t{b[p]} << 16) | (b[p + 1] << 8) | b[p + 2];
          tempo_seen = true;
        }
        p += len;
      } else if (status == 0xf0 || status == 0xf7) {
        p += vlq();
      } else {
        const int kind = status >> 4;
        const bool off = kind == 8 || (kind == 9 && p + 1 < end && b[p + 1] == 0);
        if (off) last_end = std::max(last_end, tick);
        p += (kind == 0xc || kind == 0xd) ? 1 : 2;
      }
    }
    at = end;
  }
  return static_cast<double>(last_end) / division * tempo / 1e6;
}

bool WriteOgg(const std::string& path, const std::vector<float>& stereo) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  const std::string temp = path + ".tmp";
  SNDFILE* f = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  double quality = 0.4;
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  // Small writes: the Vorbis encoder of libsndfile 1.2.0 overflows its stack on big ones.
  const sf_count_t frames = static_cast<sf_count_t>(stereo.size() / 2);
  bool ok = true;
  for (sf_count_t at = 0; ok && at < frames; at += 4096) {
    const sf_count_t n = std::min<sf_count_t>(4096, frames - at);
    ok = sf_writef_float(f, stereo.data() + at * 2, n) == n;
  }
  sf_close(f);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: musicgen SCORE.mid OUT.ogg SOUNDFONT.sf2\n");
    return 2;
  }
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);  // quiet about the sound font's quirks
  Synth s;
  fluid_settings_setnum(s.settings, "synth.sample-rate", kRate);
  fluid_settings_setnum(s.settings, "synth.gain", 0.5);
  fluid_settings_setint(s.settings, "synth.reverb.active", 1);
  fluid_settings_setint(s.settings, "synth.chorus.active", 1);
  // A wide, fairly long room: the music sits behind the effects.
  fluid_settings_setnum(s.settings, "synth.reverb.room-size", 0.55);
  fluid_settings_setnum(s.settings, "synth.reverb.width", 0.6);
  fluid_settings_setnum(s.settings, "synth.reverb.level", 0.35);
  fluid_settings_setint(s.settings, "player.reset-synth", 0);
  // Read only the instruments a score uses from the 140 MB sound font.
  fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 1);
  s.synth = new_fluid_synth(s.settings);
  if (s.synth == nullptr || fluid_synth_sfload(s.synth, argv[3], 1) == FLUID_FAILED) {
    std::fprintf(stderr, "musicgen: cannot load the sound font %s\n", argv[3]);
    return 1;
  }
  s.player = new_fluid_player(s.synth);
  if (fluid_player_add(s.player, argv[1]) != FLUID_OK || fluid_player_play(s.player) != FLUID_OK) {
    std::fprintf(stderr, "musicgen: cannot play %s\n", argv[1]);
    return 1;
  }
  const double seconds = ScoreSeconds(argv[1]);
  if (seconds < 1 || seconds > kMaxFrames / kRate) {
    std::fprintf(stderr, "musicgen: %s is not a score of 1 s to 5 min\n", argv[1]);
    return 1;
  }
  const size_t body = static_cast<size_t>(std::lround(seconds * kRate));
  std::vector<float> left, right;
  std::vector<float> l(kBlock), r(kBlock);
  auto render = [&] {
    fluid_synth_write_float(s.synth, kBlock, l.data(), 0, 1, r.data(), 0, 1);
    left.insert(left.end(), l.begin(), l.end());
    right.insert(right.end(), r.begin(), r.end());
  };
  while (left.size() < body + kTailFrames) render();
  std::vector<float> stereo(body * 2);
  for (size_t i = 0; i < left.size(); ++i) {
    stereo[(i % body) * 2] += left[i];
    stereo[(i % body) * 2 + 1] += right[i];
  }
  float peak = 0;
  for (float v : stereo) peak = std::max(peak, std::abs(v));
  if (peak > 0)
    for (float& v : stereo) v *= kPeak / peak;
  if (!WriteOgg(argv[2], stereo)) {
    std::fprintf(stderr, "musicgen: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("musicgen: %s, %.1f s\n", argv[2], static_cast<double>(body) / kRate);
  return 0;
}
