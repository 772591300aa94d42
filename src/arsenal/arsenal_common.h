#pragma once
// Small helpers shared by the players, bombs and blasts.
#include "shell/game.h"

inline MapCell& CellAt(Game& g, int c, int r) { return g.map.cell(c, r); }
inline const MapCell& CellAt(const Game& g, int c, int r) { return g.map.cell(c, r); }
