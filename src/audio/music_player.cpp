#include "audio/music_player.h"

// Filled in when this subsystem lands; the frame loop already calls it.
void InitMusic(Game&) {}
void PlayMenuMusic(Game&) {}
void ToggleMenuMusic(Game&) {}
void PlayFirstTheme(Game&) {}
void PlayMissionTheme(Game&) {}
