#pragma once
// Placing monsters on the arena: map start and the survival spawners call these.
#include <cstdint>

#include "monsters/game_classes.h"

struct Game;

// Pooled kinds take world pixels.
void SpawnWanderer(Game& g, uint32_t tint, double speed, double x, double y);
void SpawnShootingRobot(Game& g, double speed, double x, double y);
// Any other kind on cell (column, row). `variant`: SalivaSpitter 1 and EmberSpitter 2;
// Hunter 1 cautious, 2 bold; ignored by the others.
void SpawnMonster(Game& g, MonsterKind kind, int column, int row, int variant = 0);
