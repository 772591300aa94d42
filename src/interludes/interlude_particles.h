#pragma once
// The particle kinds only the minigames spawn: the engine keeps them in its
// list, the minigame screens move and draw them. Their x, y are the centre in
// screen pixels.
#include "effects/particle_kinds.h"

struct Game;

// Spawns one of the minigame kinds (or a flash or smoke puff, whose engine
// rows place them by their cell's corner) centred at (x, y); -1 when refused.
int SpawnInterludeParticle(Game& g, ParticleKind kind, double x, double y);
// Moves the minigame kinds one tick; asteroids and stones test the craft at
// (cx, cy) with radius r and call back on a hit when `can_hit`.
struct CraftProbe {
  double cx = 0, cy = 0;
  int radius = 0;
  bool can_hit = false;
};
void StepInterludeParticles(Game& g, const CraftProbe& craft);
void DrawInterludeParticles(Game& g, ParticleKind kind);
// How close a rock's centre may come to a craft's centre before they touch.
int RockReach(float scale, int pattern, int craft_radius);
