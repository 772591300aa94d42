#pragma once
struct Game;

void InitSound(Game& g);
void FreeSound(Game& g);
void StartAmbientSounds(Game& g);
void UpdateAmbientSounds(Game& g);
void PlaySound(Game& g, int id);
// (dx, dy): the source's offset from player 1 over the caller's unit size.
void PlaySoundAt(Game& g, int id, double dx, double dy);
