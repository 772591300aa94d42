#pragma once
// What the main menu's score view needs of a map file, without loading it.
#include <cstdint>
#include <string>

struct Game;

// The kind (GameMode number) and the online flag of a map file, without touching
// the arena. False when the file is no whole map.
bool ReadMapOnlineInfo(Game& g, const std::string& map_file, uint8_t& kind, bool& online_allowed);
