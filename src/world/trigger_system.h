#pragma once
// Trigger zones: rectangles of the arena that run a short instruction text when
// a player steps in, and the tip box those texts fill.
#include <cstdint>
#include <string>
#include <string_view>

struct Game;

inline constexpr int32_t kDefaultTipDelay = 500;
inline constexpr int32_t kHintTicks = 510;

struct TipState {
  std::string text;
  std::string caption;
  int32_t timer = 0;  // ticks left to show the tip
  int32_t delay = kDefaultTipDelay;
  int32_t alpha = 0;  // 0..252
};

// Once per mission tick: the tip fade, then every zone in list order.
void UpdateTriggers(Game& g);
// Runs `text` for player 1 or 2; `zone` is the zone that fired (-1 for none).
// A number that does not read as one throws, as any conversion fault would.
void RunTrigger(Game& g, const std::string& text, int player, int zone);
// The text with its key and item tokens filled for `player` ("{key:set_bomb}"
// becomes "Space", or the pad's button while that player has a pad).
std::string FillKeyTokens(const Game& g, std::string_view text, int player = 1);
// Tip text, caption, timer, fade and delay back to a fresh map's.
void ClearTips(Game& g);
// The tip box of the status display, while a tip is set.
void DrawTipBox(Game& g);
// The spitting boss's last act: a whole-screen zone that raises a banner over it.
void StartBossDeathTrigger(Game& g);
