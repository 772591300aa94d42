#pragma once
// One 64-bit fingerprint of the whole simulation, for the replays: two runs
// that end with the same checksum ended in the same state.
#include <cstdint>

struct Game;

// Hashes named fields one by one (never raw record bytes), so reordering or
// adding fields leaves it unchanged; only a change in what is simulated moves it.
uint64_t StateChecksum(const Game& g);
