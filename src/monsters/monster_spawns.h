#pragma once
// Placing monsters on the arena: map start and the survival spawners call these.
#include <cstdint>

#include "monsters/game_classes.h"

struct Game;

// The picture sets a kind shows (its own, its young's). The mission loads them
// for every kind its map places or its spawners may release, so a monster
// spawned mid-tick never reads a file.
void LoadMonsterPictures(Game& g, MonsterKind kind);

// Pooled kinds take world pixels.
void SpawnWanderer(Game& g, uint32_t tint, double speed, double x, double y);
void SpawnShootingRobot(Game& g, double speed, double x, double y);
// Any other kind on cell (column, row). `variant`: SalivaSpitter 1 and EmberSpitter 2;
// Hunter 1 cautious, 2 bold; ignored by the others.
void SpawnMonster(Game& g, MonsterKind kind, int column, int row, int variant = 0);
