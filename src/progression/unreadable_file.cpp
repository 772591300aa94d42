#include "progression/unreadable_file.h"

#include "formats/file_aside.h"
#include "game/game.h"

void SetAsideUnreadableFile(Game& g, const std::string& game_path, FileReadStatus why, const std::string& fallback) {
  const std::string real = g.Path(game_path);
  const std::string aside = MoveFileAside(real);
  std::string text = "The file " + game_path + " cannot be read (" + FileReadStatusText(why) + "); ";
  if (aside.empty())
    text += "it stays where it is and is not written over; " + fallback + ".";
  else
    text += "it is kept as " + game_path + aside.substr(real.size()) + "; " + fallback + ".";
  ConsoleError(g, text, false);
}
