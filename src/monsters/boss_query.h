#pragma once
// Asked by the trigger that leads on to the second minigame.
struct Game;

// True while a spitting boss lives on the map.
bool SpittingBossAlive(const Game& g);
