#pragma once
// The game's version: shown by --version, written into recorded replays (a
// replay from another version is refused), matched by the install's metadata.
inline constexpr const char* kGameVersion = "1.2.0";
