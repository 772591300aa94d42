// What the reviving giant leaves when it falls: its glow, legs, parts and
// chunks, and the remains that either rise again or, with a bomb on their
// centre, end it for good.
#include <algorithm>

#include "effects/particle_families.h"
#include "effects/play_hooks.h"
#include "monsters/monster_spawns.h"

namespace particle_family {

namespace {

using K = ParticleKind;

}  // namespace

void InitGiantRemains(Game& g, Particle& p) {
  const SpawnParams& sp = g.mission.fx.params;
  switch (p.kind) {
    case K::GiantGlow:
      p.image = FxImage::GiantGlow;
      p.scale = 0.7f;
      break;
    case K::GiantRemains:
      p.image = FxImage::GiantRemains;
      p.aux1 = sp.value;
      p.aux2 = sp.variant;
      p.timer = 700;
      break;
    case K::GiantLegs:
      p.image = FxImage::GiantLegs;
      p.pattern = static_cast<uint16_t>(std::max(0, sp.value));
      p.timer = 680;
      break;
    case K::GiantParts:
      p.image = FxImage::GiantParts;
      p.pattern = static_cast<uint16_t>(std::max(0, sp.value));
      p.timer = 680;
      break;
    case K::GiantChunk:
      p.image = FxImage::GiantChunks;
      p.pattern = static_cast<uint16_t>(Fx(g, 4));
      break;
    case K::GiantRiseBlast:
      p.image = FxImage::GiantExplosion;
      p.colour = 0xffffc000;
      break;
    case K::GiantEndBlast: p.image = FxImage::GiantExplosion; break;
    default: break;
  }
}

bool TickGiantRemains(Game& g, CParticleEngine& engine, Particle& p) {
  const ParticleKind kind = p.kind;
  switch (kind) {
    case K::GiantLegs:
    case K::GiantParts:
      MoveDebris(g, p, 1.04f);
      if (p.timer > 0) --p.timer;
      return p.timer != 0;
    case K::GiantChunk: MoveDebris(g, p, 1.04f); return true;  // the giant's chunks stay for the rest of the mission
    case K::GiantGlow:
      p.scale += 0.015f;
      ++p.spin;
      AddAlpha(p, -3);
      return Alpha(p) != 3;
    case K::GiantRemains: {
      if (p.timer > 0) --p.timer;
      if (p.timer < 100) {
        if (p.step_delay > 0) {
          --p.step_delay;
        } else {
          ++p.pattern;
          p.step_delay = 4;
        }
      }
      if (p.pattern < 10) return true;
      // The remains decide: a bomb on their centre ends the giant for good.
      const int c = p.aux1 + 1, r = p.aux2 + 1;
      if (InGrid(c, r) && g.mission.map.cell(c, r).has_bomb) {
        const int slot = g.mission.map.cell(c, r).bomb_slot;
        engine.Spawn(g, K::GiantCorpse, p.x + 80, p.y + 80);
        for (int k = 0; k < 16; ++k)
          engine.Spawn(g, K::GiantChunk, p.x + 80 + Fx(g, 60) - Fx(g, 60), p.y + 100 + Fx(g, 60) - Fx(g, 60));
        if (slot != kNoBomb) SetOffBomb(g, slot);
        engine.Spawn(g, K::GiantEndBlast, p.x + 80, p.y + 80);
        AwardPoints(g, kGiantEndPoints, PointsFor::Kill, p.x, p.y);
        g.mission.fx.boss_lock = false;
      } else {
        engine.Spawn(g, K::GiantRiseBlast, p.x + 80, p.y + 80);
        // The giant rises again on its corner cell.
        SpawnMonster(g, MonsterKind::RevivingGiant, p.aux1, p.aux2);
      }
      return false;
    }
    case K::GiantRiseBlast:
    case K::GiantEndBlast:
      if (p.timer > 0) {
        --p.timer;
      } else {
        ++p.pattern;
        p.timer = kind == K::GiantRiseBlast ? 4 : 6;
      }
      return p.pattern < 15;
    default: return true;
  }
}

void DrawGiantRemains(Game& g, const Particle& p) {
  EngineDevice& d = g.device;
  const float sx = p.x - kArenaOffsetX, sy = p.y - kArenaOffsetY;
  const float cx = sx + 24, cy = sy + 24;  // centre of the cell-sized box of rotated kinds
  const SpriteImage& img = FxSprite(g, p.image);
  if (IsDebris(p.kind)) {
    d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 5);
    return;
  }
  switch (p.kind) {
    case K::GiantGlow: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    case K::GiantRemains: d.DrawSpriteColored(img, sx, sy, p.pattern, p.colour, 5); break;
    case K::GiantRiseBlast:
    case K::GiantEndBlast: d.DrawSpriteRotatedColored(img, cx, cy, 0, p.scale, p.pattern, p.colour, 7); break;
    default: break;
  }
}

}  // namespace particle_family
