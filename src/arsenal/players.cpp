/*
 * Carries each present pilot through one tick: timers, the look-ahead cell, movement, bomb orders,
 * animation, wall correction and monster contact, in that order. Keys, pads and bot commands are
 * read directly, while mouse clicks wait as flags in PlayersState until player 1's next update
 * uses them up. Movement is applied first and undone by WallScan if it ran into something solid.
 * Damage takes two calls, HurtPlayer for the health and then PlayerHit for the consequence.
 * Positions are arena coordinates; the screen boxes used by the touch tests are copies that
 * UpdatePlayerRects has to renew after a move.
 */
#include "arsenal/players.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "arsenal/arsenal_common.h"
#include "game/game.h"
#include "monsters/blast_hits.h"

namespace {

constexpr int kBombCooldown = 15;
constexpr int kInvulnerableAfterLife = 200;
constexpr int kMouseWalkSteps = 10;

// Key 0 stands for no key, so an unbound action never fires.
bool KeyDown(const Game& g, uint8_t key) { return key != 0 && g.input.IsKeyDown(key); }
bool KeyPressed(const Game& g, uint8_t key) { return key != 0 && g.input.WasKeyPressed(key); }

uint8_t KeyOf(const Player& p, int facing) {
  switch (facing) {
    case kFaceLeft: return p.key_left;
    case kFaceUp: return p.key_up;
    case kFaceRight: return p.key_right;
    default: return p.key_down;
  }
}

// The d-pad button (and so the left stick) that walks the same way as `facing`.
PadButton PadOf(int facing) {
  switch (facing) {
    case kFaceLeft: return PadButton::DpadLeft;
    case kFaceUp: return PadButton::DpadUp;
    case kFaceRight: return PadButton::DpadRight;
    default: return PadButton::DpadDown;
  }
}

bool Versus(const Game& g) { return g.state.mode == GameMode::Versus; }

// Player i's key for `facing`, its pad's direction, or its bot's.
bool WalkDown(const Game& g, const Player& p, int i, int facing) {
  return KeyDown(g, KeyOf(p, facing)) || g.input.PadDown(g.mission.players.pad_of[i], PadOf(facing)) ||
         (g.mission.players.command[i].held & (1 << facing)) != 0;
}
bool WalkPressed(const Game& g, const Player& p, int i, int facing) {
  return KeyPressed(g, KeyOf(p, facing)) || g.input.PadPressed(g.mission.players.pad_of[i], PadOf(facing)) ||
         (g.mission.players.command[i].pressed & (1 << facing)) != 0;
}
bool PadButtonDown(const Game& g, int i, int button) {
  return button >= 0 && g.input.PadDown(g.mission.players.pad_of[i], static_cast<PadButton>(button));
}
bool PadButtonPressed(const Game& g, int i, int button) {
  return button >= 0 && g.input.PadPressed(g.mission.players.pad_of[i], static_cast<PadButton>(button));
}

// The pad bindings player i uses: its pad's, or player 1's for a pilot without one
// and for pads 3 and 4, which versus seats alone use.
const PadKeys& PadKeysOf(const Game& g, int i) {
  const int pad = g.mission.players.pad_of[i];
  return g.keys.pads[static_cast<size_t>(pad >= 1 && pad <= 2 ? pad - 1 : 0)];
}

// Player 2 of a mission wears its own sheet; every versus pilot wears player 1's, tinted.
bool SecondSheet(const Game& g, int i) { return i == 2 && !Versus(g); }

uint8_t ClampKey(int scan) { return static_cast<uint8_t>(scan > 0 && scan < 256 ? scan : 0); }

// A cell outside the grid counts as solid for every test here.
bool Solid(const Game& g, int c, int r) { return !InGrid(c, r) || CellAt(g, c, r).solid; }
bool HasBomb(const Game& g, int c, int r) { return InGrid(c, r) && CellAt(g, c, r).has_bomb; }

// Newest first, and the oldest entry drops out: {Up, Left, empty, empty} with Right pushed becomes
// {Right, Up, Left, empty}.
void PushFront(std::array<uint8_t, 4>& q, uint8_t dir) {
  for (int k = 3; k > 0; --k) q[k] = q[k - 1];
  q[0] = dir;
}

bool InQueue(const std::array<uint8_t, 4>& q, uint8_t dir) { return std::find(q.begin(), q.end(), dir) != q.end(); }

// Moves a player standing against wall (c, r) one pixel round its corner.
void CornerSlide(Game& g, Player& p, int c, int r) {
  // Whole pixels make the one-pixel steps below land exactly on the cell line, where neither
  // comparison holds and the sliding ends.
  p.x = RoundHalfEven(p.x);
  p.y = RoundHalfEven(p.y);
  const Direction f = FacingOf(p);
  // Facing left, the wall is at column c and the player in column c + 1, so that column needs a
  // free cell above or below the wall's row; the other cases turn this round.
  bool open = false;
  switch (f) {
    case Direction::Left: open = !Solid(g, c + 1, r - 1) || !Solid(g, c + 1, r + 1); break;
    case Direction::Up: open = !Solid(g, c + 1, r + 1) || !Solid(g, c - 1, r + 1); break;
    case Direction::Right: open = !Solid(g, c - 1, r - 1) || !Solid(g, c - 1, r + 1); break;
    default: open = !Solid(g, c + 1, r - 1) || !Solid(g, c - 1, r - 1); break;
  }
  if (!open) return;
  auto passable = [&](int cc, int rr) { return !Solid(g, cc, rr) || HasBomb(g, cc, rr); };
  if (f == Direction::Left || f == Direction::Right) {
    const int side = f == Direction::Left ? c + 1 : c - 1;
    const double top = 48.0 * r - 12;
    // For a wall in row 3 the cell line is y = 144: a player at 140 is above it and is nudged to
    // 139, if the cell above the wall is passable and the one beside that is free.
    if (p.y - 12 < top) {
      if (passable(c, r - 1) && !Solid(g, side, r - 1)) p.y -= 1;
    } else if (p.y - 12 > top) {
      if (passable(c, r + 1) && !Solid(g, side, r + 1)) p.y += 1;
    }
  } else {
    const int side = f == Direction::Up ? r + 1 : r - 1;
    const double left = 48.0 * c - 8;
    if (p.x - 8 > left) {
      if (passable(c + 1, r) && !Solid(g, c + 1, side)) p.x += 1;
    } else if (p.x - 8 < left) {
      if (passable(c - 1, r) && !Solid(g, c - 1, side)) p.x -= 1;
    }
  }
  p.x = RoundHalfEven(p.x);
  p.y = RoundHalfEven(p.y);
}

void MouseWalkStep(Game& g) {
  Player& p = g.mission.players.p[1];
  // The added 8 and 12 undo the shift between arena and screen, so mouse x 100 gives 108 / 48 =
  // column 2.
  const int tc = (g.state.mouse_x + 8) / 48, tr = (g.state.mouse_y + 12) / 48;
  const int sc = CellOfPixel(RoundHalfEven(p.x) - 8), sr = CellOfPixel(RoundHalfEven(p.y) - 12);
  if (FindPathPlayer(g, sc, sr, tc, tr, kMouseWalkSteps)) {
    MovePlayer(g, 1, g.mission.path.first_direction);
    return;
  }
  // No route was found, so walk straight at the cell, sideways first; a solid target is given up.
  if (Solid(g, tc, tr)) return;
  const int px = RoundHalfEven(p.x) - 8, py = RoundHalfEven(p.y) - 12;
  const int cx = 48 * tc - 8, cy = 48 * tr - 12;
  // The 2 pixel tolerance keeps a step of 1.8 pixels from swinging to and fro around the target.
  if (std::abs(px - cx) > 2)
    MovePlayer(g, 1, px > cx ? Direction::Left : Direction::Right);
  else if (std::abs(py - cy) > 2)
    MovePlayer(g, 1, py > cy ? Direction::Up : Direction::Down);
}

// Stops this player's sliding bombs that `pick` chooses, laying them again.
template <typename Pick>
void StopSliding(Game& g, int i, Pick pick) {
  if (!g.mission.particles) return;
  auto& list = g.mission.particles->list();
  // Stopping a bomb erases its particle and the next one moves into index k, so k advances only
  // when nothing was removed.
  for (size_t k = 0; k < list.size();) {
    const Particle& p = list[k];
    if (IsSlidingBomb(p) && SlidingOwner(p) == i && pick(p))
      StopSlidingBomb(g, static_cast<int>(k));  // the particle leaves the list
    else
      ++k;
  }
}

void Detonate(Game& g, int i) {
  // Sliding remote bombs are laid first so that the loop below, which sees only the pool, blows
  // them up on the same press.
  StopSliding(g, i, [](const Particle& p) { return SlidingRemote(p); });
  for (int b = 0; b < kBombSlots; ++b) {
    const Bomb& bomb = g.mission.bombs.slots[b];
    if (bomb.active && bomb.owner == i && bomb.remote) ExplodeBomb(g, b);
  }
  // Ordinary sliding bombs are only stopped: they lie down again and burn on from their fuse
  // stage.
  if (g.mission.players.p[i].stop_timer > 0) StopSliding(g, i, [](const Particle& p) { return !SlidingRemote(p); });
}

// Runs as an argument of LayBomb, so the stock is spent before the lay can be refused; the callers
// test grid and solid beforehand.
bool TakeRemote(Player& p) {
  if (p.remote_stock == 0) return false;
  --p.remote_stock;
  return true;
}

void NoteBombLaid(Game& g) {
  // The rare picture is a look: its draw comes from the looks stream.
  if (g.fx_rng.random(20000) == 0) g.state.rare_rising = true;
}

// Holding the key lays bombs in fresh cells as the cooldown allows, but a line needs a new press
// or a second click while a bomb already lies in the look-ahead cell.
void LayBombs(Game& g, int i, bool pressed, bool second_request, double distance) {
  Player& p = g.mission.players.p[i];
  const int c = g.mission.players.look_column[i], r = g.mission.players.look_row[i];
  if (!InGrid(c, r)) return;
  const MapCell& look = CellAt(g, c, r);
  if (look.has_bomb && (pressed || second_request)) {
    if (p.line_timer > 0) {
      const Direction f = FacingOf(p);
      // With a limit of 5 and 2 bombs out, at most 3 more are laid, starting one cell ahead and
      // ending at the first solid or occupied cell.
      int budget = p.bomb_limit - CountBombs(g, i);
      for (int k = 1; budget > 0; ++k) {
        const int cc = c + StepColumn(f) * k, rr = r + StepRow(f) * k;
        if (!InGrid(cc, rr) || CellAt(g, cc, rr).solid || CellAt(g, cc, rr).occupied) break;
        if (LayBomb(g, i, p.bomb_power, p.colour, 0, TakeRemote(p), cc, rr) != kNoSlot) NoteBombLaid(g);
        --budget;
      }
    }
    p.bomb_cooldown = kBombCooldown;
    return;
  }
  // The distance runs from the player's position to the cell's own: 20 pixels off both ways is
  // 28.3 and passes, 25 both ways is 35.4 and fails. CountBombs comes last because it walks the
  // particle list.
  if (p.bomb_cooldown == 0 && !look.has_bomb && !look.solid && distance < 35 && CountBombs(g, i) < p.bomb_limit) {
    if (LayBomb(g, i, p.bomb_power, p.colour, 0, TakeRemote(p), c, r) != kNoSlot) NoteBombLaid(g);
    p.bomb_cooldown = kBombCooldown;
  }
}

void Animate(Player& p, bool second_sheet) {
  if (!p.moving) return;
  // A delay of 2 shows each of the 17 frames for 3 ticks; the second sheet shows its 24 frames for
  // 2 ticks each.
  if (p.frame_delay > 0) {
    --p.frame_delay;
    return;
  }
  ++p.frame;
  if (p.frame > (second_sheet ? 23 : 16)) p.frame = 0;
  p.frame_delay = second_sheet ? 1 : 2;
}

// The wall scan: kicks bombs, undoes moves into walls and slides round corners.
void WallScan(Game& g, int i, double old_x, double old_y) {
  // Works on the position after the move. The break below ends only the current column, so walls
  // in several columns can each correct the player.
  Player& p = g.mission.players.p[i];
  for (int c = 0; c < 17; ++c) {
    for (int r = 0; r < 13; ++r) {
      const MapCell& cell = CellAt(g, c, r);
      if (!cell.solid || !RectsTouch(cell.screen_rect, p.body_rect)) continue;
      const Direction f = FacingOf(p);
      const int bc = c + StepColumn(f), br = r + StepRow(f);
      if (cell.has_bomb && p.can_push && cell.bomb_slot < kBombSlots && g.mission.bombs.slots[cell.bomb_slot].active &&
          InGrid(bc, br) && !CellAt(g, bc, br).solid && !CellAt(g, bc, br).has_bomb) {
        // The bomb's box moved 20 pixels ahead must be clear of creatures. For column 3 and facing
        // right that is 136 + 20 = 156 to 204; the shift also keeps the kicker's own box, touching
        // from behind, out of the test.
        Rect ahead{48 * c - 8, 48 * r - 12, 48 * c + 40, 48 * r + 36};
        ahead.left += 20 * StepColumn(f);
        ahead.right += 20 * StepColumn(f);
        ahead.top += 20 * StepRow(f);
        ahead.bottom += 20 * StepRow(f);
        if (!RectTouchesCreature(g, ahead)) {
          KickBomb(g, cell.bomb_slot, f, p.bomb_power, i);
          // The kick has freed the cell, so the move into it stands.
          continue;
        }
      }
      // Both axes go back to where the tick began, then a corner slide may add one pixel.
      p.x = old_x;
      p.y = old_y;
      UpdatePlayerRects(g, i);
      CornerSlide(g, p, c, r);
      // The next columns test these boxes, so they have to match the corrected position.
      UpdatePlayerRects(g, i);
      break;  // on with the next column
    }
  }
}

void UpdateOne(Game& g, int i) {
  Player& p = g.mission.players.p[i];
  PlayersState& ps = g.mission.players;

  if (p.health == 1 && FxRandom(g, 500) == 0)
    SpawnParticle(g, ParticleKind::BloodStain, p.x, p.y);  // a hurt player bleeds
  if (p.invulnerable >= 1) {
    --p.invulnerable;
    // now_ms goes into the sine as radians, so the value jumps about between 0 and 255 and the
    // player flickers.
    p.blink_alpha = std::abs(RoundHalfEven(std::sin(static_cast<double>(g.state.now_ms)) * 255));
  } else {
    p.blink_alpha = 0;
  }
  if (p.stop_timer > 0) --p.stop_timer;
  if (p.line_timer > 0) --p.line_timer;
  if (p.haste_timer > 0) --p.haste_timer;
  if (p.slow_timer > 0)
    --p.slow_timer;
  else
    p.slow_factor = 0;

  // Look-ahead cell, a few pixels further in the facing direction.
  const double sx = p.x - 8 + 24, sy = p.y - 12 + 24;
  int c = RoundHalfEven(sx) / 48, r = RoundHalfEven(sy) / 48;
  // A player at x = 125 has its centre at 141, still column 2, but facing right 141 + 5 = 146
  // gives column 3, so a bomb goes into the cell being entered.
  switch (FacingOf(p)) {
    case Direction::Up: r = RoundHalfEven(sy - 5 - 3) / 48; break;
    case Direction::Down: r = RoundHalfEven(sy + 5 + 3) / 48; break;
    case Direction::Left: c = RoundHalfEven(sx - 5) / 48; break;
    default: c = RoundHalfEven(sx + 5) / 48; break;
  }
  ps.look_column[i] = c;
  ps.look_row[i] = r;
  const double distance = Distance({RoundHalfEven(p.x), RoundHalfEven(p.y)}, {48 * c, 48 * r});

  if (p.bomb_cooldown > 0) --p.bomb_cooldown;
  const double old_x = p.x, old_y = p.y;
  p.moving = false;

  // Direction keys: the newest pressed key that is still held wins.
  auto& q = ps.queue[i];
  static constexpr uint8_t kOrder[4] = {kFaceUp, kFaceDown, kFaceLeft, kFaceRight};
  // Of two directions pressed in the same tick the later one in kOrder ends up in front: Up with
  // Left walks left.
  for (uint8_t d : kOrder)
    if (WalkPressed(g, p, i, d)) PushFront(q, d);
  // Adds a held direction that has no entry, for example after the queue was cleared or later
  // presses pushed it out.
  for (uint8_t d : kOrder)
    if (WalkDown(g, p, i, d) && !InQueue(q, d)) PushFront(q, d);
  bool key_moved = false;
  for (uint8_t d : q) {
    // Released directions stay queued and are skipped, so letting go of the newest key falls back
    // to the one held before it.
    if (d == kQueueEmpty || !WalkDown(g, p, i, d)) continue;
    MovePlayer(g, i, FromClockwiseIndex(d));
    key_moved = true;
    break;
  }

  const PadKeys& pad = PadKeysOf(g, i);
  const PilotCommand& cmd = ps.command[i];
  bool detonate = KeyPressed(g, p.key_detonate) || PadButtonPressed(g, i, pad.dist_bomb) ||
                  (cmd.pressed & PilotCommand::kDetonate) != 0;
  bool bomb_held =
      KeyDown(g, p.key_bomb) || PadButtonDown(g, i, pad.push_bomb) || (cmd.held & PilotCommand::kBomb) != 0;
  bool bomb_pressed =
      KeyPressed(g, p.key_bomb) || PadButtonPressed(g, i, pad.push_bomb) || (cmd.pressed & PilotCommand::kBomb) != 0;
  bool second_request = false;
  // The mouse steers only player 1. mouse_walk stays on over many ticks and follows the pointer
  // until a direction key takes over, while the three click flags are cleared at once so that a
  // click acts a single time.
  if (i == 1) {
    if (key_moved) {
      ps.mouse_walk = false;
      g.input_mode.mouse_mode = false;
    } else if (ps.mouse_walk) {
      MouseWalkStep(g);
    }
    detonate = detonate || ps.mouse_detonate;
    bomb_held = bomb_held || ps.mouse_bomb;
    second_request = ps.mouse_second_bomb;
    ps.mouse_detonate = ps.mouse_bomb = ps.mouse_second_bomb = false;
  }

  // Detonating comes before laying, so a remote bomb laid in this tick survives the press, and the
  // bombs just blown up no longer count against the limit.
  if (detonate) Detonate(g, i);
  if (bomb_held) LayBombs(g, i, bomb_pressed, second_request, distance);

  Animate(p, SecondSheet(g, i));
  UpdatePlayerRects(g, i);
  WallScan(g, i, old_x, old_y);

  if (g.state.freeze_timer <= 0) {
    const int touching = CountMonstersTouching(g, p.core_rect);
    // Each touching monster takes the full health. The grace after a lost life, where one is
    // given, makes the further hits do nothing, and a pilot who is out ends the loop.
    for (int k = 0; k < touching && p.present; ++k) {
      HurtPlayer(g, i, p.health);
      PlayerHit(g, i);
    }
  }
  if (g.settings.droppings_on && FxRandom(g, 300) == 0)
    AddDropping(g, RoundHalfEven(p.x), RoundHalfEven(p.y), FxRandom(g, 2));
}

// Player 2 wears its own colours, so two players on one screen tell themselves apart.
const SpriteImage& Sheet(const Game& g, bool player2, uint8_t facing) {
  const Images& i = g.images;
  switch (facing) {
    case kFaceLeft: return player2 ? i.player2_go_left : i.player_go_left;
    case kFaceUp: return player2 ? i.player2_go_up : i.player_go_up;
    case kFaceRight: return player2 ? i.player2_go_right : i.player_go_right;
    default: return player2 ? i.player2_go_down : i.player_go_down;
  }
}

void DrawOnePlayer(Game& g, int i) {
  const Player& p = g.mission.players.p[i];
  const SpriteImage& s = Sheet(g, SecondSheet(g, i), p.sprite);
  const float x = static_cast<float>(RoundHalfEven(p.x) + p.draw_dx - 8);
  const float y = static_cast<float>(RoundHalfEven(p.y) + p.draw_dy - 12);
  if (g.settings.gfx_smooth_animation) {
    const int prev = p.frame == 0 ? 16 : p.frame - 1;
    g.device.DrawSpriteColored(s, x, y, prev, 0x50FFFFFF, 5);
  }
  const Colour c = WithAlpha(p.colour, ColourAlpha(p.colour) - p.blink_alpha);
  g.device.DrawSpriteColored(s, x, y, p.frame, c, 5);
}

// Status colours fade out while a player walks near the corner they sit in.
Colour Faded(const Game& g, Colour c, Point corner) {
  // With no pilot present the distance stays huge and the colour is returned unchanged.
  double d = 1e9;
  for (int i = 1; i <= kMaxPilots; ++i) {
    const Player& p = g.mission.players.p[i];
    if (p.present) d = std::min(d, Distance({RoundHalfEven(p.x), RoundHalfEven(p.y)}, corner));
  }
  if (d >= 250) return c;
  // At distance 100 the alpha drops by 156, so 255 becomes 99.
  const int lower = (256 - RoundHalfEven(d)) % 256;
  return WithAlpha(c, (ColourAlpha(c) - lower + 256) % 256);
}

void DrawTimer(Game& g, const SpriteImage& icon, int pattern, float x, float y, int timer, int bar_y, int length) {
  // Over its last 250 counts the icon turns transparent, timer 100 giving alpha 99. The bar grows
  // leftwards from x = 790.
  if (timer <= 0) return;
  EngineDevice& d = g.device;
  if (timer > 250)
    d.DrawSpriteScaledColored(icon, x, y, pattern, 0.8f, 0xffffffff, 4);
  else
    d.DrawSpriteScaledColored(icon, x, y, pattern, 0.8f, WithAlpha(0xffffffff, timer - 1), 5);
  d.FillRect({790 - length, bar_y, 790, bar_y + 5}, 0xC09090FF, 5);
}

}  // namespace

// At position (96, 48) the body box runs from 88, 36 to 136, 84 and the core box from 97, 45 to
// 127, 75. Walls and bombs test the body; monster contact and blasts test the smaller core.
void UpdatePlayerRects(Game& g, int i) {
  Player& p = g.mission.players.p[i];
  const int x = RoundHalfEven(p.x), y = RoundHalfEven(p.y);
  p.body_rect = {x - 8, y - 12, x + 40, y + 36};
  p.core_rect = {x - 8 + 9, y - 12 + 9, x - 8 + 39, y - 12 + 39};
}

void MovePlayer(Game& g, int i, Direction direction) {
  Player& p = g.mission.players.p[i];
  // Base speed 1.8 with haste gives 2.6 pixels per call, less the slow factor while that lasts.
  // Walls are not looked at here.
  const double step = static_cast<double>(p.speed) - p.slow_factor + (p.haste_timer > 0 ? 0.8 : 0.0);
  switch (direction) {
    case Direction::Up: p.y -= step; break;
    case Direction::Down: p.y += step; break;
    case Direction::Left: p.x -= step; break;
    case Direction::Right: p.x += step; break;
    default: return;
  }
  p.sprite = static_cast<uint8_t>(ClockwiseIndex(direction));
  p.moving = true;
}

void HurtPlayer(Game& g, int i, int amount) {
  Player& p = g.mission.players.p[i];
  // Health may fall below 0; nothing else happens until the caller follows with PlayerHit.
  if (p.invulnerable <= 0) p.health -= amount;
}

// Decides by what HurtPlayer left: health above 0 only bleeds, a spare life is spent and health
// refilled, and with no life left the pilot is out. lives counts spares, so a pilot with 1 comes
// back once more.
void PlayerHit(Game& g, int i) {
  Player& p = g.mission.players.p[i];
  if (p.invulnerable != 0) return;
  if (p.health > 0) {
    for (int k = 0; k < 5; ++k)
      SpawnParticle(g, ParticleKind::BloodStain, p.x + FxRandom(g, 30) - FxRandom(g, 30),
                    p.y + FxRandom(g, 30) - FxRandom(g, 30));
    return;
  }
  if (p.lives <= 0) {
    for (int k = 0; k < 20; ++k)
      SpawnParticle(g, ParticleKind::BloodStain, p.x + FxRandom(g, 40) - FxRandom(g, 40),
                    p.y + FxRandom(g, 40) - FxRandom(g, 40));
    for (int k = 0; k < 15; ++k)
      SpawnParticle(g, ParticleKind::Gibs, p.x + 10 + FxRandom(g, 30) - FxRandom(g, 10),
                    p.y + 10 + FxRandom(g, 30) - FxRandom(g, 10));
    ConsolePrint(g, "Player " + std::to_string(i) + " die");
    // Tested before present is cleared below, so the loss starts once however many hits follow.
    if (p.present && i == 1 && !Versus(g)) {
      // The mission is lost: its result is recorded now, and after a short beat
      // for the fall the failed panel ends it.
      BeginDeathBeat(g);
    }
    p.present = false;
    return;
  }
  --p.lives;
  p.health = g.mission.players.default_health;
  if (g.state.mode == GameMode::Survival) {
    // Each lost upgrade floats up as its icon.
    auto lost = [&](int icon) {
      g.mission.fx.params.value = icon;
      SpawnParticle(g, ParticleKind::LostBonusMarker, p.x, p.y);
    };
    // Survival takes back one step of each upgrade down to a floor, 1 for bombs and 2 for power;
    // speed loses 0.15 while it is above 1.8.
    if (p.bomb_limit > 1) {
      --p.bomb_limit;
      lost(0);
    }
    if (p.bomb_power > 2) {
      --p.bomb_power;
      lost(1);
    }
    if (p.speed > 1.8f) {
      p.speed -= 0.15f;
      lost(2);
    }
    if (g.state.difficulty == Difficulty::Nightmare) {
      p.can_push = false;
      lost(3);
    }
  }
  // In versus every pilot gets the same grace, or pilot 1 would have an edge.
  if (i == 1 || Versus(g)) p.invulnerable = kInvulnerableAfterLife;
}

// The keyboard layout a pilot uses: player i's in missions, its seat's in versus.
const PlayerKeys* KeysOf(const Game& g, int i) {
  if (!Versus(g)) return i == 1 ? &g.keys.p1 : i == 2 ? &g.keys.p2 : nullptr;
  switch (g.versus.setup.seats[static_cast<size_t>(i - 1)].kind) {
    case SeatKind::Keyboard1: return &g.keys.p1;
    case SeatKind::Keyboard2: return &g.keys.p2;
    default: return nullptr;
  }
}

// Players hold copies of the bindings, so this has to run again after the bindings or the versus
// seats change.
void RefreshPlayerKeys(Game& g) {
  for (int i = 1; i <= kMaxPilots; ++i) {
    Player& p = g.mission.players.p[i];
    const PlayerKeys* layout = KeysOf(g, i);
    // A null layout means a pilot without a keyboard; keys left over from before could let two
    // pilots answer to one key.
    if (layout == nullptr) {
      p.key_left = p.key_right = p.key_up = p.key_down = p.key_bomb = p.key_detonate = p.key_inventory = 0;
      continue;
    }
    const PlayerKeys& k = *layout;
    p.key_left = ClampKey(k.go_left);
    p.key_right = ClampKey(k.go_right);
    p.key_up = ClampKey(k.go_up);
    p.key_down = ClampKey(k.go_down);
    p.key_bomb = ClampKey(k.push_bomb);
    p.key_detonate = ClampKey(k.dist_bomb);
    p.key_inventory = i == 1 ? ClampKey(k.inventory) : 0;
  }
}

void ResetPlayerValues(Game& g, int i) {
  Player& p = g.mission.players.p[i];
  p.speed = 1.8f;
  p.bomb_power = 1;
  p.health = g.mission.players.default_health;
  // A limit of 0 means the pilot can lay nothing until other code raises it.
  p.bomb_limit = 0;
  p.remote_stock = 0;
  p.lives = 0;
  p.slow_timer = 0;
  p.slow_factor = 0;
  p.haste_timer = 0;
}

void PlacePlayer(Game& g, int i, int column, int row) {
  if (!IsPilot(i)) return;
  if (!InGrid(column, row)) {
    ConsoleError(g, "Player " + std::to_string(i) + " start lies outside the arena.");
    return;
  }
  // A start inside a wall still places the player: it stays boxed in until
  // the wall breaks, and the mission plays on.
  if (CellAt(g, column, row).solid) ConsoleError(g, "Player " + std::to_string(i) + " starts inside a wall.");
  Player& p = g.mission.players.p[i];
  p.present = true;
  p.x = 48.0 * column;
  p.y = 48.0 * row;
  p.sprite = kFaceDown;
  p.frame = static_cast<int16_t>(SecondSheet(g, i) ? 5 : 4);
  p.frame_delay = 0;
  p.colour = 0xffffffff;
  p.draw_dx = 0;
  p.draw_dy = -16;
  p.invulnerable = 0;
  p.blink_alpha = 0;
  p.can_push = false;
  p.stop_timer = 0;
  p.line_timer = 0;
  p.bomb_cooldown = 0;
  p.moving = false;
  // Pilot 1 keeps its speed, power, lives and stock from before; the others start from the reset
  // values.
  if (i >= 2) {
    ResetPlayerValues(g, i);
    p.remote_stock = 0;
  }
  RefreshPlayerKeys(g);
  // Old entries would otherwise let a direction from before the placement count as the newest.
  g.mission.players.queue[i].fill(kQueueEmpty);
  if (i == 1) g.mission.players.mouse_walk = false;
  // Other code tests the boxes, so they must be right before the first update.
  UpdatePlayerRects(g, i);
  LoadPlayerImages(g);
}

void ClearArsenal(Game& g) {
  const int default_health = g.mission.players.default_health;  // a console setting, kept across maps
  g.mission.players = PlayersState{};
  g.mission.players.default_health = default_health;
  ClearBombs(g);
  ClearBlasts(g);
}

void UpdatePlayers(Game& g) {
  for (int i = 1; i <= kMaxPilots; ++i)
    if (g.mission.players.p[i].present) UpdateOne(g, i);
}

bool RectTouchesCreature(const Game& g, const Rect& r) {
  for (int i = 1; i <= kMaxPilots; ++i)
    if (g.mission.players.p[i].present && RectsTouch(g.mission.players.p[i].body_rect, r)) return true;
  return MonsterTouchesRect(g, r);
}

void DrawPlayers(Game& g) {
  // The player further up the screen is drawn first; on a tie the lower number.
  std::array<int, kMaxPilots> order{};
  int n = 0;
  for (int i = 1; i <= kMaxPilots; ++i)
    if (g.mission.players.p[i].present) order[static_cast<size_t>(n++)] = i;
  // The list is filled in pilot order and the sort is stable, which is what settles a tie.
  std::stable_sort(order.begin(), order.begin() + n,
                   [&](int a, int b) { return g.mission.players.p[a].y < g.mission.players.p[b].y; });
  for (int k = 0; k < n; ++k) DrawOnePlayer(g, order[static_cast<size_t>(k)]);
}

void DrawStatus(Game& g) {
  EngineDevice& d = g.device;
  DrawTipBox(g);
  const Player& p1 = g.mission.players.p[1];
  if (p1.present) {
    const Point corner{730, 530};
    const Colour white = Faded(g, 0xffffffff, corner);
    const Colour green = Faded(g, 0xFF00BF00, corner);
    d.DrawSpriteRotatedColored(g.images.live_plus, 668, 586, 0, 1.3f, 0, white, 7);
    d.TextOut(3, std::to_string(p1.lives), p1.lives == 1 ? 661.0f : 657.0f, 566, green, 0);
    const SpriteImage& gauge = g.images.player_gui;
    // The gauge picks its picture by health, and health can be negative, hence the floor at 0.
    d.DrawSpriteColored(gauge, static_cast<float>(800 - gauge.pattern_width),
                        static_cast<float>(615 - gauge.pattern_height), std::max(0, p1.health), white, 5);
    // The bar stops at 5000 / 40 = 125 pixels however long the haste lasts.
    DrawTimer(g, g.images.lemon, 9, 758, 255, p1.haste_timer, 290, std::min(p1.haste_timer, 5000) / 40);
    DrawTimer(g, g.images.freeze, 0, 755, 305, g.state.freeze_timer, 350, g.state.freeze_timer / 20);
    DrawTimer(g, g.images.bonus_ticks, 0, 758, 355, p1.line_timer, 390, std::min(p1.line_timer, 5000) / 40);
    DrawTimer(g, g.images.stop_bomb, 15, 758, 395, p1.stop_timer, 430, std::min(p1.stop_timer, 5000) / 40);
    if (p1.can_push) d.DrawSpriteScaledColored(g.images.push_bomb, 756, 435, 3, 0.8f, 0xffffffff, 4);
  }
  const Player& p2 = g.mission.players.p[2];
  if (p2.present) {
    const SpriteImage& gauge = g.images.player_gui;
    int sx = 0, sy = 0;
    if (gauge.PatternRect(std::max(0, p2.health), sx, sy)) {
      const float w = static_cast<float>(gauge.pattern_width), h = static_cast<float>(gauge.pattern_height);
      const Colour white = Faded(g, 0xffffffff, {50, 520});
      const float xs[4] = {0, w, w, 0};
      const float ys[4] = {615 - h, 615 - h, 615, 615};
      // Mirrored: the texture runs right to left.
      const float us[4] = {sx + w, static_cast<float>(sx), static_cast<float>(sx), sx + w};
      const float vs[4] = {static_cast<float>(sy), static_cast<float>(sy), sy + h, sy + h};
      const Colour cs[4] = {white, white, white, white};
      d.DrawTexturedQuad(gauge, xs, ys, us, vs, cs, 5);
    }
  }
}

// Only leaves orders behind; player 1's next UpdateOne carries them out and clears the click
// flags.
void MissionMouseDown(Game& g, int button) {
  GameState& s = g.state;
  if (s.screen != GameScreen::Mission || g.results.open || g.mission.dialog.open) return;
  PlayersState& ps = g.mission.players;
  if (button == 1) {
    // The right button is the detonate key of player 1.
    ps.mouse_detonate = true;
    g.input_mode.mouse_mode = true;
    return;
  }
  if (button != 0) return;
  g.input_mode.mouse_mode = true;
  const Player& p = ps.p[1];
  if (!p.present) return;
  const int tc = (s.mouse_x + 8) / 48, tr = (s.mouse_y + 12) / 48;
  const int pc = CellOfPixel(RoundHalfEven(p.x) - 8), pr = CellOfPixel(RoundHalfEven(p.y) - 12);
  if (tc == pc && tr == pr) {
    // A click on player 1's own cell lays a bomb; on a laid bomb it asks for a line.
    ps.mouse_bomb = true;
    // Asks about the look-ahead cell, the kind LayBombs works on, not the cell under the pointer.
    if (HasBomb(g, ps.look_column[1], ps.look_row[1])) ps.mouse_second_bomb = true;
  }
  ps.mouse_walk = true;
}
