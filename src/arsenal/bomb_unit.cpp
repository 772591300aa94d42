/*
 * Runs the pool of bombs lying in the arena and keeps the map cells in step with it: the slot
 * holds position, power and fuse, the cell holds the slot number, a solid flag and a danger mark.
 * LayBomb fills both, UpdateBombs burns the fuse, and ExplodeBomb sends out blast lines that may
 * call it again for bombs they meet. KickBomb and StopSlidingBomb move a bomb between the pool and
 * the particle list. Exploding, removing or evicting a bomb clears its danger marks and then
 * rebuilds those of the remaining bombs.
 */
#include "arsenal/bomb_unit.h"

#include <algorithm>
#include <cmath>

#include "arsenal/arsenal_common.h"
#include "game/game.h"
#include "monsters/blast_hits.h"

namespace {

constexpr int kSoundLay = 4;
constexpr int kSoundExplosion = 0;
constexpr int kSlideStep = 10;

bool ValidSlot(int slot) { return slot >= 0 && slot < kBombSlots; }

// The cell a bomb lies in, found from its corner or from its centre; both give
// the same cell for a laid bomb.
int CornerCell(double v) { return RoundHalfEven(v) / 48; }
int CentreCell(double v) { return RoundHalfEven(v + 24) / 48; }

// Frees the cell of a bomb that leaves the pool (steps 1, 2 and 5 of an explosion
// around the blast itself).
void ReleaseCell(Game& g, int slot) {
  Bomb& b = g.mission.bombs.slots[slot];
  const int c = CentreCell(b.x), r = CentreCell(b.y);
  if (InGrid(c, r)) {
    MapCell& cell = CellAt(g, c, r);
    cell.solid = 0;
    cell.bomb_slot = kNoBomb;
  }
}

// Split from ReleaseCell because ExplodeBomb sends its lines between the two: a line coming back
// from a chained bomb still finds has_bomb set but bomb_slot at kNoBomb, so it stops there and
// sets nothing off.
void ClearBombCell(Game& g, int slot) {
  Bomb& b = g.mission.bombs.slots[slot];
  const int c = CornerCell(b.x), r = CornerCell(b.y);
  if (InGrid(c, r)) {
    MapCell& cell = CellAt(g, c, r);
    cell.has_bomb = 0;
    cell.danger = 0;
    cell.inset = 0;
  }
}

const SpriteImage& BombSheet(const Game& g, BombImage image) {
  return image == BombImage::Second ? g.images.bomb2 : g.images.bomb;
}

// Remote bombs share the ordinary sheet: their three patterns follow the fuse stages.
constexpr int kRemotePatternBase = 6;

void DrawOneBomb(Game& g, BombImage image, double x, double y, int frame, Colour colour) {
  const SpriteImage& sheet = BombSheet(g, image);
  const int pattern = image == BombImage::Remote ? kRemotePatternBase + frame : frame;
  g.device.DrawSpriteColored(sheet, static_cast<float>(RoundHalfEven(x) - 8), static_cast<float>(RoundHalfEven(y) - 12),
                             pattern, colour, 5);
}

}  // namespace

// Gives a slower fuse to players with more bombs: a limit of 5 makes 40 + 10 = 50, and running
// haste cuts that to 22. A stage lasts one tick more than this value, because the tick that finds
// the countdown at 0 advances the frame.
int StageReload(const Game& g, int owner) {
  if (!IsPilot(owner)) return 30;
  const Player& p = g.mission.players.p[owner];
  int n = 40;
  if (p.bomb_limit == 4) n += 5;
  if (p.bomb_limit >= 5) n += 10;
  if (p.haste_timer > 0) n = std::max(0, n - 28);
  return n;
}

// Takes the first free slot, or evicts a bomb, and hands back the slot number. The cell's solid
// flag is not set here, so a player standing on the bomb can still walk off; UpdateBombs sets it
// later.
int LayBomb(Game& g, int owner, int power, Colour colour, int first_frame, bool remote, int c, int r) {
  if (!InGrid(c, r) || CellAt(g, c, r).solid) return kNoSlot;
  BombPool& pool = g.mission.bombs;
  int slot = kNoSlot;
  for (int i = 0; i < kBombSlots && slot == kNoSlot; ++i)
    if (!pool.slots[i].active) slot = i;
  if (slot == kNoSlot) {
    // Full: the bomb named by the rotating index vanishes without a blast. Its
    // cell is cleaned too, or a blast reaching it later would set off whichever
    // bomb reuses the slot.
    slot = pool.evict;
    pool.evict = (pool.evict + 1) % kBombSlots;
    // The cleanup reads position and power from the slot, so it must come before the new bomb
    // overwrites them. ClearDanger may wipe marks of neighbouring bombs too; MarkDanger further
    // down restores them.
    ClearDanger(g, slot);
    ReleaseCell(g, slot);
    ClearBombCell(g, slot);
    pool.slots[slot].active = false;
  }
  if (first_frame != kSilentLay) PlaySound(g, kSoundLay);

  Bomb& b = pool.slots[slot];
  b.active = true;
  b.x = 48.0 * c;
  b.y = 48.0 * r;
  b.draw_offset = 0;
  b.colour = colour;
  b.image = remote ? BombImage::Remote : (owner == kMonsterOwner || owner == 2) ? BombImage::Second : BombImage::Normal;
  b.animated = true;
  // A bomb laid with kSilentLay, unless remote, starts at frame 99 and so goes off at its first
  // fuse step.
  b.frame = static_cast<int16_t>(first_frame);
  // Every bomb starts its first stage at once, whatever the slot held before,
  // so the fuse is the same length for every lay.
  b.countdown = 0;
  b.power = static_cast<uint8_t>(std::clamp(power, 0, 255));
  b.owner = static_cast<uint8_t>(owner);
  b.remote = remote;
  b.hit_rect = {c * 48 - 8 + 5, r * 48 - 12 + 5, c * 48 - 8 + 43, r * 48 - 12 + 43};

  MapCell& cell = CellAt(g, c, r);
  cell.has_bomb = 1;
  cell.bomb_slot = static_cast<uint8_t>(slot);
  cell.inset = kBombInset;
  MarkDanger(g);
  LoadBombImages(g);  // returns at once once the set is loaded
  return slot;
}

void UpdateBombs(Game& g) {
  BombPool& pool = g.mission.bombs;
  for (int i = 0; i < kBombSlots; ++i) {
    Bomb& b = pool.slots[i];
    if (!b.active) continue;
    // A shield nearby sets the bomb off and ends this tick's update.
    if (ShieldNear(g, b.x + 24, b.y + 24)) {
      ExplodeBomb(g, i);
      return;
    }

    // Solid once neither player's box touches the bomb's inset cell.
    const Rect inset{RoundHalfEven(b.x), RoundHalfEven(b.y) - 4, RoundHalfEven(b.x) + 32, RoundHalfEven(b.y) + 28};
    bool touched = false;
    for (int p = 1; p <= kMaxPilots; ++p)
      if (g.mission.players.p[p].present && RectsTouch(inset, g.mission.players.p[p].body_rect)) touched = true;
    const int c = CornerCell(b.x), r = CornerCell(b.y);
    // Solid is set once and stays until ReleaseCell, so a player who has stepped off cannot walk
    // back over the bomb.
    if (!touched && InGrid(c, r)) CellAt(g, c, r).solid = 1;

    b.hit_rect = {RoundHalfEven(b.x) - 8 + 5, RoundHalfEven(b.y) - 12 + 5, RoundHalfEven(b.x) - 8 + 43,
                  RoundHalfEven(b.y) - 12 + 43};

    if (b.countdown > 0) {
      --b.countdown;
      continue;
    }
    // A player's bomb laid at frame 0 with a reload of 40 reaches frame 1 on its first update and
    // frame 6 on update 1 + 5 x 41 = 206, where it explodes; a monster's needs frame 8.
    ++b.frame;
    // A remote bomb cycles through frames 0 to 2 and its fuse never runs out; something else, such
    // as Detonate or a blast, has to set it off.
    if (b.remote) {
      if (b.frame > 2) b.frame = 0;
    } else if ((b.owner == kMonsterOwner && b.frame > 7) || (b.owner != kMonsterOwner && b.frame > 5)) {
      ExplodeBomb(g, i);
    }
    // Asked anew at each stage, so haste picked up in mid-fuse shortens the stages that follow.
    // After an explosion this only touches a freed slot, and LayBomb zeroes the countdown.
    b.countdown = static_cast<uint8_t>(StageReload(g, b.owner));
  }
}

void ExplodeBomb(Game& g, int slot) {
  if (!ValidSlot(slot) || !g.mission.bombs.slots[slot].active) return;
  Bomb& b = g.mission.bombs.slots[slot];
  // Freed before the lines go out, so a chain that leads back here fails the check above and
  // cannot recurse forever.
  b.active = false;
  ClearDanger(g, slot);
  ReleaseCell(g, slot);
  const int c = CornerCell(b.x), r = CornerCell(b.y);
  for (int dir = 0; dir < 4; ++dir) BlastLine(g, c, r, dir, b.owner, b.power);
  // Shrapnel (the second bomb has its own; none for remote bombs), smoke and flames.
  if (b.image != BombImage::Remote) {
    const ParticleKind kind =
        b.image == BombImage::Second ? ParticleKind::SecondBombShrapnel : ParticleKind::BombShrapnel;
    const int n = 9 + FxRandom(g, 5);
    for (int k = 0; k < n; ++k)
      SpawnParticle(g, kind, b.x + 14 + FxRandom(g, 10) - FxRandom(g, 10),
                    b.y + 14 + FxRandom(g, 10) - FxRandom(g, 10));
  }
  for (int k = 0; k < 5; ++k)
    SpawnParticle(g, ParticleKind::Smoke, b.x + 19 + FxRandom(g, 15) - FxRandom(g, 15),
                  b.y + 19 + FxRandom(g, 15) - FxRandom(g, 15));
  for (int k = 0; k < 5; ++k)
    SpawnParticle(g, ParticleKind::Flame, b.x + FxRandom(g, 8) - FxRandom(g, 8),
                  b.y - 7 + FxRandom(g, 6) - FxRandom(g, 6));
  ClearBombCell(g, slot);
  MarkDanger(g);
  const Player& p1 = g.mission.players.p[1];
  PlaySoundAt(g, kSoundExplosion, (b.x - p1.x) / kExplosionUnit, (b.y - p1.y) / kExplosionUnit);
}

void RemoveBomb(Game& g, int slot) {
  if (!ValidSlot(slot) || !g.mission.bombs.slots[slot].active) return;
  g.mission.bombs.slots[slot].active = false;
  ClearDanger(g, slot);
  ReleaseCell(g, slot);
  ClearBombCell(g, slot);
  MarkDanger(g);
}

int CountBombs(const Game& g, int owner) {
  int n = 0;
  for (const Bomb& b : g.mission.bombs.slots)
    if (b.active && b.owner == owner) ++n;
  // Sliding bombs still count against their owner's limit, so kicking your own bomb away does not
  // free a place.
  if (g.mission.particles)
    for (const Particle& p : g.mission.particles->list())
      if (IsSlidingBomb(p) && SlidingOwner(p) == owner) ++n;
  return n;
}

int CountLiveBombs(const Game& g) {
  int n = 0;
  for (const Bomb& b : g.mission.bombs.slots) n += b.active ? 1 : 0;
  return n;
}

void ExplodeBombsInRect(Game& g, const Rect& r) {
  for (int i = 0; i < kBombSlots; ++i)
    if (g.mission.bombs.slots[i].active && RectsTouch(g.mission.bombs.slots[i].hit_rect, r)) ExplodeBomb(g, i);
}

// Only adds marks and never takes any away, so stale ones have to be cleared first.
void MarkDanger(Game& g) {
  static constexpr int kDc[4] = {-1, 0, 1, 0};
  static constexpr int kDr[4] = {0, -1, 0, 1};
  for (int c = 0; c < 17; ++c)
    for (int r = 0; r < 13; ++r) {
      MapCell& cell = CellAt(g, c, r);
      if (!cell.has_bomb) continue;
      cell.danger = 1;
      // A slot number outside the pool counts as power 0, which marks just the cell itself.
      const int power = cell.bomb_slot < kBombSlots ? g.mission.bombs.slots[cell.bomb_slot].power : 0;
      for (int d = 0; d < 4; ++d)
        for (int k = 1; k <= power; ++k) {
          const int cc = c + kDc[d] * k, rr = r + kDr[d] * k;
          if (!InGrid(cc, rr)) continue;
          MapCell& n = CellAt(g, cc, rr);
          if (n.solid) break;
          n.danger = 1;
        }
    }
}

void ClearDanger(Game& g, int slot) {
  if (!ValidSlot(slot)) return;
  const Bomb& b = g.mission.bombs.slots[slot];
  const int c = CentreCell(b.x), r = CentreCell(b.y);
  static constexpr int kDc[4] = {-1, 0, 1, 0};
  static constexpr int kDr[4] = {0, -1, 0, 1};
  // Runs through walls to the full power, since walls may have changed after the marks were made.
  // It can clear too much, so MarkDanger has to follow.
  for (int d = 0; d < 4; ++d)
    for (int k = 0; k <= b.power; ++k) {
      const int cc = c + kDc[d] * k, rr = r + kDr[d] * k;
      if (InGrid(cc, rr)) CellAt(g, cc, rr).danger = 0;
    }
}

void ClearBombs(Game& g) { g.mission.bombs = BombPool{}; }

bool IsSlidingBomb(const Particle& p) { return p.kind == ParticleKind::SlidingBomb; }
int SlidingOwner(const Particle& p) { return p.aux1; }
bool SlidingRemote(const Particle& p) { return p.flag == 2; }

Rect SlidingBox(const Particle& p) {
  const int x = RoundHalfEven(p.x) - 8, y = RoundHalfEven(p.y) - 12;
  return {x, y, x + 48, y + 48};
}

void KickBomb(Game& g, int slot, int heading, int kicker_power, int kicker) {
  if (!ValidSlot(slot) || !g.mission.bombs.slots[slot].active) return;
  const Bomb b = g.mission.bombs.slots[slot];
  RemoveBomb(g, slot);
  SpawnParams& sp = g.mission.fx.params;
  sp.value = heading;
  sp.variant = b.frame;
  sp.colour = b.colour;
  sp.flag = b.remote ? 2 : 0;
  // Player 2's and the monsters' bombs travel as monster bombs; in versus a bomb
  // stays its layer's, so the blast is credited to whoever laid it.
  const bool versus = g.state.mode == GameMode::Versus;
  // In a mission player 1's bomb kicked by player 2 becomes 2's, while 2's bomb kicked by player 1
  // goes to the monsters; in versus pilot 1's bomb kicked by pilot 3 stays 1's.
  sp.extra1 = ((b.owner == 2 && !versus) || b.owner == kMonsterOwner) ? kMonsterOwner : versus ? b.owner : kicker;
  // The bomb goes on with the kicker's power, not the one it was laid with.
  sp.extra2 = kicker_power;
  SpawnParticle(g, ParticleKind::SlidingBomb, b.x, b.y);
}

int StopSlidingBomb(Game& g, int index) {
  if (!g.mission.particles) return kNoSlot;
  auto& list = g.mission.particles->list();
  if (index < 0 || index >= static_cast<int>(list.size()) || !IsSlidingBomb(list[index])) return kNoSlot;
  // Copied because the erase destroys the element. The bomb is gone for good if LayBomb then finds
  // the cell solid or off the grid.
  const Particle p = list[index];
  list.erase(list.begin() + index);
  // Adding 7 before rounding picks the nearest column: x = 100 gives 107 / 48 = 2.2, so column 2,
  // and x = 120 gives 2.6, so column 3.
  const int c = RoundHalfEven((p.x + 15 - 8) / 48.0);
  const int r = RoundHalfEven((p.y + 15 - 12) / 48.0);
  return LayBomb(g, SlidingOwner(p), p.aux2, p.colour, p.pattern, SlidingRemote(p), c, r);
}

void DrawBombs(Game& g) {
  for (const Bomb& b : g.mission.bombs.slots)
    if (b.active) DrawOneBomb(g, b.image, b.x, b.y + b.draw_offset, b.frame, b.colour);
}
