#pragma once
// Whole-file reads and writes. Files the game writes are written whole or not
// at all: the bytes go to a temporary file beside the target, then a rename.
// Files are read only when they are regular files, and never beyond what the
// reader can use: a FIFO, a device or a huge file in place of a data file must
// not hang or exhaust the game.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The most each kind of reader takes. The largest generated data files are a
// few megabytes; these leave room for bigger hand-made ones.
inline constexpr size_t kMaxImageFileBytes = size_t{64} << 20;
inline constexpr size_t kMaxFontFileBytes = size_t{32} << 20;
// Maps have their own cap beside their reader (world/map_save_load.h).
inline constexpr size_t kMaxIniFileBytes = size_t{1} << 20;

enum class FileReadStatus { Ok, Missing, NotRegular, TooLarge, Unreadable };
const char* FileReadStatusText(FileReadStatus status);

// Opens `path` read-only when it is a regular file, without ever blocking on a
// FIFO or a device (which are refused). The descriptor, or -1 with `status` set.
int OpenRegularFile(const std::string& path, FileReadStatus& status);

// Reads a regular file of at most `max_bytes`. A longer file is refused with
// TooLarge, unless `prefix_only`: then its first `max_bytes` are read.
FileReadStatus ReadRegularFile(const std::string& path, size_t max_bytes, std::string& out, bool prefix_only = false);
FileReadStatus ReadRegularFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out,
                               bool prefix_only = false);

// Throws std::runtime_error when the file cannot be opened or read, or is
// larger than `max_bytes`.
std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t max_bytes = kMaxImageFileBytes);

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
