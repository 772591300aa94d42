#include "effects/particle_engine.h"

#include <algorithm>
#include <cmath>

#include "effects/particle_families.h"
#include "game/game.h"
#include "resources/image_loading.h"

// The generic engine: the pool, spawning, the tick and draw loops, and the
// life cycles several families share. What a kind does lives with its family.

using namespace particle_family;

namespace particle_family {

bool PointInSolid(const Game& g, int sx, int sy, bool ignore_bomb_cells) {
  // Only the cells around the point can hold it, so only they are asked.
  const int c0 = (sx + kArenaOffsetX) / kCellSize, r0 = (sy + kArenaOffsetY) / kCellSize;
  for (int r = r0 - 1; r <= r0 + 1; ++r)
    for (int c = c0 - 1; c <= c0 + 1; ++c) {
      if (!InGrid(c, r)) continue;
      const MapCell& cell = g.mission.map.cell(c, r);
      if (!cell.solid || (ignore_bomb_cells && cell.has_bomb)) continue;
      if (PointInRectIncl(Point{sx, sy}, cell.screen_rect)) return true;
    }
  return false;
}

void MoveDebris(const Game& g, Particle& p, float drag) {
  if (std::fabs(p.vx) <= 0.15f && std::fabs(p.vy) <= 0.15f) return;
  ++p.spin;
  p.x += p.vx;
  p.y += p.vy;
  p.vx /= drag;
  p.vy /= drag;
  const int sx = RoundHalfEven(p.x + 24) - kArenaOffsetX, sy = RoundHalfEven(p.y + 24) - kArenaOffsetY;
  if (PointInSolid(g, sx, sy, false)) {
    p.vx = -p.vx / 2;
    p.vy = -p.vy / 2;
  }
}

}  // namespace particle_family

namespace {

// Spawns the settings refuse.
bool Refused(const Game& g, ParticleKind kind) {
  const Settings& s = g.settings;
  const uint8_t needs = Info(kind).refused;
  if ((needs & kNeedsRain) && (!s.gfx_rain || !g.mission.map.rain_allowed)) return true;
  if ((needs & kNeedsFog) && (!s.gfx_fog || !g.mission.map.fog_allowed)) return true;
  if ((needs & kNeedsBlood) && s.enable_blood == 0) return true;
  if ((needs & kNeedsChunks) && !s.gfx_chunks) return true;
  if ((needs & kNeedsFx) && !s.gfx_fx_effects) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- spawn

int CParticleEngine::Spawn(Game& g, ParticleKind kind, double x, double y) {
  // Unused kinds do nothing and would only lie in the list for ever.
  if (!IsParticleKind(KindNumber(kind)) || Info(kind).family == ParticleFamily::Unused) return -1;
  if (Refused(g, kind)) return -1;
  Particle p;
  p.kind = kind;
  p.x = static_cast<float>(x);
  p.y = static_cast<float>(y);
  p.image = Info(kind).image;
  p.colour = Info(kind).colour;
  Init(g, p);
  list_.push_back(p);
  return static_cast<int>(list_.size()) - 1;
}

void CParticleEngine::Init(Game& g, Particle& p) {
  // Every debris kind flies off in a direction of its own.
  if (IsDebris(p.kind)) {
    p.vx = static_cast<float>(Fx(g, 1000) / 200.0 - Fx(g, 1000) / 200.0);
    p.vy = static_cast<float>(Fx(g, 1000) / 200.0 - Fx(g, 1000) / 200.0);
  }
  switch (Info(p.kind).family) {
    case ParticleFamily::FloorItem: break;  // the row says all
    case ParticleFamily::TrapOrGate: InitTrapOrGate(g, p); break;
    case ParticleFamily::WeatherAndDecor: InitWeatherAndDecor(g, p); break;
    case ParticleFamily::Combat: InitCombat(g, p); break;
    case ParticleFamily::GiantRemains: InitGiantRemains(g, p); break;
    case ParticleFamily::Minigame:  // set up by their screens
    case ParticleFamily::Unused: break;
  }
}

// ---------------------------------------------------------------- tick

bool CParticleEngine::Tick(Game& g, Particle& p) {
  switch (Info(p.kind).family) {
    case ParticleFamily::FloorItem: return TickFloorItem(g, *this, p);
    case ParticleFamily::TrapOrGate: return TickTrapOrGate(g, *this, p);
    case ParticleFamily::WeatherAndDecor: return TickWeatherAndDecor(g, *this, p);
    case ParticleFamily::Combat: return TickCombat(g, *this, p);
    case ParticleFamily::GiantRemains: return TickGiantRemains(g, *this, p);
    case ParticleFamily::Minigame:  // moved on their own screens
    case ParticleFamily::Unused: return true;
  }
  return true;
}

void CParticleEngine::UpdateParticles(Game& g) {
  if (!sets_requested_) {
    // The engine's own pictures; each set is read once per mission, whoever asks first.
    sets_requested_ = true;
    LoadBonusImages(g);
    LoadWeatherImages(g);
    LoadBombImages(g);
  }
  // Walk from the last record to the first; records spawned meanwhile are
  // appended behind and first move on the next tick. The dead are marked and
  // dropped in one pass afterwards, keeping the order of the survivors.
  constexpr ParticleKind kDead = static_cast<ParticleKind>(0xff);
  const size_t n = list_.size();
  for (size_t k = n; k-- > 0;) {
    Particle p = list_[k];
    if (p.kind == kDead) continue;
    const bool alive = Tick(g, p);
    list_[k] = p;
    if (!alive) list_[k].kind = kDead;
  }
  std::erase_if(list_, [](const Particle& p) { return p.kind == kDead; });

  UpdateWeather(g, *this);
}

int CParticleEngine::CountKind(ParticleKind kind) const {
  return static_cast<int>(
      std::count_if(list_.begin(), list_.end(), [kind](const Particle& p) { return p.kind == kind; }));
}

void CParticleEngine::RemoveKind(ParticleKind kind) {
  std::erase_if(list_, [kind](const Particle& p) { return p.kind == kind; });
}

// ---------------------------------------------------------------- draw

void CParticleEngine::Draw(Game& g, const Particle& p) const {
  switch (Info(p.kind).family) {
    case ParticleFamily::FloorItem: DrawFloorItem(g, p); break;
    case ParticleFamily::TrapOrGate: DrawTrapOrGate(g, p); break;
    case ParticleFamily::WeatherAndDecor: DrawWeatherAndDecor(g, p); break;
    case ParticleFamily::Combat: DrawCombat(g, p); break;
    case ParticleFamily::GiantRemains: DrawGiantRemains(g, p); break;
    case ParticleFamily::Minigame:  // drawn by their screens
    case ParticleFamily::Unused: break;
  }
}

void CParticleEngine::DrawParticles(Game& g, ParticleKind kind) {
  if (!IsParticleKind(KindNumber(kind))) return;
  for (const Particle& p : list_)
    if (p.kind == kind) Draw(g, p);
}

void CParticleEngine::DrawInSlot(Game& g, DrawSlot slot) {
  for (ParticleKind k : SlotKinds(slot)) DrawParticles(g, k);
}

void CParticleEngine::DrawShadows(Game& g) {
  for (ParticleKind k : ShadowKinds()) DrawParticles(g, k);
}

int SpawnParticle(Game& g, ParticleKind kind, double x, double y) {
  if (!g.mission.particles) return -1;
  return g.mission.particles->Spawn(g, kind, x, y);
}
