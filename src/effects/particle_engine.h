#pragma once
// Particles, floor items, score popups, gates and spike traps: every short-lived
// thing of a mission or minigame that is not a player, monster, bomb or blast.
// One engine per mission or minigame, made by the screen switch; what a
// particle does is decided by its kind, whose row in effects/particle_kinds.h
// holds what every step asks of it.
#include <cstdint>
#include <span>
#include <vector>

#include "effects/particle_kinds.h"
#include "engine/colour.h"
#include "engine/sprite.h"

struct Game;

const SpriteImage& FxSprite(const Game& g, FxImage image);

// Field order and types as the game keeps them; x, y are world pixels.
struct Particle {
  ParticleKind kind = ParticleKind::Unused0;
  float x = 0, y = 0;
  float vx = 0, vy = 0;
  FxImage image = FxImage::None;
  uint16_t pattern = 0;
  Colour colour = 0xffffffff;
  int32_t spin = 0;  // rotation; score popups keep their monster flag here
  float scale = 1.0f;
  int32_t heading = 0;
  int32_t life = 0;
  uint16_t timer = 0;
  float speed = 0;
  int32_t aux1 = 0, aux2 = 0;
  int32_t cell_col = 0, cell_row = 0;
  int32_t step_delay = 0;
  uint8_t flag = 0;
};

// Values a spawner sets just before Spawn for the kinds that need more than a position.
struct SpawnParams {
  int32_t value = 0;
  Colour colour = 0;
  int32_t variant = 0;
  uint8_t flag = 0;
  int32_t extra1 = 0, extra2 = 0;
};

struct RainShower {
  bool active = false;
  uint16_t counter = 0;
};

// The particle state that outlives each engine (owned by Game).
struct ParticleShared {
  SpawnParams params;
  RainShower shower;
  bool boss_lock = false;  // the reviving giant lives: boss gates stay shut
  bool blood_shower = false;
};

class CParticleEngine {
 public:
  // Appends a particle of `kind` at (x, y), unless the settings refuse it.
  // The index of the new record (valid until the next UpdateParticles), or -1.
  int Spawn(Game& g, ParticleKind kind, double x, double y);
  void UpdateParticles(Game& g);
  void DrawParticles(Game& g, ParticleKind kind);
  // Every kind of one slot of the mission frame, in its order.
  void DrawInSlot(Game& g, DrawSlot slot);
  // The kinds that cast shadows, drawn as their shadows.
  void DrawShadows(Game& g);
  // Eleven rays and eleven sparks (pick-up rays and sparks, or the fireworks).
  void PickupFlash(Game& g, double x, double y);
  void AwardFireworks(Game& g, double x, double y);

  int live_count() const { return static_cast<int>(list_.size()); }
  const std::vector<Particle>& list() const { return list_; }
  std::vector<Particle>& list() { return list_; }
  int CountKind(ParticleKind kind) const;
  // Live score popups with the monster flag set whose wall flag is `wall`.
  int CountMonsterPopups(bool wall) const;
  // Drops every particle of `kind` (used when a map object is taken back).
  void RemoveKind(ParticleKind kind);

 private:
  void Init(Game& g, Particle& p);
  // False when the particle died this tick.
  bool Tick(Game& g, Particle& p);
  void Draw(Game& g, const Particle& p) const;
  void Burst(Game& g, double x, double y, ParticleKind ray, ParticleKind spark);

  std::vector<Particle> list_;
  bool sets_requested_ = false;
};

// Spawn through the current engine; -1 when there is none or it refuses.
int SpawnParticle(Game& g, ParticleKind kind, double x, double y);
// A score popup of `points` in `colour` with its two flags.
int SpawnScorePopup(Game& g, double x, double y, int points, bool monster, bool wall, Colour colour);

// True for the particle kinds that are bonus items lying on the floor.
bool IsBonusKind(ParticleKind kind);
