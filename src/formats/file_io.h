#pragma once
// Whole-file reads and writes. Files the game writes are written whole or not
// at all: the bytes go to a temporary file beside the target, then a rename.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Throws std::runtime_error when the file cannot be opened or read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Writes `bytes` to a new temporary file beside `path` and renames it over
// `path`. The temporary's name ends with ".tmp:" + pid + "-" + counter: no file
// the game owns can have it (profile names may not hold ':'), and it is created
// exclusively, so it never replaces or removes another file. False on failure,
// with `error` saying why; the target then keeps its old contents.
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes, std::string& error);
// Creates that temporary for `path` (write-only, exclusively) and names it in
// `temp`: the descriptor, or -1 with `error` the errno.
int CreateTemporaryBeside(const std::string& path, std::string& temp, int& error);
// Throws std::runtime_error on failure; the target then keeps its old contents.
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);

// True when `file_name` (no folder) has the form of the temporaries above.
bool IsTemporaryFileName(const std::string& file_name);
// Removes the temporaries a killed run left in `folder` and its sub-folders:
// regular files (never links) of that form whose process is gone. Returns how
// many were removed.
int RemoveStaleTemporaries(const std::string& folder);
