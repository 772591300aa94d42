#include "frontend/esc_menu.h"

#include "engine/scancodes.h"
#include "game/game.h"
#include "shell/palette.h"

namespace {

// The box holds a "Paused" caption over a rule, then the four items, each
// centred in its own 20-pixel band 23 apart.
constexpr Rect kMenuRect{300, 212, 500, 358};
constexpr Rect kCaptionRect{300, 216, 500, 248};
constexpr Colour kItemColour = palette::kLabel;
constexpr int kCaptionFont = 4;  // the display face
constexpr int kItemFont = 3;

bool InGameScreen(GameScreen s) {
  return s == GameScreen::Mission || s == GameScreen::Minigame1 || s == GameScreen::Minigame2;
}

}  // namespace

Rect PauseMenuItemRect(int i) { return {320, 257 + 23 * i, 320 + 160, 257 + 23 * i + 20}; }

void PauseMenuNext(Game& g) { g.esc_menu.selected = (g.esc_menu.selected + 1) % 4; }
void PauseMenuPrevious(Game& g) { g.esc_menu.selected = (g.esc_menu.selected + 3) % 4; }

void PauseMenuActivate(Game& g) {
  EscMenuState& m = g.esc_menu;
  m.open = false;
  switch (m.selected) {
    case 0: break;
    case 1: ConsoleRun(g, "restart", false); break;
    case 2:
      // Straight to the options screen, no fade: the paused game waits behind it.
      g.options.from_pause_menu = true;
      g.options.return_screen = g.state.screen;
      g.state.screen = GameScreen::Options;
      break;
    case 3: ConsoleRun(g, "disconnect", false); break;
    default: break;
  }
}

bool PauseMenuStep(Game& g) {
  EscMenuState& m = g.esc_menu;
  GameState& s = g.state;
  if (s.transition_active) return false;
  if (!InGameScreen(s.screen)) return m.open;
  if (g.input.MenuPressed(MenuAction::Pause)) {
    m.open = !m.open;
    m.selected = 0;
    // A pointer resting where the menu opens has not been used: the keys keep their say until it moves.
    m.pointer = {s.mouse_x, s.mouse_y};
  } else if (m.open && g.input.MenuPressed(MenuAction::Back)) {
    m.open = false;  // a pad's B backs out like Continue
  }
  if (m.open) {
    if (g.input.MenuPressed(MenuAction::Down)) PauseMenuNext(g);
    if (g.input.MenuPressed(MenuAction::Up)) PauseMenuPrevious(g);
    const Point pointer{s.mouse_x, s.mouse_y};
    int pointed = -1;
    for (int i = 0; i < 4; ++i)
      if (PointInRectIncl(pointer, PauseMenuItemRect(i))) pointed = i;
    // The pointer selects when it moves, so a resting pointer leaves the keys their say.
    if (pointed >= 0 && (pointer.x != m.pointer.x || pointer.y != m.pointer.y)) m.selected = pointed;
    m.pointer = pointer;
    // A click counts even when the button came up again before this tick, and
    // only on an item; the menu keeps every click from the game behind it.
    const bool clicked = (s.left_down || s.left_clicked) && pointed >= 0;
    s.left_down = s.left_clicked = false;
    if (clicked) m.selected = pointed;
    if (g.input.MenuPressed(MenuAction::Accept) || clicked) PauseMenuActivate(g);
  }
  return m.open;
}

void PauseMenuDraw(Game& g) {
  const EscMenuState& m = g.esc_menu;
  if (!m.open) return;
  EngineDevice& d = g.device;
  d.FillRect({0, 0, 800, 600}, 0x90000000, 4);  // the paused arena steps back
  d.DrawBox(kMenuRect, 0xff1a1a1a, 0xff559977, 4);
  d.TextOutAligned(kCaptionFont, "Paused", kCaptionRect, 3, 3, 0xffe8f0f0, 0);
  d.FillRect({kMenuRect.left + 12, kCaptionRect.bottom + 2, kMenuRect.right - 12, kCaptionRect.bottom + 3}, 0x80559977,
             4);
  for (int i = 0; i < 4; ++i) {
    const std::string item = kEscMenuItems[static_cast<size_t>(i)];
    const std::string text = i == m.selected ? ">  " + item + "  <" : item;
    const Rect r = PauseMenuItemRect(i);
    d.TextOutAligned(kItemFont, text, {kMenuRect.left, r.top, kMenuRect.right, r.bottom}, 3, 3, kItemColour, 0);
  }
  d.DrawSprite(g.images.cursors, static_cast<float>(g.state.mouse_x), static_cast<float>(g.state.mouse_y), 0, 4);
}

void DrawPausedCaption(Game& g) {
  if (!g.state.paused) return;
  EngineDevice& d = g.device;
  // Centred on its own plate, above whatever the screen shows.
  constexpr Rect plate{300, 268, 500, 332};
  d.DrawBox(plate, palette::kTextPlate, palette::kTextPlateBorder, 4);
  d.TextOutAligned(kCaptionFont, "Paused", {plate.left, plate.top + 4, plate.right, plate.top + 34}, 3, 3, 0xffe8f0f0,
                   0);
  d.TextOutAligned(6, "Press Pause to go on", {plate.left, plate.top + 34, plate.right, plate.bottom - 4}, 3, 3,
                   palette::kLabel, 0);
}
