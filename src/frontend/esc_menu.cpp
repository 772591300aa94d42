#include "frontend/esc_menu.h"

#include "engine/scancodes.h"
#include "game/game.h"

namespace {

constexpr Rect kMenuRect{310, 248, 490, 354};
constexpr Colour kItemColour = 0xff559977;

// The band each item is drawn in (text at 248 + 23 i, 23 apart), so the pointer
// picks the item it is on rather than the one above it.
Rect ItemRect(int i) { return {320, 245 + 23 * i, 320 + 160, 245 + 23 * i + 22}; }

bool InGameScreen(GameScreen s) {
  return s == GameScreen::Mission || s == GameScreen::Minigame1 || s == GameScreen::Minigame2;
}

}  // namespace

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
    m.pointer = {-1, -1};
  } else if (m.open && g.input.MenuPressed(MenuAction::Back)) {
    m.open = false;  // a pad's B backs out like Continue
  }
  if (m.open) {
    if (g.input.MenuPressed(MenuAction::Down)) PauseMenuNext(g);
    if (g.input.MenuPressed(MenuAction::Up)) PauseMenuPrevious(g);
    const Point pointer{s.mouse_x, s.mouse_y};
    int pointed = -1;
    for (int i = 0; i < 4; ++i)
      if (PointInRectIncl(pointer, ItemRect(i))) pointed = i;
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
  d.DrawBox(kMenuRect, 0xff222222, 0xff559977, 4);
  for (int i = 0; i < 4; ++i) {
    const std::string item = kEscMenuItems[static_cast<size_t>(i)];
    const std::string text = i == m.selected ? ">  " + item + "  <" : item;
    // Level with the item's hit rectangle (TextOutAligned adds 2 to the top), clear of the box's edge.
    const int top = ItemRect(i).top - 2;
    d.TextOutAligned(3, text, {kMenuRect.left - 3, top, kMenuRect.right - 3, top + 23}, 3, 1, kItemColour, 0);
  }
  d.DrawSprite(g.images.cursors, static_cast<float>(g.state.mouse_x), static_cast<float>(g.state.mouse_y), 0, 4);
}
