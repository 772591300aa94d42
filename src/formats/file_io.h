#pragma once
// Whole-file reads and writes. Files the game writes are written whole or not
// at all: the bytes go to a temporary file beside the target, then a rename.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Throws std::runtime_error when the file cannot be opened or read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Throws std::runtime_error on failure; the target then keeps its old contents.
void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes);
