#pragma once
// The "random" arena: a layout drawn from a seed on the frame of a shipped
// arena (its outer wall, tile set, textures and the items its crates hold).
// Mirrored left to right and top to bottom, so every corner start is the same
// start; each start keeps the cells it needs to lay a first bomb and step
// aside. Whether an arena is fair is for the map checker to say.
#include <cstdint>

#include "world/map_file.h"

inline constexpr const char* kRandomArenaName = "random";

// Lays attempt `attempt` of the arena for `seed` over `frame` (a compiled
// versus arena): pillars, crates and four corner starts. Draws only from its
// own generator seeded from both, so the same seed gives the same arena.
void LayRandomArena(MapFileData& frame, uint32_t seed, int attempt);
