#pragma once
// The players: walking, laying and kicking bombs, damage and death, drawing
// and the in-mission status display.
#include <array>
#include <cstdint>

#include "engine/colour.h"
#include "engine/rect.h"
#include "shell/direction.h"
#include "shell/pilots.h"

struct Game;

// A pilot's facing is kept as the index of its walking sheet; the sheets lie
// clockwise from left, and the held-key queue and a bot's hand bits count the same way.
inline constexpr uint8_t kFaceLeft = ClockwiseIndex(Direction::Left);
inline constexpr uint8_t kFaceUp = ClockwiseIndex(Direction::Up);
inline constexpr uint8_t kFaceRight = ClockwiseIndex(Direction::Right);
inline constexpr uint8_t kFaceDown = ClockwiseIndex(Direction::Down);

inline constexpr uint8_t kQueueEmpty = 255;
inline constexpr int kDefaultHealth = 3;

struct Player {
  double x = 0, y = 0;  // world position of the top-left corner of the 48 x 48 box
  int16_t draw_dx = 0, draw_dy = -16;
  Rect body_rect{};  // walls, bombs, kicks
  Rect core_rect{};  // blasts, monsters, zones
  bool moving = false;
  Colour colour = 0xffffffff;
  uint8_t sprite = kFaceDown;  // which direction sheet; it is the facing too
  bool present = false;
  int16_t frame = 4;
  uint8_t frame_delay = 0;
  int32_t health = kDefaultHealth;
  float speed = 1.8f;
  uint8_t key_up = 0, key_down = 0, key_left = 0, key_right = 0, key_bomb = 0, key_detonate = 0, key_inventory = 0;
  uint8_t bomb_cooldown = 0;
  uint8_t bomb_power = 1;
  uint8_t bomb_limit = 0;
  uint8_t remote_stock = 0;
  bool can_push = false;
  int32_t lives = 0;
  int32_t slow_timer = 0;
  float slow_factor = 0;
  int32_t invulnerable = 0;
  int32_t blink_alpha = 0;
  int32_t stop_timer = 0;
  int32_t line_timer = 0;
  int32_t haste_timer = 0;
};

// A pilot's hands besides its keys and pad: what a bot presses. Bit `1 << facing`
// walks that way; the other two lay and detonate.
struct PilotCommand {
  static constexpr uint8_t kBomb = 1 << 4;
  static constexpr uint8_t kDetonate = 1 << 5;
  uint8_t held = 0;
  uint8_t pressed = 0;  // went down this tick
};

inline constexpr int kPilotSlots = kMaxPilots + 1;  // indexed 1..4; slot 0 unused

// Who is a player: the blast owners 1..4 (13 is the monsters').
constexpr bool IsPilot(int owner) { return owner >= 1 && owner <= kMaxPilots; }

struct PlayersState {
  std::array<Player, kPilotSlots> p{};  // 1 and 2 in missions, up to 4 in versus
  // The four most recently pressed direction keys per player, newest first.
  std::array<std::array<uint8_t, 4>, kPilotSlots> queue{};
  std::array<int, kPilotSlots> look_column{}, look_row{};
  std::array<PilotCommand, kPilotSlots> command{};
  // The pad each pilot answers (0: none); in missions player i plays pad i.
  std::array<uint8_t, kPilotSlots> pad_of{0, 1, 2, 3, 4};
  // The owner of the last blast that hurt each pilot; 0 for the closing arena.
  std::array<uint8_t, kPilotSlots> hit_by{};
  int default_health = kDefaultHealth;
  // Player 1's mouse walking and the mouse's bomb and detonate requests.
  bool mouse_walk = false;
  bool mouse_bomb = false;         // lay a bomb where player 1 stands
  bool mouse_second_bomb = false;  // a second request on a laid bomb
  bool mouse_detonate = false;
  PlayersState() {
    for (auto& q : queue) q.fill(kQueueEmpty);
  }
};

// Places player i (1 or 2) on cell (c, r) for a new mission: position, sheets,
// bindings and the per-mission fields. Values carried between missions (speed,
// power, limits, health, lives, slow and haste) are the caller's.
void PlacePlayer(Game& g, int i, int column, int row);
// Resets the values a fresh start gives player i.
void ResetPlayerValues(Game& g, int i);
// Marks both players absent and empties the bomb and blast pools (map clear).
void ClearArsenal(Game& g);
// Copies the current key bindings into the player records.
void RefreshPlayerKeys(Game& g);

void UpdatePlayers(Game& g);
void UpdatePlayerRects(Game& g, int i);
void HurtPlayer(Game& g, int i, int amount);
void PlayerHit(Game& g, int i);
void MovePlayer(Game& g, int i, Direction direction);
constexpr Direction FacingOf(const Player& p) { return FromClockwiseIndex(p.sprite); }
void DrawPlayers(Game& g);
void DrawStatus(Game& g);
bool RectTouchesCreature(const Game& g, const Rect& r);

// Mouse events of a mission (the window routes them here).
void MissionMouseDown(Game& g, int button);
