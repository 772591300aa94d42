/*
 * Pins the particle and monster tables to fixed numbers, so that a row moved, dropped or given
 * another flag fails here instead of showing up as a wrong picture or a wrong monster. The
 * expected values are written out as plain numbers on purpose of comparison: the tests turn enum
 * values from the tables into numbers and match them against these lists.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "effects/particle_kinds.h"
#include "monsters/game_classes.h"

namespace {

using K = ParticleKind;

// A kind's number must equal its row index, which lets the table be indexed by kind. The set then
// fixes the size at 79 rows, numbered 0 to 78.
TEST(ParticleKindTable, EveryNumberHasOneRowInPlace) {
  std::set<int> seen;
  for (size_t i = 0; i < kParticleKindTable.size(); ++i) {
    EXPECT_EQ(KindNumber(kParticleKindTable[i].kind), static_cast<int>(i));
    seen.insert(KindNumber(kParticleKindTable[i].kind));
  }
  EXPECT_EQ(seen.size(), 79u);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 78);
}

// The frame's draw runs, as numbers: each slot must list exactly these, in this order.
TEST(ParticleKindTable, SlotsCoverTheFrameDrawListsInOrder) {
  struct Case {
    DrawSlot slot;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {DrawSlot::Stains, {5, 6, 13}},
      {DrawSlot::Corpses, {7, 8, 25, 32, 26, 27, 28, 29, 35, 33, 62, 71}},
      {DrawSlot::Traps, {52}},
      {DrawSlot::Debris, {10, 53, 14, 42}},
      {DrawSlot::UnderWalls, {34, 46}},
      {DrawSlot::Smoke, {24, 66}},
      {DrawSlot::FloorObjects, {54, 55, 9, 17, 18, 31, 40, 41, 43, 45, 48, 49, 50, 51, 60, 67, 72, 73, 70, 76}},
      {DrawSlot::Kicked, {44}},
      {DrawSlot::AmongMonsters, {68}},
      {DrawSlot::Drops, {36, 37, 38, 39}},
      {DrawSlot::Sky, {3, 11, 1}},
      {DrawSlot::AboveLabels, {23, 56, 61, 63, 64, 69, 74, 75, 2}},
      {DrawSlot::Popups, {30, 59}},
      {DrawSlot::Marks, {47, 65}},
      {DrawSlot::ResultsPanel, {77, 78}},
  };
  std::set<int> drawn;
  // Compares vectors, not sets, because order counts: Corpses has 32 before 26. The set collects
  // the expected kinds for the family check below.
  for (const Case& c : cases) {
    std::vector<int> got;
    for (K k : SlotKinds(c.slot)) got.push_back(KindNumber(k));
    EXPECT_EQ(got, c.kinds) << "slot " << static_cast<int>(c.slot);
    drawn.insert(c.kinds.begin(), c.kinds.end());
  }
  std::vector<int> shadows;
  for (K k : ShadowKinds()) shadows.push_back(KindNumber(k));
  // The shadow kinds are also the first two of the FloorObjects slot, so they belong to both
  // lists.
  EXPECT_EQ(shadows, (std::vector<int>{54, 55}));
  // Whatever the frame does not draw is a minigame kind or never spawned.
  for (const ParticleKindInfo& r : kParticleKindTable) {
    const bool mission = r.family != ParticleFamily::Minigame && r.family != ParticleFamily::Unused;
    // Checks both directions: a mission kind missing from the slots fails, and so does a listed
    // kind of the other two families. The slots name 68 different kinds, which leaves 11 of the
    // 79, such as 0, 4 and 12.
    EXPECT_EQ(drawn.count(KindNumber(r.kind)) == 1, mission) << KindNumber(r.kind);
  }
}

// The refused field is a set of bits, so one kind can depend on several switches: 10 is listed
// under both chunks and effects. Rows are visited in table order, which is why the expected lists
// ascend.
TEST(ParticleKindTable, SwitchesRefuseTheirKinds) {
  struct Case {
    uint8_t flag;
    std::vector<int> kinds;
  };
  const Case cases[] = {{kNeedsRain, {2}},
                        {kNeedsFog, {3}},
                        {kNeedsChunks, {10}},
                        {kNeedsBlood, {5, 6, 13, 14}},
                        {kNeedsFx, {10, 23, 24, 46, 53, 56}}};
  for (const Case& c : cases) {
    std::vector<int> got;
    for (const ParticleKindInfo& r : kParticleKindTable)
      if (r.refused & c.flag) got.push_back(KindNumber(r.kind));
    EXPECT_EQ(got, c.kinds) << "flag " << static_cast<int>(c.flag);
  }
}

TEST(MonsterKindTable, NumbersMapCodesAndFootprints) {
  std::set<int> numbers, codes;
  for (const MonsterKindInfo& r : kMonsterKindTable) {
    numbers.insert(static_cast<int>(r.kind));
    codes.insert(r.map_code);
    // A bold code of 0 means that the monster has none.
    if (r.map_code_bold != 0) codes.insert(r.map_code_bold);
    // Comparing addresses also rules out two rows with the same map_code, as the lookup could
    // return just one of them.
    EXPECT_EQ(MonsterKindOfMapCode(r.map_code), &r);
    EXPECT_EQ(r.folder, "enemy" + std::to_string(static_cast<int>(r.kind)));
    // The inset comes off both sides, and at least 4 must remain. A footprint of 96 would allow an
    // inset of 46, leaving 4, but not 47, leaving 2.
    EXPECT_GE(r.footprint - 2 * r.hit_inset, 4) << r.folder;
  }
  EXPECT_EQ(numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16}));
  EXPECT_EQ(codes, (std::set<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 24, 26}));
  EXPECT_EQ(MonsterKindOfMapCode(10)->kind, MonsterKind::Hunter);
  EXPECT_EQ(MonsterKindOfMapCode(18), nullptr);  // a spawner, not a monster
  EXPECT_EQ(FindMonsterKind(MonsterKind::BroodMother)->footprint, 96);
}

}  // namespace
