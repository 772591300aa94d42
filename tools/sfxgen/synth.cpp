/*
 * Turns recipe text into finished samples and writes them as a sound file. ParseRecipe fills a
 * Recipe with layers, Render computes each layer sample by sample, sums them, joins the loop seam
 * and sets the level, and WriteSound encodes the result. They share nothing but the values passed
 * between them, so Render leans on the ranges ParseRecipe has checked, such as positive
 * frequencies and attack times.
 */
#include "synth.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "loudness.h"

namespace sfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Our own generator: the same recipe renders the same bytes on every machine.
struct Noise {
  uint32_t s;
  // A state of 0 would stay 0 for ever under shifts and xors; the added constant keeps seed 0 away
  // from it.
  explicit Noise(unsigned seed) : s(seed * 2654435761u + 12345u) {}
  double Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    // Maps the 32-bit state to -1 up to just below 1: a state of 2147483648 gives 0.
    return static_cast<double>(s) / 2147483648.0 - 1.0;
  }
};

bool ParseWave(const std::string& name, Wave& w) {
  static const std::map<std::string, Wave> kNames{
      {"sine", Wave::Sine},   {"square", Wave::Square}, {"saw", Wave::Saw},        {"triangle", Wave::Triangle},
      {"noise", Wave::Noise}, {"brown", Wave::Brown},   {"crackle", Wave::Crackle}};
  auto it = kNames.find(name);
  if (it == kNames.end()) return false;
  w = it->second;
  return true;
}

// "a" or "a -> b"
bool ReadRange(std::istringstream& in, double& a, double& b) {
  if (!(in >> a)) return false;
  b = a;
  // Remembers the place after the first number, so that a word other than the arrow is put back.
  // In "200 5" the 5 is still there for ParseRecipe to reject.
  const std::streampos at = in.tellg();
  std::string arrow;
  if (in >> arrow && arrow == "->") return static_cast<bool>(in >> b);
  in.clear();
  in.seekg(at);
  return true;
}

// Level of a layer t seconds after its start: a straight rise, a hold at 1, then an exponential
// fall. Each stage subtracts its own time, so t restarts at 0 for the next. With a decay of 0.5,
// the level 0.25 s into the fall is about 0.032, or -30 dB.
double Envelope(const Layer& l, double t) {
  if (t < 0 || t >= l.length) return 0;
  if (t < l.attack) return t / l.attack;
  t -= l.attack;
  if (t < l.hold) return 1;
  t -= l.hold;
  // -60 dB after `decay` seconds, and a short fade at the layer's end so nothing clicks.
  const double fall = std::exp(-6.907755 * t / std::max(l.decay, 1e-3));
  // t has lost attack and hold by now, so both are taken off the length too. With 2 ms left the
  // fade factor is 0.5.
  const double left = l.length - l.attack - l.hold - t;
  return fall * std::min(1.0, left / 0.004);
}

}  // namespace

bool ParseRecipe(const std::string& text, Recipe& out, std::string& error) {
  out = Recipe{};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  Layer* layer = nullptr;
  while (std::getline(lines, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) continue;
    bool ok = true;
    double unused = 0;
    if (key == "length") {
      ok = static_cast<bool>(in >> out.length) && out.length > 0 && out.length <= 30;
    } else if (key == "loudness") {
      ok = static_cast<bool>(in >> out.loudness_db) && out.loudness_db < 0 && out.loudness_db > -60;
    } else if (key == "peak") {
      ok = static_cast<bool>(in >> out.peak) && out.peak > 0 && out.peak < 1;
    } else if (key == "loop") {
      ok = static_cast<bool>(in >> out.loop_fade) && out.loop_fade > 0;
    } else if (key == "layer") {
      std::string wave;
      out.layers.emplace_back();
      // Adding a layer may move the vector's storage, so the pointer is taken afresh after each
      // one. The setting lines that follow apply to this layer.
      layer = &out.layers.back();
      // Numbering the seeds 1, 2, 3 gives noise layers different sequences unless a seed line
      // overrides it.
      layer->seed = static_cast<unsigned>(out.layers.size());
      // Uses the values read so far: length and loop lines must precede the layers that are to
      // follow them.
      layer->length = out.length + out.loop_fade;  // a loop's layers run past the seam
      ok = in >> wave && ParseWave(wave, layer->wave);
    } else if (layer == nullptr) {
      ok = false;
    } else if (key == "freq") {
      // Render divides the two and raises the ratio to a power, so neither may be 0 or negative.
      ok = ReadRange(in, layer->freq0, layer->freq1) && layer->freq0 > 0 && layer->freq1 > 0;
    } else if (key == "at") {
      ok = static_cast<bool>(in >> layer->start);
    } else if (key == "for") {
      ok = static_cast<bool>(in >> layer->length) && layer->length > 0;
      layer->event = true;
    } else if (key == "attack") {
      ok = static_cast<bool>(in >> layer->attack) && layer->attack > 0;
    } else if (key == "hold") {
      ok = static_cast<bool>(in >> layer->hold);
    } else if (key == "decay") {
      ok = static_cast<bool>(in >> layer->decay);
    } else if (key == "gain") {
      ok = static_cast<bool>(in >> layer->gain);
    } else if (key == "lowpass") {
      ok = ReadRange(in, layer->lowpass0, layer->lowpass1);
    } else if (key == "highpass") {
      ok = static_cast<bool>(in >> layer->highpass);
    } else if (key == "vibrato") {
      ok = static_cast<bool>(in >> layer->vibrato_rate >> layer->vibrato_depth);
    } else if (key == "tremolo") {
      ok = static_cast<bool>(in >> layer->tremolo_rate >> layer->tremolo_depth);
    } else if (key == "fm") {
      ok = static_cast<bool>(in >> layer->fm_ratio >> layer->fm_index);
    } else if (key == "seed") {
      ok = static_cast<bool>(in >> layer->seed);
    } else {
      ok = false;
    }
    if (ok && in >> unused) ok = false;  // nothing may follow
    if (!ok) {
      error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return false;
    }
  }
  if (out.layers.empty()) {
    error = "no layer";
    return false;
  }
  return true;
}

std::vector<float> Render(const Recipe& r) {
  const double rate = r.rate;
  const size_t total = static_cast<size_t>(std::lround((r.length + r.loop_fade) * rate));
  // Loops keep steady layers apart from events: the two join the seam differently.
  std::vector<double> mix(total, 0.0), events(total, 0.0);
  for (const Layer& l : r.layers) {
    std::vector<double>& into = l.event && r.loop_fade > 0 ? events : mix;
    Noise noise(l.seed);
    double phase = 0, mod_phase = 0, brown = 0, lp = 0, hp_in = 0, hp_out = 0, crackle = 0;
    const size_t first = static_cast<size_t>(std::max(0.0, l.start * rate));
    const size_t count = static_cast<size_t>(l.length * rate);
    for (size_t i = 0; i < count && first + i < total; ++i) {
      const double t = static_cast<double>(i) / rate;
      const double along = t / l.length;
      // Equal times give equal ratios: a sweep from 200 to 800 passes 400 halfway.
      double f = l.freq0 * std::pow(l.freq1 / l.freq0, along);
      if (l.vibrato_rate > 0) f *= 1 + l.vibrato_depth * std::sin(2 * kPi * l.vibrato_rate * t);
      if (l.fm_ratio > 0) {
        mod_phase += l.fm_ratio * f / rate;
        f *= 1 + l.fm_index * std::sin(2 * kPi * mod_phase);
      }
      // Phase is summed step by step, not computed from t, so a changing frequency bends the wave
      // without jumps. The next line keeps it in 0..1, which the wave shapes below expect.
      phase += f / rate;
      phase -= std::floor(phase);
      double v = 0;
      switch (l.wave) {
        case Wave::Sine: v = std::sin(2 * kPi * phase); break;
        case Wave::Square: v = phase < 0.5 ? 0.7 : -0.7; break;
        case Wave::Saw: v = 2 * phase - 1; break;
        case Wave::Triangle: v = 4 * std::abs(phase - 0.5) - 1; break;
        case Wave::Noise: v = noise.Next(); break;
        case Wave::Brown:
          brown = std::clamp(brown * 0.995 + noise.Next() * 0.08, -1.0, 1.0);
          v = brown * 2.5;
          break;
        case Wave::Crackle:
          // Sparse clicks at about `freq` per second: sizzle and wet bursts.
          crackle *= 0.7;
          // The size of a draw is spread evenly over 0..1, so the chance per sample is f / rate: 1
          // in 100 for 441 at 44100. A second draw sets the click's height, as the first is known
          // to be small.
          if (std::abs(noise.Next()) < f / rate) crackle = noise.Next();
          v = crackle;
          break;
      }
      if (l.lowpass0 > 0) {
        const double cut = l.lowpass0 * std::pow(l.lowpass1 / l.lowpass0, along);
        // One-pole coefficient: 1000 Hz at 44100 gives about 0.13, so lp moves 13% of the way to
        // the input per sample.
        const double a = 1 - std::exp(-2 * kPi * cut / rate);
        lp += a * (v - lp);
        v = lp;
      }
      if (l.highpass > 0) {
        const double a = std::exp(-2 * kPi * l.highpass / rate);
        // Needs the previous input, so hp_in is updated only afterwards. A constant input adds no
        // change and dies away.
        hp_out = a * (hp_out + v - hp_in);
        hp_in = v;
        v = hp_out;
      }
      // Swings between full level and 1 - depth, starting at full.
      if (l.tremolo_rate > 0) v *= 1 - l.tremolo_depth * 0.5 * (1 - std::cos(2 * kPi * l.tremolo_rate * t));
      into[first + i] += v * l.gain * Envelope(l, t);
    }
  }
  // A loop: steady layers rendered past the end fade over the head, so the
  // seam joins two parts of one continuous sound; events ringing past the end
  // carry on at the start, as they would when the loop comes round.
  const size_t body = static_cast<size_t>(std::lround(r.length * rate));
  if (r.loop_fade > 0) {
    const size_t fade = total - body;
    for (size_t i = 0; i < fade && i < body; ++i) {
      const double w = static_cast<double>(i) / static_cast<double>(fade);
      // At i = 0 the weight is 0, so the head starts with the sample that followed the body's last
      // one. The weights sum to 1 and lead back to the head's own sound.
      mix[i] = mix[i] * w + mix[body + i] * (1 - w);
    }
    // Comes after the crossfade so events keep their full level; the modulo wraps one that runs
    // past the end.
    for (size_t i = 0; i < total; ++i) mix[i % body] += events[i];
  } else {
    // A short fade-in and out: no click where the sound starts or is cut.
    for (size_t i = 0; i < 64 && i < body; ++i) mix[i] *= static_cast<double>(i) / 64.0;
  }
  mix.resize(body);
  double peak = 0;
  for (double v : mix) peak = std::max(peak, std::abs(v));
  std::vector<float> out(mix.begin(), mix.end());
  const double loud = LoudestWindowRms(out, 1, r.rate);
  // A target of -20 dB is 0.1, so a measured 0.2 gives a scale of 0.5. Silence gets 0 and avoids
  // the division.
  double scale = loud > 0 ? std::pow(10.0, r.loudness_db / 20) / loud : 0;
  // The ceiling wins over the loudness target: a spiky sound ends up quieter than asked.
  if (peak * scale > r.peak) scale = r.peak / peak;
  for (size_t i = 0; i < mix.size(); ++i) out[i] = static_cast<float>(mix[i] * scale);
  return out;
}

bool WriteSound(const std::string& path, const std::vector<float>& mono, int rate, std::string& error) {
  // Tests the final path, since the temporary name ends in .tmp. Other endings give WAV.
  const bool ogg = path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  const std::string temp = path + ".tmp";
  SNDFILE* f = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (f == nullptr) {
    error = std::string("cannot write ") + temp + ": " + sf_strerror(nullptr);
    return false;
  }
  if (ogg) {
    double quality = 0.5;
    sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  // Small writes: the Vorbis encoder of libsndfile 1.2.0 overflows its stack on big ones.
  const sf_count_t frames = static_cast<sf_count_t>(mono.size());
  bool ok = true;
  for (sf_count_t at = 0; ok && at < frames; at += 4096) {
    const sf_count_t n = std::min<sf_count_t>(4096, frames - at);
    ok = sf_writef_float(f, mono.data() + at, n) == n;
  }
  // Closing finishes the file, so it must come before the rename puts it in place.
  sf_close(f);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace sfx
