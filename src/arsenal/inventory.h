#pragma once
// Bonuses: which item a bonus choice lays, the map-start lay, the drops of
// dying monsters. The items themselves are particles (effects/particle_engine)
// that do their own pick-up, animation and drawing.
//
// The inventory panel is left out on purpose: nothing in the game ever puts an
// item into it, so the entry points below stay closed and draw nothing.
#include "effects/particle_kinds.h"

struct Game;

inline constexpr int kBonusChoiceCount = 21;  // choices 0..20

// The particle kind a choice lays, or Unused0 when it lays nothing.
ParticleKind BonusKindOfChoice(int choice);
// Map start: lays the bonus that cell (c, r) of the bonus grid asks for.
void LayBonusesAtStart(Game& g, int c, int r);
// A random bonus of drop class 0, 1 or 2 at cell (c, r).
void DropBonusOfClass(Game& g, int c, int r, int drop_class);
// 10 % 200 points, 18 % 100, 36 % 50, 36 % nothing.
void DropScoreItem(Game& g, int c, int r);

void InventoryStep(Game& g);
bool InventoryPanelOpen(const Game& g);
void DrawInventoryPanel(Game& g);
void DrawFloorItems(Game& g);
