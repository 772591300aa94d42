#include "audio/sound.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void InitSound(Game&) {}
void FreeSound(Game&) {}
void StartAmbientSounds(Game&) {}
void UpdateAmbientSounds(Game&) {}
void PlaySound(Game&, int) {}
void PlaySoundAt(Game&, int, double, double) {}
