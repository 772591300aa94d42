#pragma once
#include <string>

#include "shell/paths.h"

// The --map argument as a game path ("data\maps\..."). A name with a backslash is
// taken in the game's form; anything else is a real path (absolute or from the
// current folder) to a file that must lie inside the data folder. False with
// `why` for anything else, a missing file or one that cannot be read.
bool MapArgument(const PathRoots& roots, const std::string& arg, std::string& game_path, std::string& why);
