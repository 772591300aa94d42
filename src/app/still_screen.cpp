#include "app/still_screen.h"

#include "app/state_checksum.h"
#include "game/game.h"

uint64_t StillScreenKey(Game& g) {
  GameState& s = g.state;
  // The options screen's bars and rebinding keep their own state: it never sleeps.
  const bool menu = s.screen == GameScreen::MainMenu || s.screen == GameScreen::Credits;
  if (!menu || s.transition_active || g.results.open || g.console.visible || g.esc_menu.open || g.online.connecting)
    return 0;
  // The counters every tick moves draw nothing on the menus: hash the rest.
  const int64_t ticks = g.ticks_run, frames = g.frames_drawn, now = s.now_ms;
  const int cycle = s.cycle60;
  const bool parity = s.tick_parity;
  g.ticks_run = g.frames_drawn = s.now_ms = 0;
  s.cycle60 = 0;
  s.tick_parity = false;
  uint64_t key = StateChecksum(g);
  g.ticks_run = ticks, g.frames_drawn = frames, s.now_ms = now, s.cycle60 = cycle, s.tick_parity = parity;
  // What the checksum leaves out but the menus draw.
  const MainMenuState& m = g.main_menu;
  for (const int64_t v :
       {static_cast<int64_t>(m.selected), static_cast<int64_t>(m.keyed), static_cast<int64_t>(g.console.height)})
    key = (key ^ static_cast<uint64_t>(v)) * 0x100000001b3ULL;
  return key == 0 ? 1 : key;
}
