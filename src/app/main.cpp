// The game binary: the profile launcher (FLTK), then the game window on SDL2
// in the same process. The command line asks for --version, --help or --play.
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "app/main_loop.h"
#include "audio/openal_output.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_platform.h"
#include "game/game.h"
#include "launcher/launcher_ui.h"
#include "progression/profile_files.h"
#include "shell/log.h"
#include "shell/version.h"

namespace {

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kHelp =
    "usage: ferrodune [--version] [--help] [--play]\n"
    "\n"
    "Opens the profile launcher, then the game. --play skips the launcher and\n"
    "starts with the current profile (the launcher opens when there is none).\n"
    "\n"
    "Files: beside the program, or for an installed game in $XDG_DATA_HOME/ferrodune\n"
    "(profiles, settings, progress, best tables, screenshots) and $XDG_STATE_HOME/ferrodune\n"
    "(log.txt).\n"
    "\n"
    "Environment:\n"
    "  FERRODUNE_RENDERER=auto|software|opengl   how frames are drawn\n"
    "  SDL_GAMECONTROLLERCONFIG                  extra gamepad mappings (SDL's format)\n"
    "\n"
    "In the game: F12 saves a screenshot; the console (the key left of 1) takes\n"
    "vid_window_mode 0|1|2 and vid_sharp_scaling 0|1 among its commands, and\n"
    "record [NAME] / stoprecord write the next mission's input to replays/NAME.replay\n"
    "(ferrodune-headless --replay FILE plays it back).\n";

}  // namespace

int main(int argc, char** argv) {
  bool play = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--version") {
      std::printf("ferrodune %s\n", kGameVersion);
      return 0;
    }
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--play") {
      play = true;
      continue;
    }
    std::fprintf(stderr, "ferrodune: unknown argument %s\n%s", argv[i], kHelp);
    return 2;
  }
  PathRoots roots;
  std::string log_path = "log.txt";
  if (std::string problem; !ChooseRoots(ProgramDir(), roots, log_path, problem)) {
    std::fprintf(stderr, "ferrodune: %s\n", problem.c_str());
    return 1;
  }
  // The launcher writes data\current_profile; closing it ends the program.
  // A profile the launcher would refuse opens the launcher as if none were named.
  const std::string current = play ? ReadCurrentProfile(roots) : std::string();
  const bool skip_launcher = !current.empty() && IsValidProfileName(current);
  if (!skip_launcher && !RunLauncher(roots, AudioDevicePresent)) return 0;

  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SdlPlatform platform;
  std::string error;
  if (!platform.CreateGameWindow("Ferrodune", error)) {
    platform.ShowMessageBox("Ferrodune", "Initialization error: " + error, true);
    return 1;
  }
  const char* driver = std::getenv("FERRODUNE_RENDERER");  // for testing both render paths
  EngineDevice device(MakeSdlBackend(platform.window(), driver != nullptr ? driver : "auto", platform.presentation()));
  Game g(device, platform);
  g.roots = roots;
  g.log_path = log_path;
  g.rng.Seed(static_cast<uint64_t>(NowUs()));
  g.fx_rng.Seed(static_cast<uint64_t>(NowUs()) ^ 0x9e3779b97f4a7c15ULL);
  g.music.rng.Seed(static_cast<uint64_t>(NowUs()) ^ 0x2545f4914f6cdd1dULL);
  g.sound.open_output = OpenOpenAlOutput;
  g.online.http = MakeCurlHttpClient();
  g.replay.always = true;  // a record sent online travels with its mission's replay

  const int64_t create_us = NowUs();
  if (FormCreate(g)) {
    SDL_StartTextInput();
    RunMainLoop(g, platform, create_us);
    // Frames against time and CPU: what bench/survival_xvfb.sh reads.
    if (g.log)
      g.log->LogLine("Frames drawn " + std::to_string(g.frames_drawn) + " in " +
                     std::to_string((NowUs() - create_us) / 1000) + " ms");
  }
  FormDestroy(g);
  SDL_Quit();
  return g.terminate ? 1 : 0;
}
