#pragma once
// The bomb pool: laying, fuse stages, remote bombs, danger marks, explosions,
// and kicked bombs sliding across the arena.
#include <array>
#include <cstdint>

#include "engine/colour.h"
#include "engine/rect.h"
#include "shell/direction.h"

struct Game;
struct Particle;

inline constexpr int kBombSlots = 31;
inline constexpr int kNoSlot = -1;
inline constexpr int kBombInset = 8;
inline constexpr int kMonsterOwner = 13;
inline constexpr int kSilentLay = 99;

// Which picture a bomb shows: players' ordinary bombs, player 2's and the
// monsters' bombs, remote bombs.
enum class BombImage : uint8_t { Normal = 0, Second = 1, Remote = 2 };

struct Bomb {
  double x = 0, y = 0;  // world position: 48 column, 48 row
  int8_t draw_offset = 0;
  Rect hit_rect{};
  bool animated = false;
  Colour colour = 0xffffffff;
  BombImage image = BombImage::Normal;
  bool active = false;
  int16_t frame = 0;      // fuse stage = animation pattern
  uint8_t countdown = 0;  // ticks left in this stage
  uint8_t power = 1;
  uint8_t owner = 1;  // 1 or 2 = player, 13 = monster
  bool remote = false;
};

struct BombPool {
  std::array<Bomb, kBombSlots> slots{};
  int evict = 0;  // slot freed next when the pool is full
};

// Lays a bomb in cell (c, r); the slot, or kNoSlot when the cell is solid.
int LayBomb(Game& g, int owner, int power, Colour colour, int first_frame, bool remote, int c, int r);
void UpdateBombs(Game& g);
void DrawBombs(Game& g);
void ExplodeBomb(Game& g, int slot);
void RemoveBomb(Game& g, int slot);
int CountBombs(const Game& g, int owner);
// Every live bomb in the pool, whoever laid it.
int CountLiveBombs(const Game& g);
void ExplodeBombsInRect(Game& g, const Rect& r);
void MarkDanger(Game& g);
void ClearDanger(Game& g, int slot);
// Ticks of one fuse stage for a bomb of `owner`, minus one (the reload value).
int StageReload(const Game& g, int owner);
// Empties the pool and the sliding bombs (map clear).
void ClearBombs(Game& g);

// Kicked bombs travel as sliding-bomb particles: heading the Direction's number,
// variant the fuse pattern, flag 2 for a remote bomb, extra1 the owner, extra2 the power.
void KickBomb(Game& g, int slot, Direction heading, int kicker_power, int kicker);
bool IsSlidingBomb(const Particle& p);
int SlidingOwner(const Particle& p);
bool SlidingRemote(const Particle& p);
// 48 x 48 screen box of a sliding bomb.
Rect SlidingBox(const Particle& p);
// Lays the sliding bomb `index` of the particle list at the cell nearest its
// position and removes the particle; the slot or kNoSlot.
int StopSlidingBomb(Game& g, int index);
