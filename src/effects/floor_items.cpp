// Bonus and score items lying on the floor: picked up by touch, then they
// glow and turn until someone walks over them.
#include <algorithm>
#include <cmath>

#include "effects/particle_families.h"
#include "effects/play_hooks.h"
#include "monsters/item_pickup.h"

namespace particle_family {

namespace {

using K = ParticleKind;

void PlaySoundFlat(Game& g, int id) { PlaySound(g, id); }

}  // namespace

// Pick-up by either player, then animation and glow.
bool TickFloorItem(Game& g, CParticleEngine& engine, Particle& p) {
  const BonusLook& b = Info(p.kind).bonus;
  const Rect box = ItemBox(p.x, p.y);
  bool taken = false;
  // The loop does not stop at the first taker: two players touching the item on the same tick both
  // get its effect and its points.
  for (int i = 1; i <= kMaxPilots; ++i) {
    if (!PlayerAlive(g, i)) continue;
    Player& pl = g.mission.players.p[static_cast<size_t>(i)];
    if (!RectsTouch(pl.core_rect, box)) continue;
    int sound = 8 + Fx(g, 2);
    switch (p.kind) {
      // The sum is an int, so 255 + 1 is held at 255; without the cap the cast to a byte would
      // wrap it to 0.
      case K::FirePowerBonus: pl.bomb_power = static_cast<uint8_t>(std::min(255, pl.bomb_power + 1)); break;
      case K::HealthBonus:
        // This continue belongs to the player loop, so it also skips the sound, tally, points and
        // the taken mark, and the other player can still pick the item up.
        if (pl.health >= 3) continue;  // a full-health player leaves it lying
        ++pl.health;
        break;
      case K::ExtraBombBonus: pl.bomb_limit = static_cast<uint8_t>(std::min(255, pl.bomb_limit + 1)); break;
      case K::SpeedBonus:
        pl.speed += 0.15f;
        if (pl.speed > 3.0f) pl.speed = 3.0f;
        sound = 10;
        break;
      // Sets the stock instead of adding to it, so a second pick-up only refills it. Freeze works
      // the same way, while the stop, line and haste timers add up: two of them give 4000.
      case K::RemoteBombBonus: pl.remote_stock = pl.bomb_limit; break;
      case K::FreezeBonus: g.state.freeze_timer = 1000; break;
      case K::PushBonus: pl.can_push = true; break;
      case K::ExtraLifeBonus: ++pl.lives; break;
      case K::StopBombBonus: pl.stop_timer += 2000; break;
      case K::TicksBonus: pl.line_timer += 2000; break;
      case K::LemonBonus:
        pl.haste_timer += 2000;
        sound = 11;
        break;
      default: break;  // the score items only score
    }
    if (g.versus.active()) ++g.versus.tally[static_cast<size_t>(i)].items;
    engine.PickupFlash(g, p.x + 16, p.y + 16);
    PlaySoundFlat(g, sound);
    AwardPoints(g, b.points, PointsFor::Bonus, p.x, p.y);
    taken = true;
  }
  // Players come before the bomber, which gets a chance only at an item no player took this tick.
  if (taken) return false;
  // The bomber eats what makes its bombs bigger.
  if ((p.kind == K::FirePowerBonus || p.kind == K::ExtraBombBonus) &&
      BomberEatsItem(g, box, p.kind == K::FirePowerBonus))
    return false;

  // Kinds without patterns skip this, which also keeps the modulo from dividing by zero.
  if (b.patterns > 0) {
    if (--p.life <= 0) {
      p.pattern = static_cast<uint16_t>((p.pattern + 1) % b.patterns);
      p.life = b.delay;
    }
  }
  // Glow: the alpha swings between the bounds; flag 1 while rising.
  const int a = Alpha(p);
  // The turn is judged on the alpha read before the change. With a low bound of 100 and a step of
  // 4, 102 gives 98 and sets the flag, so the next tick rises. For kinds without patterns, speed
  // is the drawing angle and swings along.
  if (p.flag == 0) {
    AddAlpha(p, -b.step);
    if (b.patterns == 0) p.speed -= 0.3f;
    if (a - b.step < b.low) p.flag = 1;
  } else {
    AddAlpha(p, b.step);
    if (b.patterns == 0) p.speed += 0.3f;
    if (a + b.step > b.high) p.flag = 0;
  }
  return true;
}

void DrawFloorItem(Game& g, const Particle& p) {
  const BonusLook& b = Info(p.kind).bonus;
  const int c = RoundHalfEven(p.x + 24) / kCellSize, r = RoundHalfEven(p.y + 24) / kCellSize;
  // Hidden under a breakable wall until the wall goes.
  if (InGrid(c, r) && g.mission.map.cell(c, r).destructible) return;
  EngineDevice& d = g.device;
  const float cx = p.x + 24 - kArenaOffsetX, cy = p.y + 24 - kArenaOffsetY;
  // Alpha can pass a bound by part of a step, hence the clamp, and the max avoids a division by
  // zero when both bounds are equal. Halfway, the light is drawn at 1.5 + 0.15 = 1.65.
  const double swing = std::clamp((Alpha(p) - b.low) / static_cast<double>(std::max(1, b.high - b.low)), 0.0, 1.0);
  d.DrawSpriteRotatedColored(FxSprite(g, FxImage::Light), cx, cy, 0, static_cast<float>(1.5 + 0.3 * swing), 0, p.colour,
                             7);
  const SpriteImage& img = FxSprite(g, p.image);
  int angle = 0;
  if (p.kind == K::Score50Item || p.kind == K::Score100Item || p.kind == K::Score200Item) {
    angle = static_cast<int>(std::lround(std::sin(static_cast<double>(g.state.now_ms) / 400.0) * 12.0));
    // The dark copy goes first, 3 pixels down and right at the same angle, so the item covers it
    // and it reads as a shadow.
    d.DrawSpriteRotatedColored(img, cx + 3, cy + 3, angle, 1.0f, p.pattern, 0x50000000, 37);
  } else if (b.patterns == 0) {
    angle = static_cast<int>(std::lround(p.speed));
  }
  d.DrawSpriteRotated(img, cx, cy, angle, 1.0f, p.pattern, 4);
}

}  // namespace particle_family

// Goes by family instead of a list of kinds, so a new kind entered as a FloorItem counts without a
// change here.
bool IsBonusKind(ParticleKind kind) { return KindInfo(kind).family == ParticleFamily::FloorItem; }
