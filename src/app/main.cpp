// The game binary: the profile launcher (FLTK), then the game window on SDL2
// in the same process. The command line only asks for --version or --help.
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
#include "shell/version.h"

namespace {

// The steady clock never jumps back, so differences between two readings are true durations. It is
// no time of day.
int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr const char* kHelp =
    "usage: ferrodune [--version] [--help]\n"
    "\n"
    "Opens the profile launcher, then the game.\n"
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
  // Each path through the body returns, so the first argument alone decides and the launcher opens
  // only when there is none. An unknown argument ends with code 2.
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
    std::fprintf(stderr, "ferrodune: unknown argument %s\n%s", argv[i], kHelp);
    return 2;
  }
  // Chosen before the launcher runs, because the launcher and the game must work in the same
  // folders. The game gets them below through g.roots and g.log_path.
  PathRoots roots;
  std::string log_path = "log.txt";
  if (std::string problem; !ChooseRoots(ProgramDir(), roots, log_path, problem)) {
    std::fprintf(stderr, "ferrodune: %s\n", problem.c_str());
    return 1;
  }
  // The launcher writes data\current_profile; closing it ends the program.
  if (!RunLauncher(roots, AudioDevicePresent)) return 0;

  // Must be set before the window is created, when SDL reads it. "0" keeps SDL from asking an X11
  // window manager to switch its compositor off for this window.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SdlPlatform platform;
  std::string error;
  if (!platform.CreateGameWindow("Ferrodune", error)) {
    platform.ShowMessageBox("Ferrodune", "Initialization error: " + error, true);
    return 1;
  }
  const char* driver = std::getenv("FERRODUNE_RENDERER");  // for testing both render paths
  // The backend draws into the platform's window, so this has to come after CreateGameWindow has
  // succeeded.
  EngineDevice device(MakeSdlBackend(platform.window(), driver != nullptr ? driver : "auto", platform.presentation()));
  Game g(device, platform);
  g.roots = roots;
  g.log_path = log_path;
  // Three generators with separate seeds: the different XOR constants keep their seeds apart even
  // if the clock readings fall in the same microsecond. Unlike a headless run, which takes its
  // seed from the options, each start plays differently.
  g.rng.Seed(static_cast<uint64_t>(NowUs()));
  g.fx_rng.Seed(static_cast<uint64_t>(NowUs()) ^ 0x9e3779b97f4a7c15ULL);
  g.music.rng.Seed(static_cast<uint64_t>(NowUs()) ^ 0x2545f4914f6cdd1dULL);
  g.sound.open_output = OpenOpenAlOutput;
  g.online.http = MakeCurlHttpClient();
  g.replay.always = true;  // a record sent online travels with its mission's replay

  // RunMainLoop measures the logged main-menu time from here, so it includes FormCreate but not
  // the time spent in the launcher.
  const int64_t create_us = NowUs();
  if (FormCreate(g)) {
    // SDL sends typed characters as text events only while text input is on.
    SDL_StartTextInput();
    RunMainLoop(g, platform, create_us);
  }
  // Also runs when FormCreate failed, so it has to cope with a game that started only partly.
  FormDestroy(g);
  SDL_Quit();
  return g.terminate ? 1 : 0;
}
