/*
 * Creates, moves and draws the particles peculiar to the minigames inside the engine's own
 * particle list. A spawn adds an entry through the engine and then fills in speed, scale and look
 * by kind; the step moves each entry, tests rocks against the craft and removes what has expired.
 * A rock that hits spawns flashes and debris into the same list while it is being walked, which
 * dictates how the step handles entries. Other kinds are passed on to the engine with their
 * position converted.
 */
#include "interludes/interlude_particles.h"

#include <cmath>

#include "audio/sound.h"
#include "game/game.h"
#include "interludes/spaceship_minigame.h"
#include "world/map_engine.h"

namespace {

using K = ParticleKind;

// Rocks draw from g.rng because their size and speed decide hits; purely visual choices use fx_rng
// and leave that sequence untouched.
int Rnd(Game& g, int n) { return g.rng.random(n); }
int Look(Game& g, int n) { return g.fx_rng.random(n); }

void AddAlpha(Particle& p, int d) {
  const int a = ColourAlpha(p.colour) + d;
  p.colour = WithAlpha(p.colour, a < 0 ? 0 : (a > 255 ? 255 : a));
}

void Init(Game& g, Particle& p) {
  switch (p.kind) {
    case K::SpaceDust: p.speed = static_cast<float>(Look(g, 10) + 3); break;
    case K::Asteroid:
    case K::FallingStone: {
      const bool asteroid = p.kind == K::Asteroid;
      p.pattern = static_cast<uint16_t>(Rnd(g, asteroid ? 3 : 4));
      p.scale = static_cast<float>(1.0 - Rnd(g, 10) / 30.0);
      p.spin = Rnd(g, 256);
      if (asteroid) {
        // The scale runs from 1.0 down to 0.7 (a draw of 9 gives 1 - 9 / 30), which rounds to 1,
        // so the base speed is 6 - 2 = 4 plus the draw.
        p.speed = static_cast<float>(Rnd(g, 3) - 2 * static_cast<int>(std::nearbyint(p.scale)) + 6);
        p.heading = Rnd(g, 2) == 0 ? -1 : 1;
      } else {
        // Matches the 6 pixels a tick by which the canyon's scroll targets advance, so stones seem
        // to fall with the ground.
        p.speed = 6;
      }
      break;
    }
    case K::ShipExhaust:
      p.speed = static_cast<float>(Look(g, 3) + 2);
      p.colour = 0xff2080ff;
      p.scale = static_cast<float>(0.35 + Look(g, 10) / 50.0);
      break;
    case K::FarObject1:
    case K::FarObject2:
      p.speed = static_cast<float>(Look(g, 3) + 1);
      p.pattern = static_cast<uint16_t>(Look(g, 3));
      p.spin = Look(g, 256);
      break;
    case K::AsteroidChunk:
    case K::StoneChip: {
      const bool chip = p.kind == K::StoneChip;
      p.pattern = static_cast<uint16_t>(Look(g, chip ? 4 : 8));
      p.scale = static_cast<float>(chip ? Look(g, 30) / 50.0 + 0.3 : Look(g, 30) / 60.0 + 0.2);
      // Chips fly upwards, against the run; asteroid chunks burst every way.
      const double deg = chip ? 270 + Look(g, 90) - Look(g, 90) : Look(g, 360);
      const double speed = Look(g, 6) + 1;
      p.vx = static_cast<float>(std::cos(deg * M_PI / 180) * speed);
      p.vy = static_cast<float>(std::sin(deg * M_PI / 180) * speed);
      p.spin = Look(g, 256);
      p.heading = Look(g, 2) == 0 ? -3 : 3;
      break;
    }
    default: break;
  }
}

// Scatters flashes and debris where a rock burst.
void Burst(Game& g, const Particle& rock, int flashes, ParticleKind debris) {
  for (int i = 0; i < flashes; ++i)
    SpawnInterludeParticle(g, K::ExplosionFlash, rock.x + Look(g, 60) - 30, rock.y + Look(g, 60) - 30);
  for (int i = 0; i < 21; ++i) SpawnInterludeParticle(g, debris, rock.x + Look(g, 30) - 15, rock.y + Look(g, 30) - 15);
}

// False when the particle is gone.
bool Tick(Game& g, Particle& p, const CraftProbe& craft) {
  switch (p.kind) {
    case K::SpaceDust:
    case K::FarObject1:
    case K::FarObject2: p.y += p.speed; return p.y <= 600 + 100;
    case K::Asteroid:
    case K::FallingStone: {
      p.y += p.speed;
      const bool asteroid = p.kind == K::Asteroid;
      // Turns only on every fourth tick, and faster rocks turn further: speed 5 with heading -1
      // gives -5 each time.
      if (asteroid && ++p.timer % 4 == 0) p.spin += static_cast<int>(p.speed) * p.heading;
      const double dx = p.x - craft.cx, dy = p.y - craft.cy;
      if (craft.can_hit && std::sqrt(dx * dx + dy * dy) < RockReach(p.scale, p.pattern, craft.radius)) {
        const Particle rock = p;
        if (asteroid) {
          Burst(g, rock, 6, K::AsteroidChunk);
          PlaySound(g, SoundId::AsteroidCrash);
          DamageShip(g, 40);
        } else {
          Burst(g, rock, 3, K::StoneChip);
          PlaySound(g, SoundId::StoneCrash);
        }
        return false;
      }
      return p.y <= (asteroid ? 650 : 750);
    }
    case K::ShipExhaust:
      p.y += p.speed;
      if (Look(g, 6) == 0) p.x += static_cast<float>(Look(g, 3) - 1);
      // From alpha 255 a puff lasts 32 ticks at 8 a tick.
      AddAlpha(p, -8);
      return ColourAlpha(p.colour) > 0;
    case K::AsteroidChunk:
      p.x += p.vx;
      p.y += p.vy;
      p.spin += p.heading;
      AddAlpha(p, -4);
      return ColourAlpha(p.colour) > 0;
    case K::StoneChip:
      p.x += p.vx;
      p.y += p.vy;
      p.spin += p.heading;
      // Chips shrink instead of fading: one that starts at scale 0.3 lasts about 30 ticks.
      p.scale -= 0.01f;
      return p.scale > 0;
    default: return true;
  }
}

// Decides which entries are handled here and which are left to the engine. A kind added to this
// list also needs its case in Tick, where the default keeps a particle for good, and in the
// drawing switch, where the default draws nothing.
bool IsInterludeKind(ParticleKind k) {
  switch (k) {
    case K::SpaceDust:
    case K::Asteroid:
    case K::ShipExhaust:
    case K::FarObject1:
    case K::FarObject2:
    case K::AsteroidChunk:
    case K::FallingStone:
    case K::StoneChip: return true;
    default: return false;
  }
}

}  // namespace

// Pattern 1 counts as a smaller rock. At full scale it touches a craft of radius 44 at 38 + 44 =
// 82 pixels, the other patterns at 55 + 44 = 99.
int RockReach(float scale, int pattern, int craft_radius) {
  return static_cast<int>(std::nearbyint(scale * (pattern == 1 ? 38.0 : 55.0))) + craft_radius;
}

int SpawnInterludeParticle(Game& g, ParticleKind kind, double x, double y) {
  if (!IsInterludeKind(kind)) {
    // The engine's own kinds keep a cell-sized box whose middle is 24 pixels in.
    return SpawnParticle(g, kind, x + kArenaOffsetX - 24, y + kArenaOffsetY - 24);
  }
  const int i = SpawnParticle(g, kind, x, y);
  // A refused spawn gives a negative index, which must not reach the list.
  if (i >= 0) Init(g, g.mission.particles->list()[static_cast<size_t>(i)]);
  return i;
}

void StepInterludeParticles(Game& g, const CraftProbe& craft) {
  if (!g.mission.particles) return;
  // Bursts append behind; they move from the next tick on.
  constexpr ParticleKind kDead = static_cast<ParticleKind>(0xff);
  auto& list = g.mission.particles->list();
  const size_t n = list.size();
  for (size_t k = 0; k < n; ++k) {
    if (!IsInterludeKind(list[k].kind)) continue;
    // Works on a copy and writes it back by index, because a hit inside Tick spawns into this list
    // and a reference held across that could dangle.
    Particle p = list[k];
    const bool alive = Tick(g, p, craft);
    list[k] = p;
    // Dead entries are only marked here; erasing them inside the loop would shift the indices
    // still to be visited.
    if (!alive) list[k].kind = kDead;
  }
  std::erase_if(list, [](const Particle& p) { return p.kind == kDead; });
}

void DrawInterludeParticles(Game& g, ParticleKind kind) {
  if (!g.mission.particles) return;
  if (!IsInterludeKind(kind)) {
    g.mission.particles->DrawParticles(g, kind);
    return;
  }
  EngineDevice& d = g.device;
  const Images& im = g.images;
  // Each call draws a single kind, so the caller's order of calls sets which kinds lie on top.
  for (const Particle& p : g.mission.particles->list()) {
    if (p.kind != kind) continue;
    switch (kind) {
      case K::SpaceDust: d.DrawLine(p.x, p.y, p.x, p.y + p.speed * 2, 0x00ffe0d0, 0x90ffe0d0, 6); break;
      case K::Asteroid: d.DrawSpriteRotated(im.mg1_asteroid, p.x, p.y, p.spin, p.scale, p.pattern, 4); break;
      case K::ShipExhaust: d.DrawSpriteRotatedColored(im.ray_02, p.x, p.y, 0, p.scale, 0, p.colour, 7); break;
      case K::FarObject1:
        d.DrawSpriteRotatedColored(im.mg1_asteroid, p.x, p.y, p.spin, 0.12f, p.pattern, 0xff707070, 5);
        break;
      case K::FarObject2: d.DrawSpriteRotatedColored(im.mg1_mars, p.x, p.y, 0, 0.08f, 0, 0xffffb0a0, 5); break;
      case K::AsteroidChunk:
        d.DrawSpriteRotatedColored(im.mg1_chunks, p.x, p.y, p.spin, p.scale, p.pattern, p.colour, 5);
        break;
      case K::FallingStone: d.DrawSpriteRotated(im.mg2_stones, p.x, p.y, p.spin, p.scale, p.pattern, 4); break;
      case K::StoneChip: d.DrawSpriteRotated(im.mg2_chunks, p.x, p.y, p.spin, p.scale, p.pattern, 4); break;
      default: break;
    }
  }
}
