#pragma once
// Computer pilots. A bot sees what a player sees (the grid, live bombs with
// their fuses and powers, burning cells, items, the other pilots), plans with
// the game's wave search and draws from the game's generator, and answers
// through the same per-pilot command a pad or a key gives.
#include <array>
#include <cstdint>

#include "world/map_records.h"

struct Game;

// Ticks until each cell next burns (kNever: no bomb reaches it), and until
// when, chains included; what a bot reads to keep out of blasts.
inline constexpr int kNever = 1 << 20;
struct BurnMap {
  std::array<std::array<int, kMapRows>, kMapColumns> from{};
  std::array<std::array<int, kMapRows>, kMapColumns> until{};
};

// As pilot `viewer` sees it: its own remote bombs go off once it is clear of
// them, so it counts them as freshly laid (or as going now, for `viewer` < 0:
// pilot -viewer about to press detonate); everyone else's may go any time.
// `extra_*`: a bomb the viewer thinks of laying (column < 0: none), going off
// `extra_at` ticks from now (< 0: a fuse lit now). While a versus round runs
// the rings sudden death closes soon count as burning from then on, for good.
void ComputeBurnMap(const Game& g, int viewer, BurnMap& out, int extra_column = -1, int extra_row = -1,
                    int extra_power = 0, int extra_at = -1);

// Seats bot `skill` (BotSkill) in pilot i, or frees it (skill < 0).
void SetBot(Game& g, int i, int skill);
// A dialog waits on a bot's pilot: it takes the first answer, as Enter does,
// once the dialog takes answers. True when it answered.
bool BotAnswersDialog(Game& g);
// Once per tick before the pilots move: each bot looks when its reaction time
// has passed and sets its pilot's command.
void UpdateBots(Game& g);
