// Hands the framework's per-kind calls to the families with code of their own.
#include "monsters/monster_families.h"

#include "monsters/pool_monsters.h"

// The same four kinds have cases in UpdateOwnFamily and DrawOwnFamily; a new family has to be
// added in all three places.
bool IsOwnFamily(MonsterKind kind) {
  return kind == MonsterKind::Wanderer || kind == MonsterKind::ShootingRobot || kind == MonsterKind::BroodMother ||
         kind == MonsterKind::SegmentedCrawler;
}

// False means nothing was run for this kind: MineLayer, for example, falls through to the default.
bool UpdateOwnFamily(Game& g, MonsterKind kind) {
  switch (kind) {
    case MonsterKind::Wanderer: UpdateWanderers(g); return true;
    case MonsterKind::ShootingRobot: UpdateRobots(g); return true;
    case MonsterKind::BroodMother: UpdateBroodMothers(g); return true;
    case MonsterKind::SegmentedCrawler: UpdateCrawlers(g); return true;
    default: return false;
  }
}

bool DrawOwnFamily(Game& g, MonsterKind kind) {
  switch (kind) {
    case MonsterKind::Wanderer: DrawWanderers(g); return true;
    case MonsterKind::ShootingRobot: DrawRobots(g); return true;
    case MonsterKind::BroodMother: DrawBroodMothers(g); return true;
    case MonsterKind::SegmentedCrawler: DrawCrawlers(g); return true;
    default: return false;
  }
}

// The pools die in the blast update's own steps, not here.
bool HitOwnFamilyByBlast(Game& g, MonsterKind kind, const Rect& hit_rect, bool by_player) {
  // Wanderer and ShootingRobot return false here although IsOwnFamily is true for them, so that
  // function does not foretell this result. Their blast hits go through HitPoolByBlast.
  switch (kind) {
    case MonsterKind::BroodMother: HitBroodMothersByBlast(g, hit_rect, by_player); return true;
    case MonsterKind::SegmentedCrawler: HitCrawlersByBlast(g, hit_rect, by_player); return true;
    default: return false;
  }
}
