#pragma once
// Every particle kind by name, and one row per kind holding what the engine
// and the frame ask of it: family, picture, start colour, the switches that
// refuse it and where the mission frame draws it. The number is the identity
// that maps, records and the draw order use, so rows are indexed by it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/colour.h"

enum class ParticleKind : uint8_t {
  Unused0 = 0,
  ExplosionFlash = 1,
  RainDrop = 2,
  FogBank = 3,
  Unused4 = 4,
  BloodStain = 5,
  SlimeStain = 6,
  WandererCorpse = 7,
  RobotCorpse = 8,
  FirePowerBonus = 9,
  WallRubble = 10,
  RobotFireShot = 11,
  Unused12 = 12,
  SootStain = 13,
  Gibs = 14,
  SpaceDust = 15,
  Asteroid = 16,
  HealthBonus = 17,
  ExtraBombBonus = 18,
  ShipExhaust = 19,
  FarObject1 = 20,
  FarObject2 = 21,
  AsteroidChunk = 22,
  BombShrapnel = 23,
  Smoke = 24,
  SalivaSpitterCorpse = 25,
  FireRayHunterCorpse = 26,
  HunterCorpse = 27,
  BroodlingCorpse = 28,
  ToughHunterCorpse = 29,
  ScorePopup = 30,
  SpeedBonus = 31,
  EmberSpitterCorpse = 32,
  BroodMotherCorpse = 33,
  MineLayerCorpse = 34,
  FlameCasterCorpse = 35,
  SalivaDrop = 36,
  SalivaScatter = 37,
  EmberDrop = 38,
  EmberScatter = 39,
  RemoteBombBonus = 40,
  FreezeBonus = 41,
  FrostChunk = 42,
  PushBonus = 43,
  SlidingBomb = 44,
  ExtraLifeBonus = 45,
  Flame = 46,
  StartMark = 47,
  Score50Item = 48,
  Score100Item = 49,
  Score200Item = 50,
  StopBombBonus = 51,
  SpikeTrap = 52,
  CrateSplinter = 53,
  BossGate = 54,
  Gate = 55,
  SecondBombShrapnel = 56,
  FallingStone = 57,
  StoneChip = 58,
  LostBonusMarker = 59,
  TicksBonus = 60,
  BomberChunk = 61,
  BomberCorpse = 62,
  PickupRay = 63,
  PickupSpark = 64,
  AttentionMark = 65,
  SmallSmoke = 66,
  LemonBonus = 67,
  SpittingBossCorpse = 68,
  GiantGlow = 69,
  GiantRemains = 70,
  GiantLegs = 71,
  GiantParts = 72,
  GiantChunk = 73,
  GiantRiseBlast = 74,
  GiantEndBlast = 75,
  GiantCorpse = 76,
  FireworkRay = 77,
  FireworkSpark = 78,
};

inline constexpr int kParticleKinds = 79;  // 0..78

constexpr int KindNumber(ParticleKind k) { return static_cast<int>(k); }

// Which picture a particle draws. Resolved against the game's image slots at
// draw time (effects/fx_images.cpp), so a record never holds a pointer.
// clang-format off
enum class FxImage : uint8_t {
  None,
  Explosion, Rain, Fog, BloodBox, GibsBox, RockChunk1, RockChunk2, MetalShard, FreezeChunk, Light, Smoke, Flame,
  Shipes, Ray1, Ray3, Gate1, Gate2,
  BombChunk1, BombChunk2, BombChunk3, BombChunk4,
  RobotFire, BomberChunk1, BomberChunk2, BomberChunk3, Saliva, EmberSmall,
  SpittingBossDeath, GiantGlow, GiantRemains, GiantLegs, GiantParts, GiantChunks, GiantExplosion,
  WandererDead, RobotDead, SalivaSpitterDead, FireRayHunterDead, HunterDead, BroodlingDead, ToughHunterDead,
  EmberSpitterDead, BroodMotherDead, MineLayerDead, FlameCasterDead, BomberDead, GiantDead,
  FirePlus, HealthPlus, BombPlus, SpeedPlus, DistBomb, Freeze, PushBomb, LivePlus, Scores50, Scores100,
  Scores200, StopBomb, BonusTicks, Lemon,
  Bomb, Bomb2, BomberBomb,
  Count
};
// clang-format on

// Which file holds a kind's spawn, tick and draw code.
enum class ParticleFamily : uint8_t {
  Unused,           // never spawned
  FloorItem,        // bonus and score items lying on the floor (floor_items.cpp)
  TrapOrGate,       // spikes, gates and the kicked bomb (traps_and_gates.cpp)
  WeatherAndDecor,  // rain, fog, marks and star bursts (weather_and_decor.cpp)
  Combat,           // blood, corpses, debris, smoke, flashes, shots, popups (combat_effects.cpp)
  GiantRemains,     // what the reviving giant leaves when it falls (giant_remains.cpp)
  Minigame,         // moved and drawn by the minigame screens
};

// Shared life cycles several kinds follow besides their own step.
enum class ParticleBody : uint8_t {
  Own,     // only its kind's own step
  Stain,   // waits, then fades
  Corpse,  // waits, then fades; drawn turned and tinted
  Debris,  // flies off, slows down and bounces off solid cells
};

// The switches that refuse a spawn: a kind is refused when any of its flags is off.
enum RefusedUnless : uint8_t {
  kNeedsRain = 1,    // gfx_rain and the map's rain flag
  kNeedsFog = 2,     // gfx_fog and the map's fog flag
  kNeedsChunks = 4,  // gfx_chunks
  kNeedsBlood = 8,   // the blood setting
  kNeedsFx = 16,     // gfx_fx_effects exactly 1
};

// Where the mission frame draws a kind: one slot per run of particle draws
// between the frame's other draws, in frame order. Gates are drawn twice: as
// shadows (their `shadow` flag) and in their slot.
enum class DrawSlot : uint8_t {
  None,           // not drawn by the mission frame
  Stains,         // after scenery layer 3, before the droppings
  Corpses,        // after the droppings, before the worms
  Traps,          // after the worms
  Debris,         // after layer 4, before the mines
  UnderWalls,     // after the wall shadows, before the walls
  Smoke,          // after layer 5, before the floor inventory and breakable walls
  FloorObjects,   // after the breakable walls, before the bombs
  Kicked,         // after the bombs
  AmongMonsters,  // after the spitting boss, before the bomber
  Drops,          // after the players and ray effects, before the spits
  Sky,            // after layer 7, before the name labels
  AboveLabels,    // after the name labels, before the status display
  Popups,         // after the rare picture, before the score display
  Marks,          // after the score display
  ResultsPanel,   // on top of the results panel, on every screen
  Count
};

// The glow and animation of a bonus item, and what picking it up is worth.
struct BonusLook {
  int points = 0;
  int patterns = 0;  // 0: it rocks instead of animating
  int delay = 0;
  int low = 0, high = 0, step = 0;  // alpha swing
};

struct ParticleKindInfo {
  ParticleKind kind;
  ParticleFamily family;
  ParticleBody body;
  FxImage image;    // the picture it spawns with (some kinds pick another at random)
  Colour colour;    // its colour at spawn
  uint8_t refused;  // RefusedUnless flags
  DrawSlot slot;
  uint8_t rank;  // draw order inside its slot, from 1
  bool shadow;   // also drawn as a shadow in the wall-shadow pass
  BonusLook bonus;
};

namespace particle_rows {

using K = ParticleKind;
using F = ParticleFamily;
using B = ParticleBody;
using I = FxImage;
using S = DrawSlot;
constexpr Colour kWhite = 0xffffffff;

constexpr ParticleKindInfo Row(K k, F f, B b, I image, Colour colour, uint8_t refused, S slot, uint8_t rank,
                               bool shadow = false) {
  return ParticleKindInfo{k, f, b, image, colour, refused, slot, rank, shadow, BonusLook{}};
}
constexpr ParticleKindInfo Bonus(K k, I image, Colour colour, uint8_t rank, BonusLook look) {
  return ParticleKindInfo{k, F::FloorItem, B::Own, image, colour, 0, S::FloorObjects, rank, false, look};
}
constexpr ParticleKindInfo Corpse(K k, I image, S slot, uint8_t rank) {
  return Row(k, F::Combat, B::Corpse, image, kWhite, 0, slot, rank);
}
constexpr ParticleKindInfo Minigame(K k) { return Row(k, F::Minigame, B::Own, I::None, kWhite, 0, S::None, 0); }
constexpr ParticleKindInfo Unused(K k) { return Row(k, F::Unused, B::Own, I::None, kWhite, 0, S::None, 0); }

// clang-format off
inline constexpr std::array<ParticleKindInfo, kParticleKinds> kRows = {{
  Unused(K::Unused0),
  Row(K::ExplosionFlash,  F::Combat, B::Own, I::Explosion, kWhite, 0, S::Sky, 3),
  Row(K::RainDrop,        F::WeatherAndDecor, B::Own, I::Rain, 0xffff6666, kNeedsRain, S::AboveLabels, 9),
  Row(K::FogBank,         F::WeatherAndDecor, B::Own, I::Fog, 0x0280ff80, kNeedsFog, S::Sky, 1),
  Unused(K::Unused4),
  Row(K::BloodStain,      F::Combat, B::Stain, I::BloodBox, 0x90ffffff, kNeedsBlood, S::Stains, 1),
  Row(K::SlimeStain,      F::Combat, B::Stain, I::BloodBox, 0xb000ff20, kNeedsBlood, S::Stains, 2),
  Corpse(K::WandererCorpse, I::WandererDead, S::Corpses, 1),
  Corpse(K::RobotCorpse,  I::RobotDead, S::Corpses, 2),
  Bonus(K::FirePowerBonus, I::FirePlus, 0xb0ffffff, 3, {5, 30, 4, 145, 246, 1}),
  Row(K::WallRubble,      F::Combat, B::Debris, I::RockChunk1, kWhite, kNeedsChunks | kNeedsFx, S::Debris, 1),
  Row(K::RobotFireShot,   F::Combat, B::Own, I::RobotFire, kWhite, 0, S::Sky, 2),
  Unused(K::Unused12),
  Row(K::SootStain,       F::Combat, B::Stain, I::BloodBox, 0xb0101010, kNeedsBlood, S::Stains, 3),
  Row(K::Gibs,            F::Combat, B::Debris, I::GibsBox, kWhite, kNeedsBlood, S::Debris, 3),
  Minigame(K::SpaceDust),
  Minigame(K::Asteroid),
  Bonus(K::HealthBonus,   I::HealthPlus, 0xb0ffffff, 4, {5, 24, 4, 145, 246, 1}),
  Bonus(K::ExtraBombBonus, I::BombPlus, 0xb0ffffff, 5, {5, 24, 4, 145, 246, 1}),
  Minigame(K::ShipExhaust),
  Minigame(K::FarObject1),
  Minigame(K::FarObject2),
  Minigame(K::AsteroidChunk),
  Row(K::BombShrapnel,    F::Combat, B::Own, I::BombChunk1, kWhite, kNeedsFx, S::AboveLabels, 1),
  Row(K::Smoke,           F::Combat, B::Own, I::Smoke, 0x60ffffff, kNeedsFx, S::Smoke, 1),
  Corpse(K::SalivaSpitterCorpse, I::SalivaSpitterDead, S::Corpses, 3),
  Corpse(K::FireRayHunterCorpse, I::FireRayHunterDead, S::Corpses, 5),
  Corpse(K::HunterCorpse, I::HunterDead, S::Corpses, 6),
  Corpse(K::BroodlingCorpse, I::BroodlingDead, S::Corpses, 7),
  Corpse(K::ToughHunterCorpse, I::ToughHunterDead, S::Corpses, 8),
  Row(K::ScorePopup,      F::Combat, B::Own, I::None, kWhite, 0, S::Popups, 1),
  Bonus(K::SpeedBonus,    I::SpeedPlus, 0xb0005000, 6, {5, 24, 3, 113, 245, 2}),
  Corpse(K::EmberSpitterCorpse, I::EmberSpitterDead, S::Corpses, 4),
  Corpse(K::BroodMotherCorpse, I::BroodMotherDead, S::Corpses, 10),
  Corpse(K::MineLayerCorpse, I::MineLayerDead, S::UnderWalls, 1),
  Corpse(K::FlameCasterCorpse, I::FlameCasterDead, S::Corpses, 9),
  Row(K::SalivaDrop,      F::Combat, B::Own, I::Saliva, 0xf0005000, 0, S::Drops, 1),
  Row(K::SalivaScatter,   F::Combat, B::Own, I::Saliva, 0xf0005000, 0, S::Drops, 2),
  Row(K::EmberDrop,       F::Combat, B::Own, I::EmberSmall, 0xf0000050, 0, S::Drops, 3),
  Row(K::EmberScatter,    F::Combat, B::Own, I::EmberSmall, 0xf0000050, 0, S::Drops, 4),
  Bonus(K::RemoteBombBonus, I::DistBomb, 0x80ffffff, 7, {5, 24, 3, 129, 149, 1}),
  Bonus(K::FreezeBonus,   I::Freeze, 0xf0ff0000, 8, {5, 16, 3, 145, 149, 1}),
  Row(K::FrostChunk,      F::Combat, B::Debris, I::FreezeChunk, kWhite, 0, S::Debris, 4),
  Bonus(K::PushBonus,     I::PushBomb, 0xf0ff0000, 9, {5, 14, 4, 113, 149, 1}),
  Row(K::SlidingBomb,     F::TrapOrGate, B::Own, I::Bomb, kWhite, 0, S::Kicked, 1),
  Bonus(K::ExtraLifeBonus, I::LivePlus, 0x80ffffff, 10, {5, 30, 3, 129, 149, 1}),
  Row(K::Flame,           F::Combat, B::Own, I::Flame, kWhite, kNeedsFx, S::UnderWalls, 2),
  Row(K::StartMark,       F::WeatherAndDecor, B::Own, I::None, 0xff0000ff, 0, S::Marks, 1),
  Bonus(K::Score50Item,   I::Scores50, 0x80ffffff, 11, {100, 30, 3, 129, 149, 1}),
  Bonus(K::Score100Item,  I::Scores100, 0x80ffffff, 12, {150, 30, 3, 129, 149, 1}),
  Bonus(K::Score200Item,  I::Scores200, 0x80ffffff, 13, {250, 30, 3, 129, 149, 1}),
  Bonus(K::StopBombBonus, I::StopBomb, 0x80ff1111, 14, {5, 26, 5, 129, 149, 1}),
  Row(K::SpikeTrap,       F::TrapOrGate, B::Own, I::Shipes, kWhite, 0, S::Traps, 1),
  Row(K::CrateSplinter,   F::Combat, B::Debris, I::MetalShard, kWhite, kNeedsFx, S::Debris, 2),
  Row(K::BossGate,        F::TrapOrGate, B::Own, I::Gate1, kWhite, 0, S::FloorObjects, 1, true),
  Row(K::Gate,            F::TrapOrGate, B::Own, I::Gate2, kWhite, 0, S::FloorObjects, 2, true),
  Row(K::SecondBombShrapnel, F::Combat, B::Own, I::BombChunk3, kWhite, kNeedsFx, S::AboveLabels, 2),
  Minigame(K::FallingStone),
  Minigame(K::StoneChip),
  Row(K::LostBonusMarker, F::Combat, B::Own, I::None, kWhite, 0, S::Popups, 2),
  Bonus(K::TicksBonus,    I::BonusTicks, 0x80ff1111, 15, {5, 0, 0, 129, 149, 1}),
  Row(K::BomberChunk,     F::Combat, B::Own, I::BomberChunk1, kWhite, 0, S::AboveLabels, 3),
  Corpse(K::BomberCorpse, I::BomberDead, S::Corpses, 11),
  Row(K::PickupRay,       F::WeatherAndDecor, B::Own, I::Ray1, kWhite, 0, S::AboveLabels, 4),
  Row(K::PickupSpark,     F::WeatherAndDecor, B::Own, I::Ray1, kWhite, 0, S::AboveLabels, 5),
  Row(K::AttentionMark,   F::WeatherAndDecor, B::Own, I::None, 0xff0000ff, 0, S::Marks, 2),
  Row(K::SmallSmoke,      F::Combat, B::Own, I::Smoke, 0x60ffffff, 0, S::Smoke, 2),
  Bonus(K::LemonBonus,    I::Lemon, 0x80ffffff, 16, {10, 16, 5, 129, 149, 1}),
  Corpse(K::SpittingBossCorpse, I::SpittingBossDeath, S::AmongMonsters, 1),
  Row(K::GiantGlow,       F::GiantRemains, B::Own, I::GiantGlow, kWhite, 0, S::AboveLabels, 6),
  Row(K::GiantRemains,    F::GiantRemains, B::Own, I::GiantRemains, kWhite, 0, S::FloorObjects, 19),
  Row(K::GiantLegs,       F::GiantRemains, B::Debris, I::GiantLegs, kWhite, 0, S::Corpses, 12),
  Row(K::GiantParts,      F::GiantRemains, B::Debris, I::GiantParts, kWhite, 0, S::FloorObjects, 17),
  Row(K::GiantChunk,      F::GiantRemains, B::Debris, I::GiantChunks, kWhite, 0, S::FloorObjects, 18),
  Row(K::GiantRiseBlast,  F::GiantRemains, B::Own, I::GiantExplosion, 0xffffc000, 0, S::AboveLabels, 7),
  Row(K::GiantEndBlast,   F::GiantRemains, B::Own, I::GiantExplosion, kWhite, 0, S::AboveLabels, 8),
  Corpse(K::GiantCorpse,  I::GiantDead, S::FloorObjects, 20),
  Row(K::FireworkRay,     F::WeatherAndDecor, B::Own, I::Ray1, kWhite, 0, S::ResultsPanel, 1),
  Row(K::FireworkSpark,   F::WeatherAndDecor, B::Own, I::Ray1, kWhite, 0, S::ResultsPanel, 2),
}};
// clang-format on

}  // namespace particle_rows

inline constexpr const std::array<ParticleKindInfo, kParticleKinds>& kParticleKindTable = particle_rows::kRows;

constexpr bool IsParticleKind(int kind) { return kind >= 0 && kind < kParticleKinds; }
constexpr const ParticleKindInfo& KindInfo(ParticleKind k) { return kParticleKindTable[static_cast<size_t>(k)]; }

namespace particle_rows {

// Every drawn kind sorted by slot and rank, with where each slot starts.
struct SlotOrder {
  std::array<ParticleKind, kParticleKinds> kinds{};
  std::array<uint8_t, static_cast<size_t>(DrawSlot::Count) + 1> start{};
  std::array<ParticleKind, kParticleKinds> shadows{};
  uint8_t shadow_count = 0;
};

constexpr SlotOrder MakeSlotOrder() {
  SlotOrder o;
  uint8_t n = 0;
  for (size_t s = 0; s < static_cast<size_t>(DrawSlot::Count); ++s) {
    o.start[s] = n;
    if (s == static_cast<size_t>(DrawSlot::None)) continue;
    for (uint8_t rank = 1; rank <= kParticleKinds; ++rank)
      for (const ParticleKindInfo& r : kRows)
        if (static_cast<size_t>(r.slot) == s && r.rank == rank) o.kinds[n++] = r.kind;
  }
  o.start[static_cast<size_t>(DrawSlot::Count)] = n;
  for (const ParticleKindInfo& r : kRows)
    if (r.shadow) o.shadows[o.shadow_count++] = r.kind;
  return o;
}

inline constexpr SlotOrder kSlotOrder = MakeSlotOrder();

}  // namespace particle_rows

// The kinds of one draw slot in the order the frame draws them.
constexpr std::span<const ParticleKind> SlotKinds(DrawSlot slot) {
  const auto& o = particle_rows::kSlotOrder;
  const size_t s = static_cast<size_t>(slot);
  if (slot == DrawSlot::None || s >= static_cast<size_t>(DrawSlot::Count)) return {};
  return std::span<const ParticleKind>(o.kinds).subspan(o.start[s], o.start[s + 1] - o.start[s]);
}

// The kinds drawn as shadows in the wall-shadow pass, in frame order.
constexpr std::span<const ParticleKind> ShadowKinds() {
  return std::span<const ParticleKind>(particle_rows::kSlotOrder.shadows).first(particle_rows::kSlotOrder.shadow_count);
}

namespace particle_rows {

// Each row sits at its kind's number, and each slot's ranks run 1..n once.
constexpr bool RowsInPlace() {
  for (size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<size_t>(kRows[i].kind) != i) return false;
  for (int s = 1; s < static_cast<int>(S::Count); ++s) {
    size_t n = 0;
    for (const ParticleKindInfo& r : kRows) n += static_cast<int>(r.slot) == s ? 1 : 0;
    for (size_t rank = 1; rank <= n; ++rank) {
      int seen = 0;
      for (const ParticleKindInfo& r : kRows) seen += static_cast<int>(r.slot) == s && r.rank == rank ? 1 : 0;
      if (seen != 1) return false;
    }
  }
  return true;
}
static_assert(RowsInPlace(), "particle rows out of place or draw ranks not 1..n per slot");

}  // namespace particle_rows
