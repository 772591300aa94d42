/*
 * Checks a --map argument in either of its two forms, brings it to the game's form, then makes
 * sure the file exists and opens.
 */
#include "app/headless/map_argument.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

bool MapArgument(const PathRoots& roots, const std::string& arg, std::string& game_path, std::string& why) {
  if (arg.find('\\') != std::string::npos) {
    if (!IsSafeDataName(arg) || LowerAscii(arg.substr(0, 5)) != "data\\") {
      why = "a game path must start with data\\ and stay inside the data folder";
      return false;
    }
    game_path = arg;
  } else {
    char real[PATH_MAX], data[PATH_MAX];
    if (!realpath(arg.c_str(), real)) {
      why = std::strerror(errno);
      return false;
    }
    if (!realpath(roots.data_dir.c_str(), data)) {
      why = "the data folder " + roots.data_dir + ": " + std::strerror(errno);
      return false;
    }
    // Both paths are already resolved, so links and \"..\" cannot hide the true place. The closing
    // slash keeps a sibling folder such as data2 from matching.
    const std::string inside = real, root = std::string(data) + "/";
    if (inside.rfind(root, 0) != 0) {
      why = "not inside the data folder " + std::string(data);
      return false;
    }
    // With the root /opt/fd/data/ (13 characters), /opt/fd/data/maps/a.map is cut at 12, which
    // keeps the slash: data/maps/a.map, then data\maps\a.map.
    game_path = "data" + inside.substr(root.size() - 1);
    std::replace(game_path.begin(), game_path.end(), '/', '\\');
  }
  const std::string file = ResolvePath(roots, game_path);
  if (!FileExists(file)) {
    why = "no such map file";
    return false;
  }
  if (!std::ifstream(file, std::ios::binary)) {
    why = "cannot read it";
    return false;
  }
  return true;
}
