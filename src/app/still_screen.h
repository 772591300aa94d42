#pragma once
// Lets the window loop sleep on a screen where nothing moves.
#include <cstdint>

struct Game;

// What the screen would show, as a number: the same number after a tick means
// the tick changed nothing a frame draws. 0 on screens that always move (a
// mission, an interlude, the options, a fade, an open console or panel).
uint64_t StillScreenKey(Game& g);
