#pragma once
// Files in the game's way that it cannot read: a FIFO, a device or a huge file
// where a profile file belongs. They are the player's: kept aside, never
// written over.
#include <cstddef>
#include <string>

#include "formats/file_io.h"

// Why the file at `path` could not be read whole within `max_bytes`, looking
// without opening it: NotRegular, TooLarge, or Ok (also when it is missing).
FileReadStatus ProbeFileInTheWay(const std::string& path, size_t max_bytes);

// Renames the file to `path` + ".unreadable:" + a number, never over another
// file; ':' keeps the new name from being any profile's file. The new path, or
// empty when the file stays where it is.
std::string MoveFileAside(const std::string& path);
