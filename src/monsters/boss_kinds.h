#pragma once
// The three kinds with rules of their own: the bomber with its scorched second
// stage, the reviving giant and the spitting boss. The framework hands their
// spawn, update, draw and blast hit over to these. Private to monsters/.
#include "monsters/hunter_ai.h"

inline bool IsBossKind(MonsterKind k) {
  return k == MonsterKind::Bomber || k == MonsterKind::SpittingBoss || k == MonsterKind::RevivingGiant;
}
void SpawnBossKind(Game& g, MonsterKind kind, int column, int row);
void UpdateBossKind(Game& g, MonsterKind kind, int stage);
void DrawBossKind(Game& g, MonsterKind kind, int stage);
void HitBossKind(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player);

// Per kind (bomber.cpp, reviving_giant.cpp, spitting_boss.cpp).
void SpawnBomber(Game& g, int column, int row);
void SpawnScorchedBomber(Game& g, int column, int row);
void UpdateBomber(Game& g, Monster& m);
bool UpdateScorchedBomber(Game& g, Monster& m);
void DrawBombers(Game& g, int stage);
void HitBombersByBlast(Game& g, const Rect& hit_rect, bool by_player);

void SpawnGiant(Game& g, int column, int row);
void UpdateGiant(Game& g, Monster& m);
void DrawGiants(Game& g);
void HitGiantsByBlast(Game& g, const Rect& hit_rect);

void SpawnSpittingBoss(Game& g, int column, int row);
void UpdateSpittingBoss(Game& g, Monster& m);
void DrawSpittingBosses(Game& g);
void HitSpittingBossesByBlast(Game& g, const Rect& hit_rect, bool by_player);

// Shared by the three: a list kind's record filled as every spawn fills it.
Monster NewListMonster(Game& g, MonsterKind kind, int column, int row);
// The frost overlay the framework draws on every frozen monster, at (px, py).
void DrawFrost(Game& g, const Monster& m, float px, float py);
// The kind's Survival drop or Story score item at the monster's cell.
void DropOnDeath(Game& g, const Monster& m);
// `count` particles of `kind` around (x, y), each scattered by random(spread) - random(spread).
void ScatterAround(Game& g, ParticleKind kind, int count, double x, double y, int spread);
