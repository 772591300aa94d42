#include "monsters/monster_spawns.h"

// The pooled families arrive with their own code; until then their map codes place nothing.
void SpawnWanderer(Game&, uint32_t, double, double, double) {}
void SpawnShootingRobot(Game&, double, double, double) {}
