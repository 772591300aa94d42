#pragma once
#include <array>
#include <cstdint>

#include "engine/gamepad.h"

// What the menus ask for, from the keys or any pad.
enum class MenuAction : uint8_t {
  Up,      // Up arrow, d-pad or stick up
  Down,    // Down arrow, d-pad or stick down
  Accept,  // Enter or A (Start opens the pause menu: it must not also pick its first item)
  Back,    // Escape or B
  Pause,   // Escape or Start
  Switch,  // Tab, Left, Right, or the d-pad's left and right: the keys move to the next window
};

// Keyboard with DirectInput scan codes (1 Escape, 57 Space, 200 Up, 203 Left, 205 Right, 208 Down, 197 Pause),
// and up to four gamepads, one per player.
class InputReader {
 public:
  // Fed by the window layer or a script.
  void SetKey(int scan, bool down);
  void ReleaseAll();
  // Once per logic tick.
  void PollInput();
  bool IsKeyDown(int scan) const;
  bool WasKeyPressed(int scan) const;  // went down since the previous poll
  bool IsKeyHeldNow(int scan) const { return scan > 0 && scan < 256 && live_[scan]; }  // between polls
  // A key's whole state as bits (1 held now, 2 down, 4 went down since the poll,
  // 8 pressed), so a recorded replay can start from the keyboard the game had.
  int KeyFlags(int scan) const;
  void SetKeyFlags(int scan, int flags);

  // Pads by the window system's id. A new pad takes the first free player
  // slot; returns the player (1 to 4), or 0 when every slot is taken.
  int AttachPad(int32_t id);
  // Returns the player whose pad it was, or 0.
  int DetachPad(int32_t id);
  void SetPadButton(int32_t id, PadButton button, bool down);
  void SetPadAxis(int32_t id, PadAxis axis, int value);
  bool PadConnected(int player) const;
  // The player pad `id` plays for, or 0.
  int PadPlayer(int32_t id) const;
  // After PollInput. The d-pad buttons include the left stick past the dead zone.
  bool PadDown(int player, PadButton button) const;
  bool PadPressed(int player, PadButton button) const;
  // The lowest button any pad pressed this tick, or -1 (for rebinding).
  int AnyPadButtonPressed() const;

  bool MenuPressed(MenuAction action) const;

 private:
  struct Pad {
    int32_t id = -1;       // -1: free slot
    uint32_t buttons = 0;  // held buttons, as bits
    uint32_t stick = 0;    // d-pad bits the left stick holds
    int axis_x = 0, axis_y = 0;
    uint32_t went_down_live = 0;
    uint32_t down = 0, pressed = 0;  // as of the last poll
  };
  Pad* FindPad(int32_t id);
  const Pad* PlayerPad(int player) const;
  static void Hold(Pad& p, uint32_t before);

  std::array<bool, 256> live_{};
  std::array<bool, 256> down_{};
  std::array<bool, 256> went_down_live_{};
  std::array<bool, 256> pressed_{};
  std::array<Pad, kMaxPads> pads_{};
};
