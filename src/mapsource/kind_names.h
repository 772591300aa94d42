#pragma once
// Monster kinds as the tools write them for people.
#include <utility>

#include "monsters/game_classes.h"

// What a player would call each kind, in the kind table's order.
// clang-format off
inline constexpr std::pair<MonsterKind, const char*> kKindNames[] = {
    {MonsterKind::Wanderer, "wanderer"},           {MonsterKind::ShootingRobot, "shooting robot"},
    {MonsterKind::SalivaSpitter, "saliva spitter"}, {MonsterKind::FireRayHunter, "fire-ray hunter"},
    {MonsterKind::Hunter, "hunter"},               {MonsterKind::Broodling, "broodling"},
    {MonsterKind::ToughHunter, "tough hunter"},    {MonsterKind::EmberSpitter, "ember spitter"},
    {MonsterKind::BroodMother, "brood mother"},    {MonsterKind::MineLayer, "mine-layer"},
    {MonsterKind::FlameCaster, "flame caster"},    {MonsterKind::SegmentedCrawler, "segmented crawler"},
    {MonsterKind::Bomber, "bomber"},               {MonsterKind::SpittingBoss, "spitting boss"},
    {MonsterKind::RevivingGiant, "reviving giant"},
};
// clang-format on

inline const char* KindName(MonsterKind kind) {
  for (const auto& [k, name] : kKindNames)
    if (k == kind) return name;
  return "monster";
}
