#include "arsenal/inventory.h"

#include <array>
#include <span>

#include "effects/particle_engine.h"
#include "game/game.h"

namespace {

// Particle kind per choice index; choices 3 and 15..20 lay nothing.
using K = ParticleKind;
constexpr K kNothing = K::Unused0;
constexpr std::array<K, kBonusChoiceCount> kChoiceKinds = {
    K::ExtraBombBonus, K::RemoteBombBonus, K::FirePowerBonus, kNothing,       K::HealthBonus,  K::ExtraLifeBonus,
    K::SpeedBonus,     K::PushBonus,       K::FreezeBonus,    K::Score50Item, K::Score100Item, K::Score200Item,
    K::StopBombBonus,  K::TicksBonus,      K::LemonBonus,     kNothing,       kNothing,        kNothing,
    kNothing,          kNothing,           kNothing};

constexpr int kClass0[] = {0, 2, 9, 4};
constexpr int kClass1[] = {6, 10, 7, 5, 12, 13, 6, 0, 2};  // speed is listed twice
constexpr int kClass2[] = {11, 8, 5};

void LayChoice(Game& g, int choice, int c, int r) {
  const ParticleKind kind = BonusKindOfChoice(choice);
  if (kind != kNothing) SpawnParticle(g, kind, CellWorldX(c), CellWorldY(r));
}

}  // namespace

ParticleKind BonusKindOfChoice(int choice) {
  if (choice < 0 || choice >= kBonusChoiceCount) return kNothing;
  return kChoiceKinds[static_cast<size_t>(choice)];
}

void LayBonusesAtStart(Game& g, int c, int r) {
  if (!InGrid(c, r)) return;
  const BonusPermission& perm = g.mission.map.bonus_at(c, r);
  std::array<int, kBonusChoiceCount> allowed{};
  int n = 0;
  // A versus match lays only the items its players left on offer.
  const bool versus = g.state.mode == GameMode::Versus;
  for (int choice = 0; choice < kBonusChoiceCount; ++choice)
    if (perm.allowed[static_cast<size_t>(choice)] == 1 &&
        (!versus || g.versus.setup.items[static_cast<size_t>(choice)]))
      allowed[static_cast<size_t>(n++)] = choice;
  if (n == 0) return;
  // Which bonus lies where is part of play: the game stream decides.
  LayChoice(g, allowed[static_cast<size_t>(g.rng.random(n))], c, r);
}

void DropBonusOfClass(Game& g, int c, int r, int drop_class) {
  std::span<const int> list;
  switch (drop_class) {
    case 0: list = kClass0; break;
    case 1: list = kClass1; break;
    case 2: list = kClass2; break;
    default: return;
  }
  LayChoice(g, list[static_cast<size_t>(g.rng.random(static_cast<int>(list.size())))], c, r);
}

void DropScoreItem(Game& g, int c, int r) {
  int choice = -1;
  if (g.rng.random(10) == 0)
    choice = 11;
  else if (g.rng.random(5) == 0)
    choice = 10;
  else if (g.rng.random(2) == 0)
    choice = 9;
  if (choice >= 0) LayChoice(g, choice, c, r);
}

// The panel stays closed: there is nothing that could ever be in it.
void InventoryStep(Game&) {}
bool InventoryPanelOpen(const Game&) { return false; }
void DrawInventoryPanel(Game&) {}
void DrawFloorItems(Game&) {}
