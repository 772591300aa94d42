#pragma once
// What the particle engine shares with the files of its families, and each
// family's spawn, tick and draw step. Private to effects/: it needs the whole
// game context. A family's steps only ever see kinds of that family.
#include <cmath>
#include <numbers>

#include "effects/particle_engine.h"
#include "game/game.h"

namespace particle_family {

// Rain, fog and most effects only decorate: they draw from the looks stream.
inline int Fx(Game& g, int n) { return g.fx_rng.random(n); }

inline int Alpha(const Particle& p) { return static_cast<int>(p.colour >> 24); }
// Alpha steps wrap inside the top byte like the 32-bit sums they are; each
// kind's start value and step are chosen so that its end test meets exactly.
inline void AddAlpha(Particle& p, int n) { p.colour += static_cast<uint32_t>(n) * 0x01000000u; }

inline constexpr double kDegToRad = std::numbers::pi / 180.0;
inline double PolarX(int heading) { return std::sin((heading + 90) * kDegToRad); }
inline double PolarY(int heading) { return std::cos((heading + 90) * kDegToRad); }

inline bool PlayerAlive(const Game& g, int i) {
  const Player& p = g.mission.players.p[static_cast<size_t>(i)];
  return p.present && p.health > 0;
}

// The 32 x 32 middle of the cell whose top-left corner is (x, y), in screen pixels.
inline Rect ItemBox(double x, double y) {
  return Rect{RoundHalfEven(x + 8) - kArenaOffsetX, RoundHalfEven(y + 8) - kArenaOffsetY,
              RoundHalfEven(x + 40) - kArenaOffsetX, RoundHalfEven(y + 40) - kArenaOffsetY};
}

// True when the screen point lies in the rectangle of a solid cell (edges in).
bool PointInSolid(const Game& g, int sx, int sy, bool ignore_bomb_cells);

// Velocity, slowing and the bounce off walls shared by every debris kind.
void MoveDebris(const Game& g, Particle& p, float drag);

inline const ParticleKindInfo& Info(ParticleKind kind) { return KindInfo(kind); }
inline bool IsCorpse(ParticleKind kind) { return Info(kind).body == ParticleBody::Corpse; }
inline bool IsStain(ParticleKind kind) { return Info(kind).body == ParticleBody::Stain; }
inline bool IsDebris(ParticleKind kind) { return Info(kind).body == ParticleBody::Debris; }

// Bonus and score items on the floor (floor_items.cpp). They need no set-up
// beyond their row. Tick is false when the item was taken.
bool TickFloorItem(Game& g, CParticleEngine& engine, Particle& p);
void DrawFloorItem(Game& g, const Particle& p);

// Spike traps, gates and the kicked bomb (traps_and_gates.cpp).
void InitTrapOrGate(Game& g, Particle& p);
bool TickTrapOrGate(Game& g, CParticleEngine& engine, Particle& p);
void DrawTrapOrGate(Game& g, const Particle& p);

// Rain, fog, marks and star bursts (weather_and_decor.cpp).
void InitWeatherAndDecor(Game& g, Particle& p);
bool TickWeatherAndDecor(Game& g, CParticleEngine& engine, Particle& p);
void DrawWeatherAndDecor(Game& g, const Particle& p);
// Once a tick after the particles moved: fog banks and rain showers.
void UpdateWeather(Game& g, CParticleEngine& engine);

// Stains, corpses, debris, shrapnel, smoke, flames, shots and popups (combat_effects.cpp).
void InitCombat(Game& g, Particle& p);
bool TickCombat(Game& g, CParticleEngine& engine, Particle& p);
void DrawCombat(Game& g, const Particle& p);

// The fallen giant's pieces and remains (giant_remains.cpp).
void InitGiantRemains(Game& g, Particle& p);
bool TickGiantRemains(Game& g, CParticleEngine& engine, Particle& p);
void DrawGiantRemains(Game& g, const Particle& p);

}  // namespace particle_family
