#pragma once
// Which story missions a profile may play, and the carry-over files that record
// it: one per map and profile (the map's path + "." + profile name), an INI
// text that is only ever scrambled on disk. Section "general" says whether the
// map was completed; section "player" carries the player into the map.
#include <string>

#include "shell/settings.h"

struct Game;

std::string CarryOverPath(const std::string& map_file, const std::string& profile);  // game path
// Reads a carry-over file and unscrambles it in memory. False when it does not exist.
bool ReadCarryOver(Game& g, const std::string& map_file, IniFile& ini);
// Scrambles the document in memory and writes it whole (temp file + rename).
bool WriteCarryOver(Game& g, const std::string& map_file, const IniFile& ini);

// The file name of a game path, without its folders.
std::string MapFileName(const std::string& path);
// "00" + n up to 9, "0" + n up to 99, else n.
std::string MapNumberText(int n);

// The profile completed the map at `map_file` (and the record names that file).
bool IsMapCompleted(Game& g, const std::string& map_file);
// Records the map now played (g.state.map_file) as completed.
void MarkMapCompleted(Game& g);
// The same for the map at `map_file`: a finished mission has already named the next map in g.state.map_file.
void MarkMapCompleted(Game& g, const std::string& map_file);
// Story map "Map_NNN.map": mission 1 is always open, any other when the one before is completed.
bool IsMissionUnlocked(Game& g, const std::string& map_file);
