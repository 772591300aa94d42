// What fights leave behind: stains, corpses, rubble and gibs, shrapnel,
// smoke, flames, flashes, the shooting robot's shot, spit drops and the
// score popups.
#include <cmath>
#include <string>

#include "effects/particle_families.h"
#include "effects/play_hooks.h"

namespace particle_family {

namespace {

using K = ParticleKind;

std::string IntText(int v) { return std::to_string(v); }

}  // namespace

// Fills the fields that TickCombat and DrawCombat later read for the particle's kind. Kinds share
// fields but not meanings: timer is a countdown for stains and a sideways speed for shrapnel,
// while heading is an angle for shrapnel and a drift choice for smoke. Check all three functions
// for a kind before changing what one of its fields holds.
void InitCombat(Game& g, Particle& p) {
  const SpawnParams& sp = g.mission.fx.params;
  const bool survival = g.state.mode == GameMode::Survival;
  const ParticleKind kind = p.kind;

  // Corpses take just a fade delay and a tilt here and skip the switch, so no picture is set for
  // them in this function. Survival starts the delay from 600 ticks instead of 2000, which clears
  // bodies sooner.
  if (IsCorpse(kind)) {
    p.timer = static_cast<uint16_t>(survival ? Fx(g, 200) + 600 : Fx(g, 1000) + 2000);
    const int a = kind == K::WandererCorpse ? 40 : 30;
    p.spin = Fx(g, a) - Fx(g, a);
    return;
  }

  switch (kind) {
    case K::ExplosionFlash:
      p.image = FxImage::Explosion;
      p.scale = 0.8f;
      break;
    case K::BloodStain:
    case K::SlimeStain:
    case K::SootStain:
      p.image = FxImage::BloodBox;
      p.pattern = static_cast<uint16_t>(Fx(g, 25));
      // The top byte is the starting alpha, and it sets how long the fade lasts once the timer has
      // run out: blood at 0x90 is 144 and loses 1 a tick, so it takes 144 ticks, while slime and
      // soot at 0xb0 take 176.
      p.colour = kind == K::BloodStain ? 0x90ffffff : (kind == K::SlimeStain ? 0xb000ff20 : 0xb0101010);
      if (kind == K::SlimeStain) p.scale = 0.9f;
      p.timer = static_cast<uint16_t>(Fx(g, 500) + 1000);
      break;
    case K::Gibs:
      p.image = FxImage::GibsBox;
      p.pattern = static_cast<uint16_t>(Fx(g, 16));
      p.life = Fx(g, 200) + 200;
      break;
    case K::WallRubble:
      // Picture and pattern limit are chosen together, 25 for RockChunk1 and 13 for RockChunk2, so
      // a swapped picture needs its own limit.
      if (Fx(g, 2) == 0) {
        p.image = FxImage::RockChunk1;
        p.pattern = static_cast<uint16_t>(Fx(g, 25));
      } else {
        p.image = FxImage::RockChunk2;
        p.pattern = static_cast<uint16_t>(Fx(g, 13));
      }
      p.life = survival ? Fx(g, 100) + 100 : Fx(g, 200) + 200;
      break;
    case K::CrateSplinter:
      p.image = FxImage::MetalShard;
      p.pattern = static_cast<uint16_t>(Fx(g, 4));
      p.life = survival ? Fx(g, 100) + 100 : Fx(g, 200) + 200;
      break;
    case K::FrostChunk:
      p.image = FxImage::FreezeChunk;
      p.pattern = static_cast<uint16_t>(Fx(g, 4));
      p.life = Fx(g, 200) + 200;
      break;
    case K::RobotFireShot:
      p.image = FxImage::RobotFire;
      // The mask keeps the direction in 0 to 3 whatever the spawner passed, so 5 becomes 1.
      // TickCombat reads the pattern as left, up, right, down, and DrawCombat uses the same number
      // to pick the picture.
      p.pattern = static_cast<uint16_t>(sp.value & 3);
      break;
    case K::BombShrapnel:
    case K::SecondBombShrapnel:
    case K::BomberChunk: {
      // The bomber's branch adds an offset to BomberChunk1, so its chunk pictures must stay next
      // to each other in FxImage.
      if (kind == K::BombShrapnel)
        p.image = Fx(g, 2) == 0 ? FxImage::BombChunk1 : FxImage::BombChunk2;
      else if (kind == K::SecondBombShrapnel)
        p.image = Fx(g, 2) == 0 ? FxImage::BombChunk3 : FxImage::BombChunk4;
      else
        p.image = static_cast<FxImage>(static_cast<int>(FxImage::BomberChunk1) + Fx(g, 3));
      p.pattern = static_cast<uint16_t>(Fx(g, 12));
      p.heading = 90 + Fx(g, 65) - Fx(g, 65);
      // Not a countdown for these kinds: TickCombat multiplies the horizontal step by it and never
      // lowers it, while speed drives the vertical step alone.
      p.timer = static_cast<uint16_t>(Fx(g, 4) + 2);
      p.speed = static_cast<float>(Fx(g, 3) + 2.6);
      break;
    }
    case K::Smoke:
    case K::SmallSmoke:
      p.image = FxImage::Smoke;
      p.spin = Fx(g, 360);
      p.colour = 0x60ffffff;
      p.scale = kind == K::Smoke ? 1.5f : 0.8f;
      // Picks the side smoke drifts to, since the tick adds 0.5 minus heading to x: 0 gives half a
      // pixel right, 1 half a pixel left.
      p.heading = Fx(g, 2);
      break;
    case K::ScorePopup:
      // A score popup: the points, its monster and wall flags and its colour.
      p.life = sp.value;
      p.colour = sp.colour;
      // Spin is no angle here, as popups are drawn as plain text. It marks a monster's points so
      // that CountMonsterPopups can find them.
      p.spin = sp.variant != 0 ? 1 : 0;
      p.flag = sp.flag;
      break;
    case K::LostBonusMarker:
      p.life = sp.value;  // which upgrade was lost: 0 bombs, 1 power, 2 speed, 3 push
      break;
    case K::SalivaDrop:
    case K::SalivaScatter:
    case K::EmberDrop:
    case K::EmberScatter: {
      const bool spit = kind == K::SalivaDrop || kind == K::SalivaScatter;
      p.image = spit ? FxImage::Saliva : FxImage::EmberSmall;
      p.colour = spit ? 0xf0005000 : 0xf0000050;
      if (kind == K::SalivaScatter || kind == K::EmberScatter) {
        p.scale = static_cast<float>(Fx(g, 15) / 8.0);
        // Serves as the speed along the heading, one pixel a tick, and is not counted down.
        p.timer = 1;
        p.heading = Fx(g, 360);
      } else {
        p.scale = static_cast<float>(Fx(g, 15) / 10.0);
      }
      break;
    }
    case K::Flame:
      p.image = FxImage::Flame;
      p.scale = static_cast<float>(Fx(g, 3) / 10.0 + 0.1);
      // Ticks the flame burns at full alpha before TickCombat starts to fade it.
      p.aux1 = Fx(g, 200) + 50;
      p.pattern = static_cast<uint16_t>(Fx(g, 16));
      break;
    default: break;
  }
}

// Moves one particle on by a tick and returns false once it is finished. Stains and corpses are
// dealt with first and never reach the switch.
bool TickCombat(Game& g, CParticleEngine& engine, Particle& p) {
  const ParticleKind kind = p.kind;
  if (IsStain(kind) || IsCorpse(kind)) {
    if (kind == K::RobotCorpse && ++p.life >= 9) {
      p.life = 0;
      p.pattern = static_cast<uint16_t>((p.pattern + 1) % 4);
    }
    // Unlike the robot's looping corpse, this one plays once and holds pattern 15. At 8 ticks a
    // pattern, a start from 0 gets there after 120 ticks.
    if (kind == K::SpittingBossCorpse && p.pattern < 15 && ++p.life >= 8) {
      p.life = 0;
      ++p.pattern;
    }
    if (p.timer > 0) {
      --p.timer;
      return true;
    }
    AddAlpha(p, -1);
    return Alpha(p) != 0;
  }

  switch (kind) {
    case K::ExplosionFlash:
      ++p.pattern;
      p.scale += 0.04f;
      AddAlpha(p, -16);
      // Ends the flash while alpha is still above zero: from 17 or more, another step of 16 leaves
      // at least 1.
      return Alpha(p) >= 17;
    case K::WallRubble:
    case K::Gibs:
    case K::FrostChunk:
    case K::CrateSplinter:
      MoveDebris(g, p, 1.06f);
      if (p.life > 0) {
        --p.life;
        return true;
      }
      AddAlpha(p, -1);
      return Alpha(p) != 0;
    case K::RobotFireShot: {
      const int step = g.state.difficulty == Difficulty::Normal ? 2 : 3;
      switch (p.pattern) {
        case 0: p.x -= step; break;
        case 1: p.y -= step; break;
        case 2: p.x += step; break;
        default: p.y += step; break;
      }
      // The shot's hot middle, in screen pixels.
      const int cx = RoundHalfEven(p.x + 32) - kArenaOffsetX, cy = RoundHalfEven(p.y + 32) - kArenaOffsetY;
      // A square of 12 pixels a side, much smaller than the picture, decides whether a player is
      // hit. Walls are tested against its centre point alone.
      const Rect hot{cx - 6, cy - 6, cx + 6, cy + 6};
      bool hit = PointInSolid(g, cx, cy, true);
      // The wall test comes first and the loop stops at the first hit, so a shot that has reached
      // a wall hurts nobody and one shot hurts at most one player.
      for (int i = 1; i <= 2 && !hit; ++i) {
        if (!PlayerAlive(g, i) || !RectsTouch(g.mission.players.p[static_cast<size_t>(i)].core_rect, hot)) continue;
        ParticleHurtsPlayer(g, i);
        hit = true;
      }
      if (!hit) return true;
      // Placed like the shot that made it, from player 1's middle.
      const Player& p1 = g.mission.players.p[1];
      PlaySoundAt(g, SoundId::LaserHit, (cx - (p1.x + 16)) / kLaserHitUnit, (cy - (p1.y + 12)) / kLaserHitUnit);
      for (int k = 0; k < 5; ++k)
        engine.Spawn(g, K::Flame, p.x + 16 + Fx(g, 16) - Fx(g, 16), p.y + 16 + Fx(g, 16) - Fx(g, 16));
      return false;
    }
    case K::BombShrapnel:
    case K::SecondBombShrapnel:
    case K::BomberChunk:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      // Speed drops through zero and turns the vertical motion round, which gives the chunk its
      // arc: a start of 2.6 is used up after about 26 ticks. The shrinking scale, not alpha, ends
      // the chunk at 0.2 or less.
      p.speed -= 0.1f;
      p.scale -= static_cast<float>(Fx(g, 3) / 100.0);
      if (++p.life >= 6) {
        p.life = 0;
        p.pattern = static_cast<uint16_t>((p.pattern + 1) % 12);
        ++p.spin;
      }
      if (kind == K::BomberChunk && Fx(g, 25) == 0) engine.Spawn(g, K::Flame, p.x, p.y);
      return p.scale > 0.2f;
    case K::SalivaScatter:
    case K::EmberScatter:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.timer * PolarY(p.heading));
      AddAlpha(p, -8);
      return Alpha(p) != 0;
    case K::Smoke:
    case K::SmallSmoke:
      p.x += 0.5f - static_cast<float>(p.heading);
      if (g.state.screen == GameScreen::Minigame2) p.y += 4;
      // From 0x60, which is 96, a step of 2 gives smoke 48 ticks of life.
      AddAlpha(p, -2);
      return Alpha(p) != 0;
    case K::ScorePopup:
    case K::LostBonusMarker: {
      const double t = static_cast<double>(g.state.now_ms);
      // The sway comes from the game clock, so popups on screen together move in step. It shifts x
      // by at most a sixth of a pixel a tick and repeats about every 1.9 seconds.
      p.x += static_cast<float>(std::sin(t / 300.0) / 6.0);
      p.y -= kind == K::ScorePopup ? 0.8f : 0.4f;
      AddAlpha(p, kind == K::ScorePopup ? -3 : -1);
      // The end is tested by equality, so the fade step and the end value belong together; change
      // one and the other must still be landed on exactly.
      return Alpha(p) != (kind == K::ScorePopup ? 2 : 0);
    }
    case K::SalivaDrop:
    case K::EmberDrop:
      p.y += 0.8f;
      AddAlpha(p, -4);
      return Alpha(p) != 0;
    case K::Flame:
      if (--p.step_delay <= 0) {
        p.pattern = static_cast<uint16_t>((p.pattern + 1) % 16);
        p.step_delay = Fx(g, 3) + 1;
      }
      if (p.aux1 > 0) {
        --p.aux1;
        return true;
      }
      AddAlpha(p, -2);
      // Also an exact match: steps of 2 meet 1 from an odd alpha, as 255 does after 127 ticks. An
      // even end value would be stepped over.
      return Alpha(p) != 1;
    default: return true;
  }
}

void DrawCombat(Game& g, const Particle& p) {
  EngineDevice& d = g.device;
  const ParticleKind kind = p.kind;
  const float sx = p.x - kArenaOffsetX, sy = p.y - kArenaOffsetY;
  const float cx = sx + 24, cy = sy + 24;  // centre of the cell-sized box of rotated kinds
  const SpriteImage& img = FxSprite(g, p.image);
  // These kinds share one rotated draw and have no case in the switch below, so a new debris kind
  // shows up only if this test accepts it.
  if (IsCorpse(kind) || IsDebris(kind) || kind == K::BombShrapnel || kind == K::SecondBombShrapnel ||
      kind == K::BomberChunk) {
    d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 5);
    return;
  }
  switch (kind) {
    case K::BloodStain:
    case K::SlimeStain:
    case K::SootStain: d.DrawSpriteScaledColored(img, sx, sy, p.pattern, p.scale, p.colour, 5); break;
    case K::ExplosionFlash: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    case K::RobotFireShot: d.DrawSprite(img, sx, sy, p.pattern, 6); break;
    case K::Smoke:
    case K::SmallSmoke: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, 0, p.colour, 5); break;
    case K::ScorePopup:
      // Popups live in screen pixels already.
      d.TextOut(0, "+ " + IntText(p.life), static_cast<float>(RoundHalfEven(p.x)),
                static_cast<float>(RoundHalfEven(p.y)), p.colour, 5);
      break;
    case K::LostBonusMarker: {
      d.TextOut(0, "-1", static_cast<float>(RoundHalfEven(sx)), static_cast<float>(RoundHalfEven(sy)), p.colour, 5);
      static constexpr FxImage kIcons[4] = {FxImage::BombPlus, FxImage::FirePlus, FxImage::SpeedPlus,
                                            FxImage::PushBomb};
      // Guards the icon table against a value outside 0 to 3; the "-1" text is drawn either way.
      if (p.life >= 0 && p.life < 4)
        d.DrawSpriteScaledColored(FxSprite(g, kIcons[p.life]), sx + 14, sy - 6, 0, 0.6f, WithAlpha(0xffffff, Alpha(p)),
                                  5);
      break;
    }
    case K::SalivaDrop:
    case K::SalivaScatter:
    case K::EmberDrop:
    case K::EmberScatter: d.DrawSpriteRotatedColored(img, sx + 8, sy + 8, 0, p.scale, 0, p.colour, 7); break;
    case K::Flame: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    default: break;
  }
}

}  // namespace particle_family

// Relies on InitCombat having stored the monster mark in spin and the wall mark in flag.
// TickCombat leaves both alone for popups, so the count holds for as long as the popup is listed.
int CParticleEngine::CountMonsterPopups(bool wall) const {
  int n = 0;
  for (const Particle& p : list_)
    if (p.kind == ParticleKind::ScorePopup && p.spin != 0 && (p.flag != 0) == wall) ++n;
  return n;
}

// The shared spawn parameters must be filled before SpawnParticle, because InitCombat reads them
// from there. Pass x and y in screen pixels, as DrawCombat takes no arena offset off popups. With
// 200 points the text reads "+ 200".
int SpawnScorePopup(Game& g, double x, double y, int points, bool monster, bool wall, Colour colour) {
  SpawnParams& sp = g.mission.fx.params;
  sp.value = points;
  sp.variant = monster ? 1 : 0;
  sp.flag = wall ? 1 : 0;
  sp.colour = colour;
  return SpawnParticle(g, ParticleKind::ScorePopup, x, y);
}
