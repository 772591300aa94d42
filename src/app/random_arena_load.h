#pragma once
// Loads the "random" versus arena: drawn from the match's arena seed over a
// shipped arena's frame, and kept only once the map checker passes it.
struct Game;

// The match in `g.versus` asks for the random arena.
bool WantsRandomArena(const Game& g);
// Draws, checks and loads it as the mission's map; false (the reason in the
// console) when no shipped arena can serve as its frame or no draw passes.
bool LoadRandomArena(Game& g);
