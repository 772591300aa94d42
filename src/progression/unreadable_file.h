#pragma once
// A profile file that is there but cannot be read (a FIFO, a device, a file
// over its size cap).
#include <string>

#include "formats/file_io.h"

struct Game;

// Says so in the log and the console and moves the file aside, so the game
// goes on from `fallback` ("the defaults are used") and the next write makes a
// fresh file instead of replacing the player's.
void SetAsideUnreadableFile(Game& g, const std::string& game_path, FileReadStatus why, const std::string& fallback);
