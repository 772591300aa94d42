#pragma once
// The game's version: shown by --version, written into recorded replays (a
// replay from another version is refused), matched by the install's metadata.
inline constexpr const char* kGameVersion = "1.2.0";
// The build: compiler and machine. A replay plays exactly only on the build
// that recorded it; the score server judges none from another.
#if defined(__x86_64__)
#define FERRODUNE_BUILD_MACHINE "x86_64"
#elif defined(__aarch64__)
#define FERRODUNE_BUILD_MACHINE "aarch64"
#else
#define FERRODUNE_BUILD_MACHINE "other"
#endif
#if defined(__clang__)
inline constexpr const char* kGameBuild = FERRODUNE_BUILD_MACHINE " clang " __clang_version__;
#else
inline constexpr const char* kGameBuild = FERRODUNE_BUILD_MACHINE " gcc " __VERSION__;
#endif
