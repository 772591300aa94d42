#pragma once
// Data paths are written Windows style ("data\maps\single\Map_001.map") and
// name files without regard to case. This resolves them under the program's
// folder to real files with "/" separators.
#include <string>

struct PathRoots {
  std::string program_dir;  // the folder holding the binary
  std::string data_dir;     // the "data" folder (usually program_dir + "/data")
  // The folder the game writes into beside the data folder (screenshots): the
  // program's folder, or the user's when an installed game's folder is read-only.
  std::string user_dir;
  // The shipped data folder when the data folder is a user's that links to it.
  std::string shipped_dir;
};

// True when `real_path` (a file or a link) lies in the data folder, or is a link
// from the user's data folder to the shipped one: what a listing may show.
bool InsideDataFolders(const PathRoots& roots, const std::string& real_path);

// Resolves `game_path` (relative, "\" or "/" separators). Each existing
// component is matched case-insensitively (an exact match wins); components
// that do not exist yet keep their spelling, so new files can be created.
std::string ResolvePath(const PathRoots& roots, const std::string& game_path);
bool FileExists(const std::string& real_path);

// True when a name taken from a data file stays inside the data folder: no
// "..", no absolute path, no drive letter or device name, no control characters.
bool IsSafeDataName(const std::string& name);

// The folder holding the running program ("." when it cannot be told).
std::string ProgramDir();

// Reads a whole regular file of INI size (kMaxIniFileBytes); false when it is
// missing, not a regular file, larger or unreadable. Other readers call
// ReadRegularFile (formats/file_io.h) with their own cap.
bool ReadWholeFile(const std::string& real_path, std::string& out);
// Writes a whole file through a uniquely named temporary file and a rename.
bool WriteWholeFile(const std::string& real_path, const std::string& bytes);

// Lower-cased copy (ASCII).
std::string LowerAscii(std::string s);

// True for a file (path relative to the data folder, "/" separators) that a game
// writes into its data folder as it is played: profiles, settings, key bindings,
// progress, best tables, temporaries, the user's replays, screenshots and own maps. None of
// them is shipped, and none is linked into a user's folder.
bool IsWrittenByGame(const std::string& relative);

// The game works in `user_dir` from now on: its data folder becomes `user_dir`/data,
// which links every shipped file of `roots.data_dir` (refreshed here); a write
// replaces a link with the user's own file, and the shipped folder is never written.
// Files the user's data folder already holds (the user's own, or links a caller put
// there) stay. False with `problem` when the folder cannot be made.
bool UseUserFolder(PathRoots& roots, const std::string& user_dir, std::string& problem);

// The roots for the program in `program_dir`. Its data folder is the one beside
// it (a build, an unpacked folder) or, installed, `../share/ferrodune/data`.
// When the data is the installed one, or its folder cannot be written, the game works in the user's folder
// ($XDG_DATA_HOME/ferrodune, by default ~/.local/share/ferrodune), whose data
// folder mirrors the shipped one with links, refreshed here: reads find the
// shipped files, and every write (through a temporary file and a rename)
// replaces a link with the user's own file. The log then goes to
// $XDG_STATE_HOME/ferrodune/log.txt; otherwise `log_path` stays as it is.
// False with `problem` when the user's folder cannot be made.
bool ChooseRoots(const std::string& program_dir, PathRoots& roots, std::string& log_path, std::string& problem);
