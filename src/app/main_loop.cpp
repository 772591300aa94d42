#include "app/main_loop.h"

#include <SDL.h>

#include <chrono>
#include <string>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "app/still_screen.h"
#include "engine/sdl/sdl_platform.h"
#include "game/game.h"

namespace {

// A still screen still looks again this often, for what the key cannot see.
constexpr int kStillLookMs = 250;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void RunMainLoop(Game& g, SdlPlatform& platform, int64_t window_created_us, const std::function<bool()>& before_pass) {
  GameWindowEvents events(g);
  bool menu_logged = false;
  const int refresh = platform.RefreshRate();
  const int64_t frame_us = 1'000'000 / (refresh > 0 ? refresh : 60);
  int64_t next = NowUs();
  g.timer.Reset(next);
  uint64_t last_key = 0;
  while (!platform.QuitRequested()) {
    platform.PumpEvents(events);
    if (platform.QuitRequested()) break;
    if (before_pass && !before_pass()) break;
    if (!g.active) {
      SDL_WaitEventTimeout(nullptr, 100);  // asleep until the window is active again
      g.timer.Reset(NowUs());
      next = NowUs();
      continue;
    }
    const int ticks = IdlePass(g, NowUs());
    if (!menu_logged && g.first_menu_frame && g.log) {
      // Start-up cost as a player sees it, for anyone tuning it.
      g.log->LogLine("Main menu shown " + std::to_string((NowUs() - window_created_us) / 1000) +
                     " ms after the game window was created");
      menu_logged = true;
    }
    // A pass without ticks tells nothing about what moves.
    if (ticks > 0) {
      const uint64_t key = StillScreenKey(g);
      const bool still = key != 0 && key == last_key;
      last_key = key;
      if (still) {
        // The frame on screen is the one a frame now would draw: sleep until
        // an event comes (it wakes the loop at once) or the next look is due.
        SDL_WaitEventTimeout(nullptr, kStillLookMs);
        g.timer.Resume(NowUs());
        next = NowUs();
        continue;
      }
    }
    // Never faster than the display: with vsync the present already waited.
    next += frame_us;
    const int64_t now = NowUs();
    if (next > now)
      SDL_Delay(static_cast<Uint32>((next - now) / 1000));
    else if (now - next > frame_us * 4)
      next = now;
  }
}
