#pragma once
// What the players, bombs, blasts and the arena ask of the monster families.
#include "engine/rect.h"
#include "monsters/game_classes.h"

struct Game;

// A blast cell's hit on one family's store; `by_player` decides scoring.
void HitByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player);
// The two pooled families die in the blast update itself (kills, worms, drops).
void HitPoolByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, int owner);
// The mines laid by MineLayer.
void HitMinesByBlast(Game& g, const Rect& hit_rect);
// How many live monsters that hurt by touch have a body rectangle touching `r`.
int CountMonstersTouching(const Game& g, const Rect& r);
inline bool MonsterTouchesRect(const Game& g, const Rect& r) { return CountMonstersTouching(g, r) > 0; }
// Sets `occupied` on the cell of every live monster that stands in one cell's way.
void MarkOccupiedCells(Game& g);
// Empties every store, as a new map starts.
void ClearMonsters(Game& g);
// Live monsters of every kind.
int CountLiveMonsters(const Game& g);
