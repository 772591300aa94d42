// Spit: the saliva of SalivaSpitter, the embers of EmberSpitter and the boss's fan. It
// flies until it meets a wall or a player; every kind slows whoever it hits.
#include <cmath>
#include <numbers>

#include "monsters/grid_steps.h"
#include "monsters/hunter_ai.h"

namespace {

// The kind whose image set holds the spit's picture.
MonsterKind PictureKind(SpitVariant v) {
  switch (v) {
    case SpitVariant::Ember: return MonsterKind::EmberSpitter;
    case SpitVariant::BossSpit: return MonsterKind::SpittingBoss;
    default: return MonsterKind::SalivaSpitter;
  }
}

const SpriteImage& Picture(const Game& g, SpitVariant v) {
  return g.images.kind(PictureKind(v))[v == SpitVariant::Ember ? KindSheet::Ember : KindSheet::Saliva];
}

int SnapToCell(float v) { return CellOf(v) * kCellSize; }

void SetRects(SpitProjectile& s) {
  int wx = RoundHalfEven(s.x), wy = RoundHalfEven(s.y);
  if (s.variant != SpitVariant::BossSpit) {
    // Snapped across the flight, so a spit flies down the middle of its lane.
    const bool vertical =
        s.heading == static_cast<int>(Direction::Up) || s.heading == static_cast<int>(Direction::Down);
    if (vertical)
      wx = SnapToCell(s.x);
    else
      wy = SnapToCell(s.y);
  }
  const int sx = wx - kArenaOffsetX, sy = wy - kArenaOffsetY;
  s.draw_rect = {sx, sy, sx + 48, sy + 48};
  s.hit_rect = {sx + 18, sy + 18, sx + 30, sy + 30};
}

void Move(SpitProjectile& s) {
  if (s.variant == SpitVariant::BossSpit) {
    const double h = (s.heading + 90) * std::numbers::pi / 180.0;
    s.x += static_cast<float>(std::sin(h) * s.speed);
    s.y += static_cast<float>(std::cos(h) * s.speed);
    return;
  }
  const int k = s.heading & 3;
  if (s.variant == SpitVariant::Saliva) {
    // Saliva is held back: slower up and down, sinking when fired sideways.
    if (kDr[k] != 0) {
      s.y += static_cast<float>(kDr[k]) * (s.speed - 0.4f);
    } else {
      s.x += static_cast<float>(kDc[k]) * s.speed;
      s.y += 0.4f;
    }
    return;
  }
  s.x += static_cast<float>(kDc[k]) * s.speed;
  s.y += static_cast<float>(kDr[k]) * s.speed;
}

// True when the spit hit a player; both players are tested.
bool HitsPlayers(Game& g, const SpitProjectile& s) {
  bool hit = false;
  for (int i = 1; i <= 2; ++i) {
    Player& p = g.mission.players.p[i];
    if (!p.present || !RectsTouch(s.hit_rect, p.core_rect)) continue;
    hit = true;
    if (s.variant != SpitVariant::Saliva) {
      HurtPlayer(g, i, 1);
      PlayerHit(g, i);
    }
    p.slow_timer = 150;
    p.slow_factor = 1.0f;
  }
  return hit;
}

int Jitter(Game& g) { return g.fx_rng.random(2) - g.fx_rng.random(2); }

void Trail(Game& g, const SpitProjectile& s) {
  const int rx = Jitter(g), ry = Jitter(g);
  switch (s.variant) {
    case SpitVariant::Saliva: SpawnParticle(g, ParticleKind::SalivaDrop, s.x + rx, s.y - 8 + ry); break;
    case SpitVariant::BossSpit: SpawnParticle(g, ParticleKind::SalivaDrop, s.x - 5 + rx, s.y - 13 + ry); break;
    case SpitVariant::Ember: SpawnParticle(g, ParticleKind::EmberDrop, s.x - 5 + rx, s.y - 8 + ry); break;
  }
}

void Splash(Game& g, const SpitProjectile& s) {
  for (int k = 0; k < 11; ++k) {
    const int rx = Jitter(g), ry = Jitter(g);
    if (s.variant == SpitVariant::Ember)
      SpawnParticle(g, ParticleKind::EmberScatter, s.x - 5 + rx, s.y - 10 + ry);
    else
      SpawnParticle(g, ParticleKind::SalivaScatter, s.x + rx, s.y - 5 + ry);
  }
}

}  // namespace

void LaunchSpit(Game& g, int heading, int variant, double y, double x) {
  if (variant < 1 || variant > 3) return;
  SpitProjectile s;
  s.variant = static_cast<SpitVariant>(variant);
  s.heading = heading;
  s.x = static_cast<float>(x);
  s.y = static_cast<float>(y);
  if (s.variant != SpitVariant::BossSpit) {
    if (heading < 0 || heading > 3) return;  // a spitter facing nowhere spits nothing
    // From the spitter's mouth.
    static constexpr float kMouthX[4] = {19, 15, 30, 3}, kMouthY[4] = {-1, 19, 6, 6};
    s.x += kMouthX[heading];
    s.y += kMouthY[heading];
  }
  SetRects(s);
  g.mission.attacks.spits.push_back(s);
}

void UpdateSpits(Game& g) {
  std::vector<SpitProjectile>& list = g.mission.attacks.spits;
  for (size_t i = list.size(); i-- > 0;) {
    SpitProjectile& s = list[i];
    Move(s);
    SetRects(s);
    ++s.age;
    // Every test runs, so a spit on a player next to a wall still lands.
    const bool old = s.variant == SpitVariant::Saliva && s.age > 40;
    const bool wall = RectHitsSolid(g, s.hit_rect);
    const bool player = HitsPlayers(g, s);
    Trail(g, s);
    if (!old && !wall && !player) continue;
    Splash(g, s);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void DrawSpits(Game& g) {
  EngineDevice& d = g.device;
  for (const SpitProjectile& s : g.mission.attacks.spits) {
    const SpriteImage& img = Picture(g, s.variant);
    const float sx = s.x - kArenaOffsetX, sy = s.y - kArenaOffsetY;
    if (s.variant == SpitVariant::Saliva)
      d.DrawSpriteScaled(img, sx, sy, 0, 0.8f, 4);
    else
      d.DrawSpriteScaled(img, sx - 5, sy - 5, 0, 0.8f, 6);
  }
}
