#pragma once
// The rules a profile name follows: it ends several file names, so it must be
// able to stand at the end of one on any system the game ran on.
#include <cstddef>
#include <string>

// A profile name is capped well below the file-system limit of 255 bytes: the
// longest names it ends are the temporaries of the files it names (about 30
// bytes longer, formats/file_io.h) and a map's carry-over file (map file name
// + "." + name).
inline constexpr size_t kMaxProfileNameBytes = 128;

// Empty when `name` is a valid profile name; otherwise the rule it breaks, as
// a sentence to show the player.
std::string ProfileNameProblem(const std::string& name);
