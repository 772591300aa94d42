#pragma once
// What the players, bombs and blasts ask of the monster families. Each family
// fills in its part when it lands; until then the arena has no monsters.
#include "engine/rect.h"
#include "monsters/game_classes.h"

struct Game;

// A blast cell's hit on one family's store; `by_player` decides scoring and drops.
void HitByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player);
// The two pooled families die in the blast update itself (kills, worms, drops).
void HitPoolByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, int owner);
// The mines laid by Enemy10.
void HitMinesByBlast(Game& g, const Rect& hit_rect);
// How many live monsters of any family have a body rectangle touching `r`.
int CountMonstersTouching(const Game& g, const Rect& r);
inline bool MonsterTouchesRect(const Game& g, const Rect& r) { return CountMonstersTouching(g, r) > 0; }
