#pragma once
// What particles do to the players and the bombs: spikes and shots hurt, a
// kicked bomb comes to rest, the giant's remains set a bomb off. Declared here
// so the effects need no arsenal header; the arsenal implements them
// (arsenal/particle_hooks.cpp).
#include "engine/colour.h"

struct Game;

// Player `i` (1 or 2) loses one health and shows the hit.
void ParticleHurtsPlayer(Game& g, int i);
// A sliding bomb lies down again on cell (c, r) as a laid bomb.
void SettleSlidingBomb(Game& g, int owner, int power, Colour colour, int pattern, bool remote, int c, int r);
// The bomb in pool slot `slot` goes off now.
void SetOffBomb(Game& g, int slot);
// True when `owner` marks a monster's bomb (its kicked bomb shows the second sheet).
bool IsMonsterBombOwner(int owner);
