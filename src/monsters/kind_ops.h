#pragma once
// One row of operations per monster kind, beside its row of numbers in
// kMonsterKindTable: how the kind is placed, ticked, drawn and hit by a blast,
// and whose pictures it shows. The framework calls through the row and never
// switches on the kind; docs/adding-a-monster.md says what a new kind brings.
// Private to monsters/.
#include <array>
#include <cstddef>
#include <vector>

#include "monsters/hunter_ai.h"
#include "monsters/pool_monsters.h"

struct MonsterKindOps {
  MonsterKind kind;
  // Places one on cell (column, row), already checked to lie in the grid.
  // nullptr: the kind arrives by its own spawn in world pixels (the two pools).
  void (*spawn)(Game& g, MonsterKind kind, int column, int row, int variant);
  // One tick of the kind's store; `stage` 1 is the bomber's scorched stage.
  void (*update)(Game& g, MonsterKind kind, int stage);
  void (*draw)(Game& g, MonsterKind kind, int stage);
  // A blast cell's hit. nullptr: the pools die in the blast update's own step.
  void (*hit)(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player);
  // The hunters' shared decision procedure runs on these; nullptr for the rest.
  const HunterTraits* traits;
  // The kinds whose picture sets it shows: its own, and its young's.
  std::array<MonsterKind, 2> pictures;
};

// The operations of `kind`; every kind has its row (checked where the rows are).
const MonsterKindOps& OpsOf(MonsterKind kind);

// True when `ops` holds one row per row of `kinds`, in the same order: the
// build stops on a kind without its operations.
template <size_t N, size_t M>
constexpr bool EveryKindHasItsOps(const std::array<MonsterKindInfo, N>& kinds,
                                  const std::array<MonsterKindOps, M>& ops) {
  if (N != M) return false;
  for (size_t i = 0; i < N; ++i)
    if (kinds[i].kind != ops[i].kind) return false;
  return true;
}

// The list kinds that hunt (the framework's own walker), the brood mother and
// the segmented crawler: one shared spawn from the kind's numbers.
void SpawnWalker(Game& g, MonsterKind kind, int column, int row, int variant);
void UpdateHunters(Game& g, MonsterKind kind);
void DrawHunters(Game& g, MonsterKind kind);
void HitHuntersByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player);
void SortMonsterList(std::vector<Monster>& list);

// Per kind (brood_mother.cpp, segmented_crawler.cpp; the pools in pool_monsters.h).
void UpdateBroodMothers(Game& g);
void DrawBroodMothers(Game& g);
void HitBroodMothersByBlast(Game& g, const Rect& hit_rect, bool by_player);

// `head` is a filled common record; the body starts stacked on its cell.
void AddCrawler(Game& g, const Monster& head);
void UpdateCrawlers(Game& g);
void DrawCrawlers(Game& g);
void HitCrawlersByBlast(Game& g, const Rect& hit_rect, bool by_player);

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

// Shared by the kinds: a list kind's record filled as every spawn fills it.
Monster NewListMonster(Game& g, MonsterKind kind, int column, int row);
// The frost overlay the framework draws on every frozen monster, at (px, py).
void DrawFrost(Game& g, const Monster& m, float px, float py);
// The kind's Survival drop or Story score item at the monster's cell.
void DropOnDeath(Game& g, const Monster& m);
// `count` particles of `kind` around (x, y), each scattered by random(spread) - random(spread).
void ScatterAround(Game& g, ParticleKind kind, int count, double x, double y, int spread);

// A blast's hit on a monster that takes several: a blast burns for many ticks,
// so a hit counts once (one life, then 50 ticks of cooldown); while the arena
// is frozen every touching tick also takes ten, unless the kind's frost holds.
enum class FrostHit : uint8_t { Shatters, Holds };
struct BlastHit {
  bool shattered = false;  // the frost took ten
  bool counted = false;    // a life was taken and the cooldown started
};
BlastHit TakeBlastHit(const Game& g, Monster& m, FrostHit frost = FrostHit::Shatters);
