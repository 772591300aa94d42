#pragma once
// The profile's settings file as the running game reads and writes it, and what
// a setting changes outside the record the moment it is set.
#include <cstdint>

#include "shell/settings.h"

struct Game;

void ReadDisplayLook(Game& g);
void WriteDisplayLook(Game& g);
void ReadVolumes(Game& g);
void WriteVolumes(Game& g);
// Writes the rows of `groups` (SaveGroup bits) to the profile's file; before the
// profile is known (autoexec) they stay in memory only.
void SaveProfileSettings(Game& g, uint8_t groups);
// The music playing, the window and the picture follow their rows at once; the
// simulation reads the record as it goes.
void ApplySetting(Game& g, const SettingRow& row);
