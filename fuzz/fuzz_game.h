#pragma once
// The game the whole-game fuzz targets share: a fresh temporary program folder,
// the null device, a "fuzz" profile, and no log written anywhere that stays.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/device.h"
#include "engine/null_backend.h"
#include "engine/null_platform.h"
#include "game/game.h"

struct FuzzGame {
  std::string dir;
  EngineDevice device{MakeNullBackend()};
  NullPlatform platform;
  Game g{device, platform};

  // `name` tells the temporary folders apart; `folders` are made under data/.
  FuzzGame(const char* name, std::initializer_list<const char*> folders) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / ("ferrodune-fuzz-" + std::string(name) + "-XXXXXX")).string();
    dir = mkdtemp(tmpl.data());
    g.roots.program_dir = dir;
    g.roots.data_dir = dir + "/data";
    std::filesystem::create_directories(dir + "/data");
    for (const char* f : folders) std::filesystem::create_directories(dir + "/data/" + f);
    g.log_path = "/dev/null";
    g.state.profile_name = "fuzz";
    device.Initialize();
  }
  ~FuzzGame() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
