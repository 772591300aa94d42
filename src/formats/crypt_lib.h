#pragma once
// The running-key byte scrambler used for data files on disk.
// Shared by the game and the data tools: both must agree on every constant here.
#include <cstdint>
#include <span>
#include <string>

namespace scramble_keys {
// Multiplier and addend of the key update; fixed for every use.
inline constexpr uint16_t kMultiplier = 0x6F35;
inline constexpr uint16_t kAddend = 0x2B91;

// One start key per kind of file.
inline constexpr uint16_t kMenuAndPlayer =
    0x51C7;  // main menu background, player sheets, gates, minigame-2 ground/player
inline constexpr uint16_t kCursorConsole = 0x2E4A;   // cursors and the console background
inline constexpr uint16_t kExplosionWalls = 0x7B13;  // explosion and the two wall sheets
inline constexpr uint16_t kOther = 0x39D8;           // every other scrambled image and data\system\font.jpg
inline constexpr uint16_t kFonts = 0x64A1;           // data\system\fonts.fnt
inline constexpr uint16_t kAjpg = 0x1F6E;            // AJPG containers (the reader unscrambles them itself)
inline constexpr uint16_t kMap = 0x4C2B;             // .map files
inline constexpr uint16_t kCarryOver = 0x5A90;       // story-map carry-over files
inline constexpr uint16_t kBestScores = 0x23F5;      // best-score tables
inline constexpr uint16_t kProgress = 0x6D0C;        // data\gdata.bin.<profile>
}  // namespace scramble_keys

// K runs over the bytes: out = in ^ (K >> 8); K = ((K + S) * M + A) mod 65536,
// where S is the scrambled byte at this position.
void ScrambleBytes(std::span<uint8_t> bytes, uint16_t key);
void UnscrambleBytes(std::span<uint8_t> bytes, uint16_t key);

// Whole-file helpers. Throw std::runtime_error on I/O failure; the file is
// rewritten through a temporary file so it is never left half-written.
void ScrambleFile(const std::string& path, uint16_t key);
void UnscrambleFile(const std::string& path, uint16_t key);
