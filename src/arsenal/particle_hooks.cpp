// The arsenal's side of what particles do to players and bombs.
#include "effects/play_hooks.h"

#include "arsenal/bomb_unit.h"
#include "arsenal/players.h"

void ParticleHurtsPlayer(Game& g, int i) {
  HurtPlayer(g, i, 1);
  PlayerHit(g, i);
}

void SettleSlidingBomb(Game& g, int owner, int power, Colour colour, int pattern, bool remote, int c, int r) {
  LayBomb(g, owner, power, colour, pattern, remote, c, r);
}

void SetOffBomb(Game& g, int slot) { ExplodeBomb(g, slot); }

bool IsMonsterBombOwner(int owner) { return owner == kMonsterOwner; }
