#pragma once
// Sound effects from text recipes: layers of oscillators or noise, each with
// its own envelope, pitch sweep, filters and modulation, mixed and written as
// WAV or OGG Vorbis. The recipe language is described in assets/sound/README.md.
#include <string>
#include <vector>

namespace sfx {

enum class Wave { Sine, Square, Saw, Triangle, Noise, Brown, Crackle };

struct Layer {
  Wave wave = Wave::Sine;
  double start = 0, length = 1;        // seconds within the sound
  double freq0 = 440, freq1 = 440;     // exponential sweep over the layer
  double attack = 0.005, decay = 0.5;  // decay: time to fall to -60 dB after the attack
  double hold = 0;                     // full level between attack and decay
  double gain = 1;
  double lowpass0 = 0, lowpass1 = 0;           // Hz, swept; 0 = open
  double highpass = 0;                         // Hz; 0 = open
  double vibrato_rate = 0, vibrato_depth = 0;  // Hz, fraction of the frequency
  double tremolo_rate = 0, tremolo_depth = 0;  // Hz, 0..1
  double fm_ratio = 0, fm_index = 0;           // a sine modulator on the frequency
  unsigned seed = 1;
  bool event = false;  // given its own length: in a loop it wraps round the seam
};

struct Recipe {
  double length = 1;
  int rate = 44100;
  // Every effect is scaled to one loudness (the RMS of its loudest 300 ms, in
  // dBFS), so none stands out of the set; its peak stays under the ceiling.
  double loudness_db = -18;
  double peak = 0.95;
  double loop_fade = 0;  // seconds: the tail is folded over the head for a seamless loop
  std::vector<Layer> layers;
};

// Reads a recipe; false with a message naming the line on a mistake.
bool ParseRecipe(const std::string& text, Recipe& out, std::string& error);
std::vector<float> Render(const Recipe& r);
// WAV (16-bit) or OGG Vorbis by the file's extension, written whole or not at all.
bool WriteSound(const std::string& path, const std::vector<float>& mono, int rate, std::string& error);

}  // namespace sfx
