#include "monsters/monster_spawns.h"

// The monster stores fill these in; until then a map's monster codes place nothing.
void SpawnEnemy1(Game&, uint32_t, double, double, double) {}
void SpawnEnemy2(Game&, double, double, double) {}
void SpawnMonster(Game&, MonsterKind, int, int, int) {}
