#pragma once
// Reading ".map" files into the arena, and the map's textures.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/sprite.h"

struct Game;
struct MapTexture;
struct MapHeader;

// A map with every list full is about 250 KB; bigger files are refused unread
// (lists past what the arena can use are cut, see kMaxMapListSize).
inline constexpr size_t kMaxMapFileBytes = 4u << 20;

// Reads a map file (a game path such as "data\maps\single\Map_001.map") into
// the arena and starts it. False when the map is refused (bad magic, damage,
// a locked story mission); the arena is then left cleared.
bool ReadMapFile(Game& g, const std::string& map_file);
// The same from the file's unscrambled bytes; `map_file` names the map for the
// unlock check and becomes the current map.
bool ReadMapBytes(Game& g, std::span<const uint8_t> bytes, const std::string& map_file);

// Reads only the header of a map's walls section (kind, title, ...), without
// touching the arena: for lists of maps. False when the file has none.
bool ReadMapHeader(Game& g, const std::string& map_file, MapHeader& header);

// True when the file is a map that decodes whole: for lists that mark damaged maps. Says nothing.
bool MapFileIntact(Game& g, const std::string& map_file);

// Loads one texture record from data\textures\, falling back to .ajpg for a
// missing .tga and to default.bmp for anything else missing.
void LoadMapTexture(Game& g, MapTexture& texture);
// Appends default.bmp as the map's only texture. Its absence ends the program.
void AddDefaultTexture(Game& g);

// Image loading by extension: .ajpg through the AJPG reader, everything else
// through the picture codecs. Non-zero on failure, with `error` saying why.
int LoadSpriteFile(Game& g, SpriteImage& image, const std::string& real_path, int pattern_w, int pattern_h,
                   int texture_w, int texture_h, int format, std::string& error);
