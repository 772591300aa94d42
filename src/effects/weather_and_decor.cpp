// Rain, fog, the "!" marks and the star bursts of pick-ups and awards. They
// only decorate, so they draw from the looks stream.
#include "effects/particle_families.h"

namespace particle_family {

namespace {

using K = ParticleKind;

}  // namespace

// Gives a particle its starting values by kind. Fields are reused: scale is a size for rays and
// sparks but a phase flag for fog, which is drawn at a fixed size, and timer is a spark's sideways
// speed.
void InitWeatherAndDecor(Game& g, Particle& p) {
  const SpawnParams& sp = g.mission.fx.params;
  const ParticleKind kind = p.kind;
  switch (kind) {
    case K::RainDrop:
      if (g.mission.fx.blood_shower) {
        p.image = FxImage::BloodBox;
        p.pattern = static_cast<uint16_t>(Fx(g, 25));
        p.colour = 0x90ffffff;
      } else {
        p.image = FxImage::Rain;
        p.colour = 0xffff6666;
      }
      // A roll of 0 gives 20 ticks; at 8 pixels a tick the drop falls 160 pixels before it ends.
      p.life = Fx(g, 10) + 20;
      break;
    case K::FogBank:
      p.image = FxImage::Fog;
      p.colour = 0x0280ff80;
      p.scale = 0;
      break;
    case K::StartMark:
    case K::AttentionMark:
      p.colour = 0xff0000ff;
      p.aux1 = 5;
      break;
    case K::PickupRay:
    case K::FireworkRay:
    case K::PickupSpark:
    case K::FireworkSpark: {
      const bool ray = kind == K::PickupRay || kind == K::FireworkRay;
      p.image = Fx(g, 2) == 0 ? FxImage::Ray1 : FxImage::Ray3;
      // The tick ends these on an exact alpha, so start and step must fit together: a ray goes
      // from 219 to 3 in 36 steps of 6, a spark from 220 to 0 in 44 steps of 5.
      p.colour = WithAlpha(MakeColour(Fx(g, 256), Fx(g, 256), Fx(g, 256)), ray ? 219 : 220);
      if (ray) {
        p.heading = sp.value;
        p.speed = 0.8f;
        p.scale = 0.8f;
        p.x += static_cast<float>(5 * PolarX(p.heading));
        p.y += static_cast<float>(5 * PolarY(p.heading));
        // Point the streak along its way out (256 units per turn, clockwise on screen).
        p.spin = -p.heading * 256 / 360;
      } else {
        p.heading = 90 + Fx(g, 45) - Fx(g, 45);
        p.timer = static_cast<uint16_t>(Fx(g, 3) + 1);
        p.speed = static_cast<float>(Fx(g, 2) + 1.5);
        p.scale = 0.7f;
      }
      break;
    }
    default: break;
  }
}

bool TickWeatherAndDecor(Game& g, CParticleEngine& engine, Particle& p) {
  switch (p.kind) {
    case K::RainDrop:
      --p.life;
      p.x += 1;
      p.y += 8;
      if (p.life <= 0) {
        // The image tells a blood drop from a plain one, because blood_shower may already be
        // cleared while the drop is still falling.
        if (p.image == FxImage::BloodBox) engine.Spawn(g, K::BloodStain, p.x, p.y);
        return false;
      }
      return true;
    case K::FogBank:
      p.x += 0.5f;
      if (p.scale == 0) {
        if (Fx(g, 5) == 0) AddAlpha(p, 1);
        // The whole colour is compared, so its lower three bytes must match those set at the
        // start; otherwise the bank would miss the turn to fading.
        if (p.colour == 0xff80ff80) p.scale = 1.0f;
        return true;
      }
      AddAlpha(p, -1);
      return Alpha(p) != 1;
    case K::PickupRay:
    case K::FireworkRay:
      p.x += static_cast<float>(p.speed * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      p.speed -= 0.005f;
      --p.heading;
      p.spin -= 4;
      AddAlpha(p, -6);
      return Alpha(p) != 3;
    case K::PickupSpark:
    case K::FireworkSpark:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      // Speed drives the vertical part alone. From a start of 1.5 it falls below zero after 24
      // ticks, so the spark turns back and its path bends into an arc.
      p.speed -= 0.065f;
      ++p.spin;
      AddAlpha(p, -5);
      return Alpha(p) != 0;
    case K::StartMark:
    case K::AttentionMark:
      ++p.aux1;
      AddAlpha(p, -2);
      // From 255 in steps of 2 the alpha reaches 1 after 127 ticks, while the circle grows from
      // radius 5 to 132; an even start would step past 1.
      return Alpha(p) != 1;
    default: return true;
  }
}

void DrawWeatherAndDecor(Game& g, const Particle& p) {
  EngineDevice& d = g.device;
  const float sx = p.x - kArenaOffsetX, sy = p.y - kArenaOffsetY;
  const float cx = sx + 24, cy = sy + 24;  // centre of the cell-sized box of rotated kinds
  const SpriteImage& img = FxSprite(g, p.image);
  switch (p.kind) {
    case K::RainDrop: d.DrawSpriteColored(img, sx, sy, p.pattern, p.colour, 5); break;
    case K::FogBank:
      // A wide soft bank: the picture drawn twice its size.
      d.DrawSpriteScaledColored(img, sx, sy, 0, 2.0f, p.colour, 5);
      break;
    case K::StartMark:
    case K::AttentionMark: {
      const float mx = sx + 16, my = sy + 16;
      d.DrawCircle(mx, my, static_cast<float>(p.aux1), p.colour, 5);
      d.TextOut(0, "!", mx - 2, my - 7, p.colour, 5);
      break;
    }
    case K::PickupRay:
    case K::FireworkRay:
    case K::PickupSpark:
    case K::FireworkSpark: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, 0, p.colour, 7); break;
    default: break;
  }
}

// Fog drifting in now and then, and the rain showers: their start, strength and end.
void UpdateWeather(Game& g, CParticleEngine& engine) {
  if (g.state.screen == GameScreen::Mission && Fx(g, 500) == 0) engine.Spawn(g, K::FogBank, -256, Fx(g, 600) - 100);

  RainShower& rs = g.mission.fx.shower;
  if (g.settings.rain_on) {
    // The console's "rain" and "brimel" start a shower at once.
    g.settings.rain_on = false;
    // Restarts the count even in the middle of a shower; drops already falling keep their image.
    rs.active = true;
    rs.counter = 0;
    g.mission.fx.blood_shower = g.settings.blood_rain;
  }
  if (!rs.active) {
    if (Fx(g, 4000) == 0) {
      rs.active = true;
      rs.counter = 0;
    }
    return;
  }
  ++rs.counter;
  int chance = 0;
  if (rs.counter < 600)
    chance = 6;
  else if (rs.counter > 600 && rs.counter < 1500)
    chance = 2;
  else if (rs.counter > 1500)
    chance = 10;
  // Counts 600 and 1500 belong to no band and leave chance at 0, so the roll is skipped there.
  // With even rolls a full shower makes about 600 drops: 100, then 450, then 50.
  if (chance != 0 && Fx(g, chance) == 0) engine.Spawn(g, K::RainDrop, Fx(g, 800) - 100, Fx(g, 600) - 100);
  if (rs.counter >= 2000) {
    rs.active = false;
    rs.counter = 0;
    g.mission.fx.blood_shower = false;
    g.settings.blood_rain = false;
  }
}

}  // namespace particle_family

void CParticleEngine::Burst(Game& g, double x, double y, ParticleKind ray_kind, ParticleKind spark_kind) {
  if (!g.settings.gfx_fx_effects) return;
  // InitWeatherAndDecor takes a ray's heading from params.value, so it is set before each Spawn.
  // The loop makes 11 rays, from 0 to 350 degrees.
  for (int a = 0; a <= 350; a += 35) {
    g.mission.fx.params.value = a;
    Spawn(g, ray_kind, x, y);
  }
  for (int i = 0; i < 11; ++i) Spawn(g, spark_kind, x, y);
}

void CParticleEngine::PickupFlash(Game& g, double x, double y) {
  Burst(g, x, y, ParticleKind::PickupRay, ParticleKind::PickupSpark);
}
// Separate kinds from PickupFlash, though the init, tick and draw above treat both pairs alike.
void CParticleEngine::AwardFireworks(Game& g, double x, double y) {
  Burst(g, x, y, ParticleKind::FireworkRay, ParticleKind::FireworkSpark);
}
