#pragma once
struct Game;

void InitSound(Game& g);
void FreeSound(Game& g);
void StartAmbientSounds(Game& g);
void UpdateAmbientSounds(Game& g);
void PlaySound(Game& g, int id);
