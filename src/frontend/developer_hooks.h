#pragma once
// What the console's developer commands ask of the world. Declared here so the
// console needs no world header; the world implements it (world/map_exit.cpp).
#include <string>

struct Game;

// Takes the current map's way out as if player 1 had stepped into it: the
// trigger that leads on ("goto", "gototra", "goto_minigame2", "end_game",
// "exit_to_menu"), or a dialog that ends the game. A spitting boss the exit
// waits for takes its last hit first. Empty when the results panel opened,
// else why nothing happened.
std::string WinCurrentMap(Game& g);
