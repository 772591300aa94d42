#pragma once
// The audio output on OpenAL Soft, decoding with libsndfile. Only the game
// binary and the audio tests link it.
#include <memory>

#include "audio/audio_output.h"

// The default output device at 44100 Hz; null when none opens.
std::unique_ptr<AudioOutput> OpenOpenAlOutput();

// Whether the default output device opens now (it is closed again at once);
// the launcher asks before the game runs.
bool AudioDevicePresent();
