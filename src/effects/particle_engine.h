#pragma once
struct Game;

// Particles, floor items, score popups, gates and spike traps. One engine per
// mission or minigame, made by the screen switch.
class CParticleEngine {
 public:
  void UpdateParticles(Game& g);
  void DrawParticles(Game& g, int kind);
  int live_count() const { return 0; }
};
