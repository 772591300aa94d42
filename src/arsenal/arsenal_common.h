#pragma once
// Small helpers shared by the players, bombs and blasts.
#include "game/game.h"

inline MapCell& CellAt(Game& g, int c, int r) { return g.mission.map.cell(c, r); }
inline const MapCell& CellAt(const Game& g, int c, int r) { return g.mission.map.cell(c, r); }

// A free slot of a fixed pool; when it is full, the slot its rotating index
// names is freed and taken.
template <typename Pool>
int TakeSlotEvicting(Pool& pool) {
  for (size_t i = 0; i < pool.slots.size(); ++i)
    if (!pool.slots[i].active) return static_cast<int>(i);
  const int slot = pool.evict;
  pool.slots[static_cast<size_t>(slot)].active = false;
  pool.evict = (pool.evict + 1) % static_cast<int>(pool.slots.size());
  return slot;
}

// A draw from the looks stream (particle offsets and counts).
inline int FxRandom(Game& g, int n) { return g.fx_rng.random(n); }

// True when a shield (the giant's glow) lies closer to (x, y) than 110 x its scale.
inline bool ShieldNear(const Game& g, double x, double y) {
  if (!g.mission.particles) return false;
  for (const Particle& p : g.mission.particles->list()) {
    if (p.kind != ParticleKind::GiantGlow) continue;
    const double dx = p.x - x, dy = p.y - y;
    if (dx * dx + dy * dy < (110.0 * p.scale) * (110.0 * p.scale)) return true;
  }
  return false;
}
