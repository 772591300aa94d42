#pragma once
#include <string>

struct Game;

// Reads a map file into the arena and starts it; false when the map is refused.
bool ReadMapFile(Game& g, const std::string& map_file);
