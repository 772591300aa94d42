#pragma once
// The files that make up a profile, and the two small files that name them:
// "data\profiles.list" and "data\current_profile".
#include <string>
#include <vector>

#include "shell/paths.h"

inline constexpr const char* kProfilesListPath = "data\\profiles.list";
inline constexpr const char* kCurrentProfilePath = "data\\current_profile";

// A profile name ends several file names, so it is capped well below the
// file-system limit of 255 bytes: the longest names it ends are the settings
// file's temporary twin ("gamecfg.ini." + name + ".tmp") and a map's
// carry-over file (map file name + "." + name).
inline constexpr size_t kMaxProfileNameBytes = 128;

// True when `name` can stand at the end of a file name: not empty, not too
// long, no path separator, no "..", no control character and none of the
// characters file names may not hold on any system the game ran on.
bool IsValidProfileName(const std::string& name);
// Why `name` is refused, in a short sentence for the player; empty when it is fine.
std::string ProfileNameProblem(const std::string& name);

// Profile names are one name whatever their case: the files they name are
// found without regard to case.
bool SameProfileName(const std::string& a, const std::string& b);

// "data\profiles.list": one name a line, CR LF. A missing file is an empty
// list. Empty lines, repeats and names that could not be a profile (a
// hand-edited file) are left out, so no name read here ever leaves the data
// folder.
std::vector<std::string> LoadProfileList(const PathRoots& roots);
bool SaveProfileList(const PathRoots& roots, const std::vector<std::string>& names);

// "data\current_profile": section "player", key "name", the name in single
// quotes so surrounding spaces survive. Empty when missing.
std::string ReadCurrentProfile(const PathRoots& roots);
bool WriteCurrentProfile(const PathRoots& roots, const std::string& name);
bool DeleteCurrentProfile(const PathRoots& roots);

// True when `file_name` (no folder) is `profile`'s carry-over file of a story
// map: a map file name ("Map_004.map") followed by "." and the name, compared
// without case. The map part must hold no other dot, so the file of a profile
// whose name ends with this one's (say "x.map.Bob" beside "Bob") never matches.
bool IsCarryOverFileOf(const std::string& file_name, const std::string& profile);

// Deletes every file a profile owns: settings, progress and the carry-over
// files anywhere under "data\maps\". Files of other profiles stay. Adds the
// game paths of files that could not be deleted to `failed`.
void DeleteProfileSettings(const PathRoots& roots, const std::string& profile, std::vector<std::string>& failed);
void DeleteCarryOverFiles(const PathRoots& roots, const std::string& profile, std::vector<std::string>& failed);
void DeleteProgressFile(const PathRoots& roots, const std::string& profile, std::vector<std::string>& failed);
