/*
 * Loads and saves a profile's progress as one fixed-size block of raw bytes, reporting damage on
 * the console and keeping the game running with what could be read.
 */
#include "progression/gamedata_save_load.h"

#include <algorithm>

#include "formats/file_io.h"
#include "game/game.h"
#include "progression/medals.h"
#include "progression/unreadable_file.h"

std::string ProgressFilePath(const std::string& profile) { return "data\\gdata.bin." + profile; }

void LoadProgress(Game& g) {
  std::string bytes;
  // Only the record is read: a longer file (or one that never ends) costs nothing more.
  const FileReadStatus read =
      ReadRegularFile(g.Path(ProgressFilePath(g.state.profile_name)), g.progress.bytes.size(), bytes, true);
  // These two failures set the file aside; any other failure leaves the record as it was and says
  // nothing here.
  if (read == FileReadStatus::NotRegular || read == FileReadStatus::Unreadable)
    SetAsideUnreadableFile(g, ProgressFilePath(g.state.profile_name), read, "the progress starts from nothing");
  if (read != FileReadStatus::Ok) return;
  // A short file fills only the front of the record; the bytes after n keep the values they had
  // before the load.
  const size_t n = std::min(bytes.size(), g.progress.bytes.size());
  std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), n, g.progress.bytes.begin());
  // Said once, at start-up; the next save writes the whole record again.
  const std::string path = ProgressFilePath(g.state.profile_name);
  if (n < g.progress.bytes.size())
    ConsoleError(g, "The progress file " + path + " is damaged (" + std::to_string(n) + " of " +
                        std::to_string(kProgressRecordSize) + " bytes); it is replaced on the next save.");
  // Checked after the copy, so a rank beyond kMaxRank from the file does not stay in the record;
  // only the rank is reset.
  if (g.progress.rank_level() > kMaxRank) {
    ConsoleError(g, "The progress file " + path + " holds no rank we know; the rank starts again.");
    g.progress.set_rank_level(0);
  }
}

bool SaveProgress(Game& g) {
  const std::string bytes(reinterpret_cast<const char*>(g.progress.bytes.data()), g.progress.bytes.size());
  const std::string path = ProgressFilePath(g.state.profile_name);
  if (WriteWholeFile(g.Path(path), bytes)) return true;
  ConsoleError(g, "Could not write " + path);
  return false;
}
