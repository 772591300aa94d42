#include "effects/particle_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "arsenal/bomb_unit.h"
#include "arsenal/players.h"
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

// ---------------------------------------------------------------- kind tables

// The bonus items: picture, points, animation and glow.
struct BonusInfo {
  int kind;
  FxImage image;
  int points;
  int patterns;  // 0: it rocks instead of animating
  int delay;
  int low, high, step;
  Colour colour;
};

constexpr BonusInfo kBonuses[] = {
    {9, FxImage::FirePlus, 5, 30, 4, 145, 246, 1, 0xb0ffffff},
    {17, FxImage::HealthPlus, 5, 24, 4, 145, 246, 1, 0xb0ffffff},
    {18, FxImage::BombPlus, 5, 24, 4, 145, 246, 1, 0xb0ffffff},
    {31, FxImage::SpeedPlus, 5, 24, 3, 113, 245, 2, 0xb0005000},
    {40, FxImage::DistBomb, 5, 24, 3, 129, 149, 1, 0x80ffffff},
    {41, FxImage::Freeze, 5, 16, 3, 145, 149, 1, 0xf0ff0000},
    {43, FxImage::PushBomb, 5, 14, 4, 113, 149, 1, 0xf0ff0000},
    {45, FxImage::LivePlus, 5, 30, 3, 129, 149, 1, 0x80ffffff},
    {48, FxImage::Scores50, 100, 30, 3, 129, 149, 1, 0x80ffffff},
    {49, FxImage::Scores100, 150, 30, 3, 129, 149, 1, 0x80ffffff},
    {50, FxImage::Scores200, 250, 30, 3, 129, 149, 1, 0x80ffffff},
    {51, FxImage::StopBomb, 5, 26, 5, 129, 149, 1, 0x80ff1111},
    {60, FxImage::BonusTicks, 5, 0, 0, 129, 149, 1, 0x80ff1111},
    {67, FxImage::Lemon, 10, 16, 5, 129, 149, 1, 0x80ffffff},
};

const BonusInfo* BonusOf(int kind) {
  for (const BonusInfo& b : kBonuses)
    if (b.kind == kind) return &b;
  return nullptr;
}

// The family picture of each corpse kind.
FxImage CorpseImage(int kind) {
  switch (kind) {
    case 7: return FxImage::Dead1;
    case 8: return FxImage::Dead2;
    case 25: return FxImage::Dead3;
    case 26: return FxImage::Dead4;
    case 27: return FxImage::Dead5;
    case 28: return FxImage::Dead6;
    case 29: return FxImage::Dead7;
    case 32: return FxImage::Dead8;
    case 33: return FxImage::Dead9;
    case 34: return FxImage::Dead10;
    case 35: return FxImage::Dead11;
    case 62: return FxImage::Dead13;
    case 76: return FxImage::Dead16;
    case 68: return FxImage::Enemy15Death;
    default: return FxImage::None;
  }
}

bool IsCorpse(int kind) { return CorpseImage(kind) != FxImage::None; }
bool IsStain(int kind) { return kind == 5 || kind == 6 || kind == 13; }
bool IsDebris(int kind) {
  return kind == 10 || kind == 14 || kind == 42 || kind == 53 || kind == 71 || kind == 72 || kind == 73;
}

// Spawns the settings refuse.
bool Refused(const Game& g, int kind) {
  const ConsoleState& con = g.console;
  switch (kind) {
    case 2: return con.gfx_rain == 0 || !g.map.rain_allowed;
    case 3: return con.gfx_fog == 0 || !g.map.fog_allowed;
    case 5:
    case 6:
    case 13:
    case 14: return g.settings.enable_blood == 0;
    default: break;
  }
  if (kind == 10 && con.gfx_chunks == 0) return true;
  if ((kind == 10 || kind == 23 || kind == 24 || kind == 46 || kind == 53 || kind == 56) && con.gfx_fx_effects != 1)
    return true;
  return false;
}

void PlaySoundFlat(Game& g, int id) { PlaySound(g, id); }

}  // namespace

bool IsBonusKind(int kind) { return BonusOf(kind) != nullptr; }

// ---------------------------------------------------------------- spawn

int CParticleEngine::Spawn(Game& g, int kind, double x, double y) {
  // Kinds 0, 4 and 12 do nothing and would only lie in the list for ever.
  if (kind <= 0 || kind >= kParticleKinds || kind == 4 || kind == 12) return -1;
  if (Refused(g, kind)) return -1;
  Particle p;
  p.kind = static_cast<uint16_t>(kind);
  p.x = static_cast<float>(x);
  p.y = static_cast<float>(y);
  Init(g, p);
  list_.push_back(p);
  return static_cast<int>(list_.size()) - 1;
}

void CParticleEngine::Init(Game& g, Particle& p) {
  const SpawnParams& sp = g.fx.params;
  const bool survival = g.state.mode == GameMode::Survival;
  const int kind = p.kind;

  if (const BonusInfo* b = BonusOf(kind)) {
    p.image = b->image;
    p.colour = b->colour;
    return;
  }
  if (IsCorpse(kind)) {
    p.image = CorpseImage(kind);
    p.timer = static_cast<uint16_t>(survival ? Fx(g, 200) + 600 : Fx(g, 1000) + 2000);
    const int a = kind == 7 ? 40 : 30;
    p.spin = Fx(g, a) - Fx(g, a);
    return;
  }
  if (IsDebris(kind)) {
    p.vx = static_cast<float>(Fx(g, 1000) / 200.0 - Fx(g, 1000) / 200.0);
    p.vy = static_cast<float>(Fx(g, 1000) / 200.0 - Fx(g, 1000) / 200.0);
  }

  switch (kind) {
    case 1:
      p.image = FxImage::Explosion;
      p.scale = 0.8f;
      break;
    case 2:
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
    case 3:
      p.image = FxImage::Fog;
      p.colour = 0x0280ff80;
      p.scale = 0;
      break;
    case 5:
    case 6:
    case 13:
      p.image = FxImage::BloodBox;
      p.pattern = static_cast<uint16_t>(Fx(g, 25));
      p.colour = kind == 5 ? 0x90ffffff : (kind == 6 ? 0xb000ff20 : 0xb0101010);
      if (kind == 6) p.scale = 0.9f;
      p.timer = static_cast<uint16_t>(Fx(g, 500) + 1000);
      break;
    case 14:
      p.image = FxImage::GibsBox;
      p.pattern = static_cast<uint16_t>(Fx(g, 16));
      p.life = Fx(g, 200) + 200;
      break;
    case 10:
      if (Fx(g, 2) == 0) {
        p.image = FxImage::Chunck1;
        p.pattern = static_cast<uint16_t>(Fx(g, 25));
      } else {
        p.image = FxImage::Chunck2;
        p.pattern = static_cast<uint16_t>(Fx(g, 13));
      }
      p.life = survival ? Fx(g, 100) + 100 : Fx(g, 200) + 200;
      break;
    case 53:
      p.image = FxImage::Chunck3;
      p.pattern = static_cast<uint16_t>(Fx(g, 4));
      p.life = survival ? Fx(g, 100) + 100 : Fx(g, 200) + 200;
      break;
    case 42:
      p.image = FxImage::FreezeChunck;
      p.pattern = static_cast<uint16_t>(Fx(g, 4));
      p.life = Fx(g, 200) + 200;
      break;
    case 11:
      p.image = FxImage::Enemy2Fire;
      p.pattern = static_cast<uint16_t>(sp.value & 3);
      break;
    case 23:
    case 56:
    case 61: {
      if (kind == 23)
        p.image = Fx(g, 2) == 0 ? FxImage::BombChunck1 : FxImage::BombChunck2;
      else if (kind == 56)
        p.image = Fx(g, 2) == 0 ? FxImage::BombChunck3 : FxImage::BombChunck4;
      else
        p.image = static_cast<FxImage>(static_cast<int>(FxImage::Enemy13Chunck1) + Fx(g, 3));
      p.pattern = static_cast<uint16_t>(Fx(g, 12));
      p.heading = 90 + Fx(g, 65) - Fx(g, 65);
      p.timer = static_cast<uint16_t>(Fx(g, 4) + 2);
      p.speed = static_cast<float>(Fx(g, 3) + 2.6);
      break;
    }
    case 24:
    case 66:
      p.image = FxImage::Smoke;
      p.spin = Fx(g, 360);
      p.colour = 0x60ffffff;
      p.scale = kind == 24 ? 1.5f : 0.8f;
      p.heading = Fx(g, 2);
      break;
    case 30:
      // A score popup: the points, its monster and wall flags and its colour.
      p.life = sp.value;
      p.colour = sp.colour;
      p.spin = sp.variant != 0 ? 1 : 0;
      p.flag = sp.flag;
      break;
    case 59:
      p.life = sp.value;  // which upgrade was lost: 0 bombs, 1 power, 2 speed, 3 push
      break;
    case 36:
    case 37:
    case 38:
    case 39: {
      const bool spit = kind == 36 || kind == 37;
      p.image = spit ? FxImage::Saliva : FxImage::EmberSmall;
      p.colour = spit ? 0xf0005000 : 0xf0000050;
      if (kind == 37 || kind == 39) {
        p.scale = static_cast<float>(Fx(g, 15) / 8.0);
        p.timer = 1;
        p.heading = Fx(g, 360);
      } else {
        p.scale = static_cast<float>(Fx(g, 15) / 10.0);
      }
      break;
    }
    case 44:
      // A kicked bomb: direction, its pattern, colour, picture, owner and power.
      p.heading = sp.value;
      p.pattern = static_cast<uint16_t>(sp.variant);
      p.colour = sp.colour;
      p.flag = sp.flag;
      p.aux1 = sp.extra1;
      p.aux2 = sp.extra2;
      // The sheet a laid bomb of that owner shows (monster bombs the second one).
      p.image = sp.extra1 == kMonsterOwner ? FxImage::Bomb2 : FxImage::Bomb;
      break;
    case 46:
      p.image = FxImage::Flame;
      p.scale = static_cast<float>(Fx(g, 3) / 10.0 + 0.1);
      p.aux1 = Fx(g, 200) + 50;
      p.pattern = static_cast<uint16_t>(Fx(g, 16));
      break;
    case 47:
    case 65:
      p.colour = 0xff0000ff;
      p.aux1 = 5;
      break;
    case 52:
      p.image = FxImage::Shipes;
      p.timer = static_cast<uint16_t>(g.rng.random(200));  // decides when the spikes bite: play stream
      p.flag = 1;
      break;
    case 54:
    case 55: {
      p.image = kind == 54 ? FxImage::Gate1 : FxImage::Gate2;
      p.cell_col = RoundHalfEven(p.x - kArenaOffsetX + 24) / kCellSize;
      p.cell_row = RoundHalfEven(p.y - kArenaOffsetY + 24) / kCellSize;
      if (InGrid(p.cell_col, p.cell_row)) g.map.cell(p.cell_col, p.cell_row).solid = true;
      p.flag = 1;
      break;
    }
    case 63:
    case 77:
    case 64:
    case 78: {
      const bool ray = kind == 63 || kind == 77;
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
    case 69:
      p.image = FxImage::Enemy16Glow;
      p.scale = 0.7f;
      break;
    case 70:
      p.image = FxImage::DeathMainpart;
      p.aux1 = sp.value;
      p.aux2 = sp.variant;
      p.timer = 700;
      break;
    case 71:
      p.image = FxImage::DeathPartLegs;
      p.pattern = static_cast<uint16_t>(std::max(0, sp.value));
      p.timer = 680;
      break;
    case 72:
      p.image = FxImage::DeathParts;
      p.pattern = static_cast<uint16_t>(std::max(0, sp.value));
      p.timer = 680;
      break;
    case 73:
      p.image = FxImage::AfterdeathChunks;
      p.pattern = static_cast<uint16_t>(Fx(g, 4));
      break;
    case 74:
      p.image = FxImage::Enemy16Explode;
      p.colour = 0xffffc000;
      break;
    case 75:
      p.image = FxImage::Enemy16Explode;
      break;
    default: break;  // minigame kinds are set up by their screens
  }
}

// ---------------------------------------------------------------- tick

namespace {

// Bonus item: pick-up by either player, then animation and glow. False when taken.
bool TickBonus(Game& g, CParticleEngine& engine, Particle& p, const BonusInfo& b) {
  const Rect box = ItemBox(p.x, p.y);
  bool taken = false;
  for (int i = 1; i <= 2; ++i) {
    if (!PlayerAlive(g, i)) continue;
    Player& pl = g.players.p[static_cast<size_t>(i)];
    if (!RectsTouch(pl.core_rect, box)) continue;
    int sound = 8 + Fx(g, 2);
    switch (p.kind) {
      case 9: pl.bomb_power = static_cast<uint8_t>(std::min(255, pl.bomb_power + 1)); break;
      case 17:
        if (pl.health >= 3) continue;  // a full-health player leaves it lying
        ++pl.health;
        break;
      case 18: pl.bomb_limit = static_cast<uint8_t>(std::min(255, pl.bomb_limit + 1)); break;
      case 31:
        pl.speed += 0.15f;
        if (pl.speed > 3.0f) pl.speed = 3.0f;
        sound = 10;
        break;
      case 40: pl.remote_stock = pl.bomb_limit; break;
      case 41: g.state.freeze_timer = 1000; break;
      case 43: pl.can_push = true; break;
      case 45: ++pl.lives; break;
      case 51: pl.stop_timer += 2000; break;
      case 60: pl.line_timer += 2000; break;
      case 67:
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
  const int kind = p.kind;
  if (const BonusInfo* b = BonusOf(kind)) return TickBonus(g, *this, p, *b);

  if (IsStain(kind) || IsCorpse(kind)) {
    if (kind == 8 && ++p.life >= 9) {
      p.life = 0;
      p.pattern = static_cast<uint16_t>((p.pattern + 1) % 4);
    }
    if (kind == 68 && p.pattern < 15 && ++p.life >= 8) {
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
    case 1:
      ++p.pattern;
      p.scale += 0.04f;
      AddAlpha(p, -16);
      return Alpha(p) >= 17;
    case 2:
      --p.life;
      p.x += 1;
      p.y += 8;
      if (p.life <= 0) {
        if (p.image == FxImage::BloodBox) Spawn(g, 5, p.x, p.y);
        return false;
      }
      return true;
    case 3:
      p.x += 0.5f;
      if (p.scale == 0) {
        if (Fx(g, 5) == 0) AddAlpha(p, 1);
        if (p.colour == 0xff80ff80) p.scale = 1.0f;
        return true;
      }
      AddAlpha(p, -1);
      return Alpha(p) != 1;
    case 10:
    case 14:
    case 42:
    case 53:
      MoveDebris(g, p, 1.06f);
      if (p.life > 0) {
        --p.life;
        return true;
      }
      AddAlpha(p, -1);
      return Alpha(p) != 0;
    case 71:
    case 72:
      MoveDebris(g, p, 1.04f);
      if (p.timer > 0) --p.timer;
      return p.timer != 0;
    case 73:
      MoveDebris(g, p, 1.04f);
      return true;  // the giant's chunks stay for the rest of the mission
    case 11: {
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
        HurtPlayer(g, i, 1);
        PlayerHit(g, i);
        hit = true;
      }
      if (!hit) return true;
      PlaySoundFlat(g, 2);
      for (int k = 0; k < 5; ++k) Spawn(g, 46, p.x + 16 + Fx(g, 16) - Fx(g, 16), p.y + 16 + Fx(g, 16) - Fx(g, 16));
      return false;
    }
    case 23:
    case 56:
    case 61:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      p.speed -= 0.1f;
      p.scale -= static_cast<float>(Fx(g, 3) / 100.0);
      if (++p.life >= 6) {
        p.life = 0;
        p.pattern = static_cast<uint16_t>((p.pattern + 1) % 12);
        ++p.spin;
      }
      if (kind == 61 && Fx(g, 25) == 0) Spawn(g, 46, p.x, p.y);
      return p.scale > 0.2f;
    case 37:
    case 39:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.timer * PolarY(p.heading));
      AddAlpha(p, -8);
      return Alpha(p) != 0;
    case 63:
    case 77:
      p.x += static_cast<float>(p.speed * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      p.speed -= 0.005f;
      --p.heading;
      p.spin -= 4;
      AddAlpha(p, -6);
      return Alpha(p) != 3;
    case 64:
    case 78:
      p.x += static_cast<float>(p.timer * PolarX(p.heading));
      p.y += static_cast<float>(p.speed * PolarY(p.heading));
      p.speed -= 0.065f;
      ++p.spin;
      AddAlpha(p, -5);
      return Alpha(p) != 0;
    case 24:
    case 66:
      p.x += 0.5f - static_cast<float>(p.heading);
      if (g.state.screen == GameScreen::Minigame2) p.y += 4;
      AddAlpha(p, -2);
      return Alpha(p) != 0;
    case 30:
    case 59: {
      const double t = static_cast<double>(g.state.now_ms);
      p.x += static_cast<float>(std::sin(t / 300.0) / 6.0);
      p.y -= kind == 30 ? 0.8f : 0.4f;
      AddAlpha(p, kind == 30 ? -3 : -1);
      return Alpha(p) != (kind == 30 ? 2 : 0);
    }
    case 36:
    case 38:
      p.y += 0.8f;
      AddAlpha(p, -4);
      return Alpha(p) != 0;
    case 44: {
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
      if (InGrid(c, r)) LayBomb(g, p.aux1, std::max(1, p.aux2), p.colour, p.pattern, p.flag == 2, c, r);
      return false;
    }
    case 46:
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
    case 47:
    case 65:
      ++p.aux1;
      AddAlpha(p, -2);
      return Alpha(p) != 1;
    case 52: {
      const Rect box = ItemBox(p.x, p.y);
      if (p.pattern != 0) {
        for (int i = 1; i <= 2; ++i) {
          if (!PlayerAlive(g, i) || !RectsTouch(g.players.p[static_cast<size_t>(i)].core_rect, box)) continue;
          HurtPlayer(g, i, 1);
          PlayerHit(g, i);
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
    case 54:
    case 55: {
      bool near = false;
      for (int i = 1; i <= 2; ++i) {
        const Player& pl = g.players.p[static_cast<size_t>(i)];
        if (!pl.present) continue;
        if (Distance(Point{RoundHalfEven(pl.x), RoundHalfEven(pl.y)}, Point{RoundHalfEven(p.x), RoundHalfEven(p.y)}) <
            90)
          near = true;
      }
      const bool open = near && !(kind == 54 && g.fx.boss_lock);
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
    case 69:
      p.scale += 0.015f;
      ++p.spin;
      AddAlpha(p, -3);
      return Alpha(p) != 3;
    case 70: {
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
        Spawn(g, 76, p.x + 80, p.y + 80);
        for (int k = 0; k < 16; ++k)
          Spawn(g, 73, p.x + 80 + Fx(g, 60) - Fx(g, 60), p.y + 100 + Fx(g, 60) - Fx(g, 60));
        if (slot != kNoBomb) ExplodeBomb(g, slot);
        Spawn(g, 75, p.x + 80, p.y + 80);
        AwardPoints(g, 5000, static_cast<int>(p.x), static_cast<int>(p.y));
        g.fx.boss_lock = false;
      } else {
        Spawn(g, 74, p.x + 80, p.y + 80);
        // The giant rises again on its corner cell.
        SpawnMonster(g, MonsterKind::Enemy16, p.aux1, p.aux2);
      }
      return false;
    }
    case 74:
    case 75:
      if (p.timer > 0) {
        --p.timer;
      } else {
        ++p.pattern;
        p.timer = kind == 74 ? 4 : 6;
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
  constexpr uint16_t kDead = 0xffff;
  const size_t n = list_.size();
  for (size_t k = n; k-- > 0;) {
    Particle p = list_[k];
    if (p.kind == kDead) continue;
    const bool alive = Tick(g, p);
    list_[k] = p;
    if (!alive) list_[k].kind = kDead;
  }
  std::erase_if(list_, [](const Particle& p) { return p.kind == kDead; });

  if (g.state.screen == GameScreen::Mission && Fx(g, 500) == 0) Spawn(g, 3, -256, Fx(g, 600) - 100);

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
  if (chance != 0 && Fx(g, chance) == 0) Spawn(g, 2, Fx(g, 800) - 100, Fx(g, 600) - 100);
  if (rs.counter >= 2000) {
    rs.active = false;
    rs.counter = 0;
    g.fx.blood_shower = false;
    g.console.blood_rain = false;
  }
}

void CParticleEngine::Burst(Game& g, double x, double y, int ray_kind, int spark_kind) {
  if (g.console.gfx_fx_effects != 1) return;
  for (int a = 0; a <= 350; a += 35) {
    g.fx.params.value = a;
    Spawn(g, ray_kind, x, y);
  }
  for (int i = 0; i < 11; ++i) Spawn(g, spark_kind, x, y);
}

void CParticleEngine::PickupFlash(Game& g, double x, double y) { Burst(g, x, y, 63, 64); }
void CParticleEngine::AwardFireworks(Game& g, double x, double y) { Burst(g, x, y, 77, 78); }

int CParticleEngine::CountKind(int kind) const {
  return static_cast<int>(std::count_if(list_.begin(), list_.end(), [kind](const Particle& p) { return p.kind == kind; }));
}

int CParticleEngine::CountMonsterPopups(bool wall) const {
  int n = 0;
  for (const Particle& p : list_)
    if (p.kind == 30 && p.spin != 0 && (p.flag != 0) == wall) ++n;
  return n;
}

void CParticleEngine::RemoveKind(int kind) {
  std::erase_if(list_, [kind](const Particle& p) { return p.kind == kind; });
}

// ---------------------------------------------------------------- draw

namespace {

std::string IntText(int v) { return std::to_string(v); }

void DrawBonus(Game& g, const Particle& p, const BonusInfo& b) {
  const int c = RoundHalfEven(p.x + 24) / kCellSize, r = RoundHalfEven(p.y + 24) / kCellSize;
  // Hidden under a breakable wall until the wall goes.
  if (InGrid(c, r) && g.map.cell(c, r).destructible) return;
  EngineDevice& d = g.device;
  const float cx = p.x + 24 - kArenaOffsetX, cy = p.y + 24 - kArenaOffsetY;
  const double swing = std::clamp((Alpha(p) - b.low) / static_cast<double>(std::max(1, b.high - b.low)), 0.0, 1.0);
  d.DrawSpriteRotatedColored(FxSprite(g, FxImage::Light), cx, cy, 0, static_cast<float>(1.5 + 0.3 * swing), 0,
                             p.colour, 7);
  const SpriteImage& img = FxSprite(g, b.image);
  int angle = 0;
  if (p.kind == 48 || p.kind == 49 || p.kind == 50) {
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
  const int kind = p.kind;
  const float sx = p.x - kArenaOffsetX, sy = p.y - kArenaOffsetY;
  const float cx = sx + 24, cy = sy + 24;  // centre of the cell-sized box of rotated kinds
  if (const BonusInfo* b = BonusOf(kind)) {
    DrawBonus(g, p, *b);
    return;
  }
  const SpriteImage& img = FxSprite(g, p.image);
  if (IsCorpse(kind) || IsDebris(kind) || kind == 23 || kind == 56 || kind == 61) {
    d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 5);
    return;
  }
  switch (kind) {
    case 5:
    case 6:
    case 13: d.DrawSpriteScaledColored(img, sx, sy, p.pattern, p.scale, p.colour, 5); break;
    case 1:
    case 69: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    case 2: d.DrawSpriteColored(img, sx, sy, p.pattern, p.colour, 5); break;
    case 3:
      // A wide soft bank: the picture drawn twice its size.
      d.DrawSpriteScaledColored(img, sx, sy, 0, 2.0f, p.colour, 5);
      break;
    case 11: d.DrawSprite(img, sx, sy, p.pattern, 6); break;
    case 24:
    case 66: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, 0, p.colour, 5); break;
    case 30:
      // Popups live in screen pixels already.
      d.TextOut(0, "+ " + IntText(p.life), static_cast<float>(RoundHalfEven(p.x)),
                static_cast<float>(RoundHalfEven(p.y)), p.colour, 5);
      break;
    case 59: {
      d.TextOut(0, "-1", static_cast<float>(RoundHalfEven(sx)), static_cast<float>(RoundHalfEven(sy)), p.colour, 5);
      static constexpr FxImage kIcons[4] = {FxImage::BombPlus, FxImage::FirePlus, FxImage::SpeedPlus,
                                            FxImage::PushBomb};
      if (p.life >= 0 && p.life < 4)
        d.DrawSpriteScaledColored(FxSprite(g, kIcons[p.life]), sx + 14, sy - 6, 0, 0.6f,
                                  WithAlpha(0xffffff, Alpha(p)), 5);
      break;
    }
    case 36:
    case 37:
    case 38:
    case 39: d.DrawSpriteRotatedColored(img, sx + 8, sy + 8, 0, p.scale, 0, p.colour, 7); break;
    case 44: {
      // Remote bombs use the patterns after the six fuse stages of the sheet.
      constexpr int kRemotePatternBase = 6;
      const int pattern = p.flag == 2 ? kRemotePatternBase + p.pattern : p.pattern;
      d.DrawSpriteColored(img, static_cast<float>(RoundHalfEven(p.x) - kArenaOffsetX),
                          static_cast<float>(RoundHalfEven(p.y) - kArenaOffsetY), pattern, p.colour, 5);
      break;
    }
    case 46: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, p.pattern, p.colour, 7); break;
    case 47:
    case 65: {
      const float mx = sx + 16, my = sy + 16;
      d.DrawCircle(mx, my, static_cast<float>(p.aux1), p.colour, 5);
      d.TextOut(0, "!", mx - 2, my - 7, p.colour, 5);
      break;
    }
    case 52: d.DrawSprite(img, sx, sy, p.pattern, 4); break;
    case 54:
    case 55: {
      const bool shadow = g.shadow_switch;
      if (kind == 54) {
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
    case 63:
    case 77:
    case 64:
    case 78: d.DrawSpriteRotatedColored(img, cx, cy, p.spin, p.scale, 0, p.colour, 7); break;
    case 70: d.DrawSpriteColored(img, sx, sy, p.pattern, p.colour, 5); break;
    case 74:
    case 75: d.DrawSpriteRotatedColored(img, cx, cy, 0, p.scale, p.pattern, p.colour, 7); break;
    default: break;
  }
}

void CParticleEngine::DrawParticles(Game& g, int kind) {
  if (kind < 0 || kind >= kParticleKinds) return;
  for (const Particle& p : list_)
    if (p.kind == kind) Draw(g, p);
}

int SpawnParticle(Game& g, int kind, double x, double y) {
  if (!g.particles) return -1;
  return g.particles->Spawn(g, kind, x, y);
}

int SpawnScorePopup(Game& g, double x, double y, int points, bool monster, bool wall, Colour colour) {
  SpawnParams& sp = g.fx.params;
  sp.value = points;
  sp.variant = monster ? 1 : 0;
  sp.flag = wall ? 1 : 0;
  sp.colour = colour;
  return SpawnParticle(g, 30, x, y);
}
