#include "effects/particle_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "effects/play_hooks.h"
#include "monsters/blast_hits.h"
#include "monsters/monster_spawns.h"
#include "game/game.h"
#include "resources/image_loading.h"

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Rain, fog and most effects only decorate: they draw from the looks stream.
int Fx(Game& g, int n) { return g.fx_rng.random(n); }

int Alpha(const Particle& p) { return static_cast<int>(p.colour >> 24); }
// Alpha steps wrap inside the top byte like the 32-bit sums they are; each
// kind's start value and step are chosen so that its end test meets exactly.
void AddAlpha(Particle& p, int n) { p.colour += static_cast<uint32_t>(n) * 0x01000000u; }

double PolarX(int heading) { return std::sin((heading + 90) * kDegToRad); }
double PolarY(int heading) { return std::cos((heading + 90) * kDegToRad); }

bool PlayerAlive(const Game& g, int i) {
  const Player& p = g.players.p[static_cast<size_t>(i)];
  return p.present && p.health > 0;
}

// The 32 x 32 middle of the cell whose top-left corner is (x, y), in screen pixels.
Rect ItemBox(double x, double y) {
  return Rect{RoundHalfEven(x + 8) - kArenaOffsetX, RoundHalfEven(y + 8) - kArenaOffsetY,
              RoundHalfEven(x + 40) - kArenaOffsetX, RoundHalfEven(y + 40) - kArenaOffsetY};
}

// True when the screen point lies in the rectangle of a solid cell (edges in).
// Only the cells around the point can hold it, so only they are asked.
bool PointInSolid(const Game& g, int sx, int sy, bool ignore_bomb_cells) {
  const int c0 = (sx + kArenaOffsetX) / kCellSize, r0 = (sy + kArenaOffsetY) / kCellSize;
  for (int r = r0 - 1; r <= r0 + 1; ++r)
    for (int c = c0 - 1; c <= c0 + 1; ++c) {
      if (!InGrid(c, r)) continue;
      const MapCell& cell = g.map.cell(c, r);
      if (!cell.solid || (ignore_bomb_cells && cell.has_bomb)) continue;
      if (PointInRectIncl(Point{sx, sy}, cell.screen_rect)) return true;
    }
  return false;
}

// True when a rectangle (screen pixels) overlaps a solid cell or a cell with a bomb.
bool RectMeetsBlock(const Game& g, const Rect& r) {
  const int c0 = std::max(0, (r.left + kArenaOffsetX) / kCellSize);
  const int c1 = std::min(kMapColumns - 1, (r.right + kArenaOffsetX) / kCellSize);
  const int r0 = std::max(0, (r.top + kArenaOffsetY) / kCellSize);
  const int r1 = std::min(kMapRows - 1, (r.bottom + kArenaOffsetY) / kCellSize);
  if (r.left + kArenaOffsetX < 0 || r.top + kArenaOffsetY < 0 || r.right + kArenaOffsetX >= kMapColumns * kCellSize ||
      r.bottom + kArenaOffsetY >= kMapRows * kCellSize)
    return true;  // the arena's edge stops a slide like a wall
  for (int row = r0; row <= r1; ++row)
    for (int c = c0; c <= c1; ++c) {
      const MapCell& cell = g.map.cell(c, row);
      if (cell.solid || cell.has_bomb) return true;
    }
  return false;
}

// ---------------------------------------------------------------- kind table

using K = ParticleKind;

const ParticleKindInfo& Info(ParticleKind kind) { return KindInfo(kind); }
bool IsCorpse(ParticleKind kind) { return Info(kind).body == ParticleBody::Corpse; }
bool IsStain(ParticleKind kind) { return Info(kind).body == ParticleBody::Stain; }
bool IsDebris(ParticleKind kind) { return Info(kind).body == ParticleBody::Debris; }
const BonusLook* BonusOf(ParticleKind kind) {
  return Info(kind).family == ParticleFamily::FloorItem ? &Info(kind).bonus : nullptr;
}

// Spawns the settings refuse.
bool Refused(const Game& g, ParticleKind kind) {
  const ConsoleState& con = g.console;
  const uint8_t needs = Info(kind).refused;
  if ((needs & kNeedsRain) && (con.gfx_rain == 0 || !g.map.rain_allowed)) return true;
  if ((needs & kNeedsFog) && (con.gfx_fog == 0 || !g.map.fog_allowed)) return true;
  if ((needs & kNeedsBlood) && g.settings.enable_blood == 0) return true;
  if ((needs & kNeedsChunks) && con.gfx_chunks == 0) return true;
  if ((needs & kNeedsFx) && con.gfx_fx_effects != 1) return true;
  return false;
}

void PlaySoundFlat(Game& g, int id) { PlaySound(g, id); }

}  // namespace

bool IsBonusKind(ParticleKind kind) { return BonusOf(kind) != nullptr; }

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
  const SpawnParams& sp = g.fx.params;
  const bool survival = g.state.mode == GameMode::Survival;
  const ParticleKind kind = p.kind;

  if (BonusOf(kind)) return;
  if (IsCorpse(kind)) {
    p.timer = static_cast<uint16_t>(survival ? Fx(g, 200) + 600 : Fx(g, 1000) + 2000);
    const int a = kind == K::WandererCorpse ? 40 : 30;
    p.spin = Fx(g, a) - Fx(g, a);
    return;
  }
  if (IsDebris(kind)) {
    p.vx = static_cast<float>(Fx(g, 1000) / 200.0 - Fx(g, 1000) / 200.0);
    p.vy = static_cast<float>(Fx(g, 1000) / 200.0 - Fx(g, 1000) / 200.0);
  }

  switch (kind) {
    case K::ExplosionFlash:
      p.image = FxImage::Explosion;
      p.scale = 0.8f;
      break;
    case K::RainDrop:
      if (g.fx.blood_shower) {
        p.image = FxImage::BloodBox;
        p.pattern = static_cast<uint16_t>(Fx(g, 25));
        p.colour = 0x90ffffff;
      } else {
        p.image = FxImage::Rain;
        p.colour = 0xffff6666;
      }
      p.life = Fx(g, 10) + 20;
      break;
    case K::FogBank:
      p.image = FxImage::Fog;
      p.colour = 0x0280ff80;
      p.scale = 0;
      break;
    case K::BloodStain:
    case K::SlimeStain:
    case K::SootStain:
      p.image = FxImage::BloodBox;
      p.pattern = static_cast<uint16_t>(Fx(g, 25));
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
      p.pattern = static_cast<uint16_t>(sp.value & 3);
      break;
    case K::BombShrapnel:
    case K::SecondBombShrapnel:
    case K::BomberChunk: {
      if (kind == K::BombShrapnel)
        p.image = Fx(g, 2) == 0 ? FxImage::BombChunk1 : FxImage::BombChunk2;
      else if (kind == K::SecondBombShrapnel)
        p.image = Fx(g, 2) == 0 ? FxImage::BombChunk3 : FxImage::BombChunk4;
      else
        p.image = static_cast<FxImage>(static_cast<int>(FxImage::BomberChunk1) + Fx(g, 3));
      p.pattern = static_cast<uint16_t>(Fx(g, 12));
      p.heading = 90 + Fx(g, 65) - Fx(g, 65);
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
      p.heading = Fx(g, 2);
      break;
    case K::ScorePopup:
      // A score popup: the points, its monster and wall flags and its colour.
      p.life = sp.value;
      p.colour = sp.colour;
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
        p.timer = 1;
        p.heading = Fx(g, 360);
      } else {
        p.scale = static_cast<float>(Fx(g, 15) / 10.0);
      }
      break;
    }
    case K::SlidingBomb:
      // A kicked bomb: direction, its pattern, colour, picture, owner and power.
      p.heading = sp.value;
      p.pattern = static_cast<uint16_t>(sp.variant);
      p.colour = sp.colour;
      p.flag = sp.flag;
      p.aux1 = sp.extra1;
      p.aux2 = sp.extra2;
      // The sheet a laid bomb of that owner shows (monster bombs the second one).
      p.image = IsMonsterBombOwner(sp.extra1) ? FxImage::Bomb2 : FxImage::Bomb;
      break;
    case K::Flame:
      p.image = FxImage::Flame;
      p.scale = static_cast<float>(Fx(g, 3) / 10.0 + 0.1);
      p.aux1 = Fx(g, 200) + 50;
      p.pattern = static_cast<uint16_t>(Fx(g, 16));
      break;
    case K::StartMark:
    case K::AttentionMark:
      p.colour = 0xff0000ff;
      p.aux1 = 5;
      break;
    case K::SpikeTrap:
      p.image = FxImage::Shipes;
      p.timer = static_cast<uint16_t>(g.rng.random(200));  // decides when the spikes bite: play stream
      p.flag = 1;
      break;
    case K::BossGate:
    case K::Gate: {
      p.image = kind == K::BossGate ? FxImage::Gate1 : FxImage::Gate2;
      p.cell_col = RoundHalfEven(p.x - kArenaOffsetX + 24) / kCellSize;
      p.cell_row = RoundHalfEven(p.y - kArenaOffsetY + 24) / kCellSize;
      if (InGrid(p.cell_col, p.cell_row)) g.map.cell(p.cell_col, p.cell_row).solid = true;
      p.flag = 1;
      break;
    }
    case K::PickupRay:
    case K::FireworkRay:
    case K::PickupSpark:
    case K::FireworkSpark: {
      const bool ray = kind == K::PickupRay || kind == K::FireworkRay;
      p.image = Fx(g, 2) == 0 ? FxImage::Ray1 : FxImage::Ray3;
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
    case K::GiantEndBlast:
      p.image = FxImage::GiantExplosion;
      break;
    default: break;  // minigame kinds are set up by their screens
  }
}

// ---------------------------------------------------------------- tick

namespace {

// Bonus item: pick-up by either player, then animation and glow. False when taken.
bool TickBonus(Game& g, CParticleEngine& engine, Particle& p, const BonusLook& b) {
  const Rect box = ItemBox(p.x, p.y);
  bool taken = false;
  for (int i = 1; i <= 2; ++i) {
    if (!PlayerAlive(g, i)) continue;
    Player& pl = g.players.p[static_cast<size_t>(i)];
    if (!RectsTouch(pl.core_rect, box)) continue;
    int sound = 8 + Fx(g, 2);
    switch (p.kind) {
      case K::FirePowerBonus: pl.bomb_power = static_cast<uint8_t>(std::min(255, pl.bomb_power + 1)); break;
      case K::HealthBonus:
        if (pl.health >= 3) continue;  // a full-health player leaves it lying
        ++pl.health;
        break;
      case K::ExtraBombBonus: pl.bomb_limit = static_cast<uint8_t>(std::min(255, pl.bomb_limit + 1)); break;
      case K::SpeedBonus:
        pl.speed += 0.15f;
        if (pl.speed > 3.0f) pl.speed = 3.0f;
        sound = 10;
        break;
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
    engine.PickupFlash(g, p.x + 16, p.y + 16);
    PlaySoundFlat(g, sound);
    AwardPoints(g, b.points, static_cast<int>(p.x), static_cast<int>(p.y));
    taken = true;
  }
  if (taken) return false;

  if (b.patterns > 0) {
    if (--p.life <= 0) {
      p.pattern = static_cast<uint16_t>((p.pattern + 1) % b.patterns);
      p.life = b.delay;
    }
  }
  // Glow: the alpha swings between the bounds; flag 1 while rising.
  const int a = Alpha(p);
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

// Velocity, slowing and the bounce off walls shared by every debris kind.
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

int SpikeWait(const Game& g) {
  switch (g.state.difficulty) {
    case Difficulty::Normal: return 200;
    case Difficulty::Hard: return RoundHalfEven(100 * 1.5);
    case Difficulty::Nightmare: return 100;
  }
  return 200;
}

}  // namespace

bool CParticleEngine::Tick(Game& g, Particle& p) {
  const ParticleKind kind = p.kind;
  if (const BonusLook* b = BonusOf(kind)) return TickBonus(g, *this, p, *b);

  if (IsStain(kind) || IsCorpse(kind)) {
    if (kind == K::RobotCorpse && ++p.life >= 9) {
      p.life = 0;
      p.pattern = static_cast<uint16_t>((p.pattern + 1) % 4);
    }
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
      return Alpha(p) >= 17;
    case K::RainDrop:
      --p.life;
      p.x += 1;
      p.y += 8;
      if (p.life <= 0) {
        if (p.image == FxImage::BloodBox) Spawn(g, K::BloodStain, p.x, p.y);
        return false;
      }
      return true;
    case K::FogBank:
      p.x += 0.5f;
      if (p.scale == 0) {
        if (Fx(g, 5) == 0) AddAlpha(p, 1);
        if (p.colour == 0xff80ff80) p.scale = 1.0f;
        return true;
      }
      AddAlpha(p, -1);
      return Alpha(p) != 1;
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
    case K::GiantLegs:
    case K::GiantParts:
      MoveDebris(g, p, 1.04f);
      if (p.timer > 0) --p.timer;
      return p.timer != 0;
    case K::GiantChunk:
      MoveDebris(g, p, 1.04f);
      return true;  // the giant's chunks stay for the rest of the mission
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
      const Rect hot{cx - 6, cy - 6, cx + 6, cy + 6};
      bool hit = PointInSolid(g, cx, cy, true);
      for (int i = 1; i <= 2 && !hit; ++i) {
        if (!PlayerAlive(g, i) || !RectsTouch(g.players.p[static_cast<size_t>(i)].core_rect, hot)) continue;
        ParticleHurtsPlayer(g, i);
        hit = true;
      }
      if (!hit) return true;
      PlaySoundFlat(g, 2);
      for (int k = 0; k < 5; ++k) Spawn(g, K::Flame, p.x + 16 + Fx(g, 16) - Fx(g, 16), p.y + 16 + Fx(g, 16) - Fx(g, 16));
      return false;
    }
    case K::BombShrapnel:
    case K::SecondBombShrapnel:
    case K::BomberChunk:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      p.speed -= 0.1f;
      p.scale -= static_cast<float>(Fx(g, 3) / 100.0);
      if (++p.life >= 6) {
        p.life = 0;
        p.pattern = static_cast<uint16_t>((p.pattern + 1) % 12);
        ++p.spin;
      }
      if (kind == K::BomberChunk && Fx(g, 25) == 0) Spawn(g, K::Flame, p.x, p.y);
      return p.scale > 0.2f;
    case K::SalivaScatter:
    case K::EmberScatter:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.timer * PolarY(p.heading));
      AddAlpha(p, -8);
      return Alpha(p) != 0;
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
      p.speed -= 0.065f;
      ++p.spin;
      AddAlpha(p, -5);
      return Alpha(p) != 0;
    case K::Smoke:
    case K::SmallSmoke:
      p.x += 0.5f - static_cast<float>(p.heading);
      if (g.state.screen == GameScreen::Minigame2) p.y += 4;
      AddAlpha(p, -2);
      return Alpha(p) != 0;
    case K::ScorePopup:
    case K::LostBonusMarker: {
      const double t = static_cast<double>(g.state.now_ms);
      p.x += static_cast<float>(std::sin(t / 300.0) / 6.0);
      p.y -= kind == K::ScorePopup ? 0.8f : 0.4f;
      AddAlpha(p, kind == K::ScorePopup ? -3 : -1);
      return Alpha(p) != (kind == K::ScorePopup ? 2 : 0);
    }
    case K::SalivaDrop:
    case K::EmberDrop:
      p.y += 0.8f;
      AddAlpha(p, -4);
      return Alpha(p) != 0;
    case K::SlidingBomb: {
      const float old_x = p.x, old_y = p.y;
      switch (p.heading) {
        case 0: p.y -= 10; break;
        case 1: p.y += 10; break;
        case 2: p.x += 10; break;
        default: p.x -= 10; break;
      }
      const Rect box{RoundHalfEven(p.x) - kArenaOffsetX + 1, RoundHalfEven(p.y) - kArenaOffsetY + 1,
                     RoundHalfEven(p.x) - kArenaOffsetX + 47, RoundHalfEven(p.y) - kArenaOffsetY + 47};
      bool blocked = RectMeetsBlock(g, box);
      const int other = p.aux1 == 1 ? 2 : 1;
      if (!blocked && PlayerAlive(g, other) && RectsTouch(g.players.p[static_cast<size_t>(other)].body_rect, box))
        blocked = true;
      if (!blocked && MonsterTouchesRect(g, box)) blocked = true;
      if (!blocked) return true;
      p.x = old_x;
      p.y = old_y;
      const int c = RoundHalfEven(p.x / kCellSize), r = RoundHalfEven(p.y / kCellSize);
      if (InGrid(c, r)) SettleSlidingBomb(g, p.aux1, std::max(1, p.aux2), p.colour, p.pattern, p.flag == 2, c, r);
      return false;
    }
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
      return Alpha(p) != 1;
    case K::StartMark:
    case K::AttentionMark:
      ++p.aux1;
      AddAlpha(p, -2);
      return Alpha(p) != 1;
    case K::SpikeTrap: {
      const Rect box = ItemBox(p.x, p.y);
      if (p.pattern != 0) {
        for (int i = 1; i <= 2; ++i) {
          if (!PlayerAlive(g, i) || !RectsTouch(g.players.p[static_cast<size_t>(i)].core_rect, box)) continue;
          ParticleHurtsPlayer(g, i);
          p.pattern = 0;
          p.timer = 100;
          break;
        }
      }
      if (p.timer == 0) {
        if (p.flag) {
          if (++p.pattern > 9) {
            p.pattern = 9;
            p.flag = 0;
            p.timer = 100;
          }
        } else {
          if (p.pattern > 0) --p.pattern;
          if (p.pattern == 0) {
            p.flag = 1;
            p.timer = static_cast<uint16_t>(SpikeWait(g));
          }
        }
      } else {
        --p.timer;
      }
      return true;
    }
    case K::BossGate:
    case K::Gate: {
      bool near = false;
      for (int i = 1; i <= 2; ++i) {
        const Player& pl = g.players.p[static_cast<size_t>(i)];
        if (!pl.present) continue;
        if (Distance(Point{RoundHalfEven(pl.x), RoundHalfEven(pl.y)}, Point{RoundHalfEven(p.x), RoundHalfEven(p.y)}) <
            90)
          near = true;
      }
      const bool open = near && !(kind == K::BossGate && g.fx.boss_lock);
      MapCell* cell = InGrid(p.cell_col, p.cell_row) ? &g.map.cell(p.cell_col, p.cell_row) : nullptr;
      if (open) {
        if (cell) cell->solid = false;
        p.flag = 0;
        if (p.pattern < 11) ++p.pattern;
      } else {
        if (cell) cell->solid = true;
        p.flag = 1;
        if (p.pattern > 0) --p.pattern;
      }
      return true;
    }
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
      if (InGrid(c, r) && g.map.cell(c, r).has_bomb) {
        const int slot = g.map.cell(c, r).bomb_slot;
        Spawn(g, K::GiantCorpse, p.x + 80, p.y + 80);
        for (int k = 0; k < 16; ++k)
          Spawn(g, K::GiantChunk, p.x + 80 + Fx(g, 60) - Fx(g, 60), p.y + 100 + Fx(g, 60) - Fx(g, 60));
        if (slot != kNoBomb) SetOffBomb(g, slot);
        Spawn(g, K::GiantEndBlast, p.x + 80, p.y + 80);
        AwardPoints(g, 5000, static_cast<int>(p.x), static_cast<int>(p.y));
        g.fx.boss_lock = false;
      } else {
        Spawn(g, K::GiantRiseBlast, p.x + 80, p.y + 80);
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
    default: return true;  // minigame kinds move on their own screens
  }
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

  if (g.state.screen == GameScreen::Mission && Fx(g, 500) == 0) Spawn(g, K::FogBank, -256, Fx(g, 600) - 100);

  RainShower& rs = g.fx.shower;
  if (g.console.rain_on) {
    // The console's "rain" and "brimel" start a shower at once.
    g.console.rain_on = false;
    rs.active = true;
    rs.counter = 0;
    g.fx.blood_shower = g.console.blood_rain;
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
  if (chance != 0 && Fx(g, chance) == 0) Spawn(g, K::RainDrop, Fx(g, 800) - 100, Fx(g, 600) - 100);
  if (rs.counter >= 2000) {
    rs.active = false;
    rs.counter = 0;
    g.fx.blood_shower = false;
    g.console.blood_rain = false;
  }
}

void CParticleEngine::Burst(Game& g, double x, double y, ParticleKind ray_kind, ParticleKind spark_kind) {
  if (g.console.gfx_fx_effects != 1) return;
  for (int a = 0; a <= 350; a += 35) {
    g.fx.params.value = a;
    Spawn(g, ray_kind, x, y);
  }
  for (int i = 0; i < 11; ++i) Spawn(g, spark_kind, x, y);
}

void CParticleEngine::PickupFlash(Game& g, double x, double y) { Burst(g, x, y, K::PickupRay, K::PickupSpark); }
void CParticleEngine::AwardFireworks(Game& g, double x, double y) { Burst(g, x, y, K::FireworkRay, K::FireworkSpark); }

int CParticleEngine::CountKind(ParticleKind kind) const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(), [kind](const Particle& p) { return p.kind == kind; }));
}

int CParticleEngine::CountMonsterPopups(bool wall) const {
  int n = 0;
  for (const Particle& p : list_)
    if (p.kind == K::ScorePopup && p.spin != 0 && (p.flag != 0) == wall) ++n;
  return n;
}

void CParticleEngine::RemoveKind(ParticleKind kind) {
  std::erase_if(list_, [kind](const Particle& p) { return p.kind == kind; });
}

// ---------------------------------------------------------------- draw

namespace {

std::string IntText(int v) { return std::to_string(v); }

void DrawBonus(Game& g, const Particle& p, const BonusLook& b) {
  const int c = RoundHalfEven(p.x + 24) / kCellSize, r = RoundHalfEven(p.y + 24) / kCellSize;
  // Hidden under a breakable wall until the wall goes.
  if (InGrid(c, r) && g.map.cell(c, r).destructible) return;
  EngineDevice& d = g.device;
  const float cx = p.x + 24 - kArenaOffsetX, cy = p.y + 24 - kArenaOffsetY;
  const double swing = std::clamp((Alpha(p) - b.low) / static_cast<double>(std::max(1, b.high - b.low)), 0.0, 1.0);
  d.DrawSpriteRotatedColored(FxSprite(g, FxImage::Light), cx, cy, 0, static_cast<float>(1.5 + 0.3 * swing), 0,
                             p.colour, 7);
  const SpriteImage& img = FxSprite(g, p.image);
  int angle = 0;
  if (p.kind == K::Score50Item || p.kind == K::Score100Item || p.kind == K::Score200Item) {
    angle = static_cast<int>(std::lround(std::sin(static_cast<double>(g.state.now_ms) / 400.0) * 12.0));
    d.DrawSpriteRotatedColored(img, cx + 3, cy + 3, angle, 1.0f, p.pattern, 0x50000000, 37);
  } else if (b.patterns == 0) {
    angle = static_cast<int>(std::lround(p.speed));
  }
  d.DrawSpriteRotated(img, cx, cy, angle, 1.0f, p.pattern, 4);
}

}  // namespace

void CParticleEngine::Draw(Game& g, const Particle& p) const {
  EngineDevice& d = g.device;
  const ParticleKind kind = p.kind;
  const float sx = p.x - kArenaOffsetX, sy = p.y - kArenaOffsetY;
  const float cx = sx + 24, cy = sy + 24;  // centre of the cell-sized box of rotated kinds
  if (const BonusLook* b = BonusOf(kind)) {
    DrawBonus(g, p, *b);
    return;
  }
  const SpriteImage& img = FxSprite(g, p.image);
  if (IsCorpse(kind) || IsDebris(kind) || kind == K::BombShrapnel || kind == K::SecondBombShrapnel || kind == K::BomberChunk) {
    d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 5);
    return;
  }
  switch (kind) {
    case K::BloodStain:
    case K::SlimeStain:
    case K::SootStain: d.DrawSpriteScaledColored(img, sx, sy, p.pattern, p.scale, p.colour, 5); break;
    case K::ExplosionFlash:
    case K::GiantGlow: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    case K::RainDrop: d.DrawSpriteColored(img, sx, sy, p.pattern, p.colour, 5); break;
    case K::FogBank:
      // A wide soft bank: the picture drawn twice its size.
      d.DrawSpriteScaledColored(img, sx, sy, 0, 2.0f, p.colour, 5);
      break;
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
      if (p.life >= 0 && p.life < 4)
        d.DrawSpriteScaledColored(FxSprite(g, kIcons[p.life]), sx + 14, sy - 6, 0, 0.6f,
                                  WithAlpha(0xffffff, Alpha(p)), 5);
      break;
    }
    case K::SalivaDrop:
    case K::SalivaScatter:
    case K::EmberDrop:
    case K::EmberScatter: d.DrawSpriteRotatedColored(img, sx + 8, sy + 8, 0, p.scale, 0, p.colour, 7); break;
    case K::SlidingBomb: {
      // Remote bombs use the patterns after the six fuse stages of the sheet.
      constexpr int kRemotePatternBase = 6;
      const int pattern = p.flag == 2 ? kRemotePatternBase + p.pattern : p.pattern;
      d.DrawSpriteColored(img, static_cast<float>(RoundHalfEven(p.x) - kArenaOffsetX),
                          static_cast<float>(RoundHalfEven(p.y) - kArenaOffsetY), pattern, p.colour, 5);
      break;
    }
    case K::Flame: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    case K::StartMark:
    case K::AttentionMark: {
      const float mx = sx + 16, my = sy + 16;
      d.DrawCircle(mx, my, static_cast<float>(p.aux1), p.colour, 5);
      d.TextOut(0, "!", mx - 2, my - 7, p.colour, 5);
      break;
    }
    case K::SpikeTrap: d.DrawSprite(img, sx, sy, p.pattern, 4); break;
    case K::BossGate:
    case K::Gate: {
      const bool shadow = g.shadow_switch;
      if (kind == K::BossGate) {
        if (shadow)
          d.DrawSpriteColored(img, sx + 3, sy - 6, p.pattern, 0x50ffffff, 37);
        else
          d.DrawSprite(img, sx, sy - 10, p.pattern, 4);
      } else {
        if (shadow)
          d.DrawSpriteColored(img, sx + 3, sy + 3, p.pattern, 0x50ffffff, 37);
        else
          d.DrawSprite(img, sx, sy, p.pattern, 4);
      }
      break;
    }
    case K::PickupRay:
    case K::FireworkRay:
    case K::PickupSpark:
    case K::FireworkSpark: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, 0, p.colour, 7); break;
    case K::GiantRemains: d.DrawSpriteColored(img, sx, sy, p.pattern, p.colour, 5); break;
    case K::GiantRiseBlast:
    case K::GiantEndBlast: d.DrawSpriteRotatedColored(img, cx, cy, 0, p.scale, p.pattern, p.colour, 7); break;
    default: break;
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
  if (!g.particles) return -1;
  return g.particles->Spawn(g, kind, x, y);
}

int SpawnScorePopup(Game& g, double x, double y, int points, bool monster, bool wall, Colour colour) {
  SpawnParams& sp = g.fx.params;
  sp.value = points;
  sp.variant = monster ? 1 : 0;
  sp.flag = wall ? 1 : 0;
  sp.colour = colour;
  return SpawnParticle(g, ParticleKind::ScorePopup, x, y);
}
