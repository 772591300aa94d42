#pragma once
// Gamepad buttons as the game sees them, numbered like SDL's game controller
// buttons so the window layer passes them through unchanged.
#include <cstdint>
#include <string>

enum class PadButton : uint8_t {
  A = 0,
  B = 1,
  X = 2,
  Y = 3,
  Back = 4,
  Guide = 5,
  Start = 6,
  LeftStick = 7,
  RightStick = 8,
  LeftShoulder = 9,
  RightShoulder = 10,
  DpadUp = 11,
  DpadDown = 12,
  DpadLeft = 13,
  DpadRight = 14,
};
inline constexpr int kPadButtonCount = 15;

// The left stick, the only axes the game reads.
enum class PadAxis : uint8_t { LeftX = 0, LeftY = 1 };

// Past this the left stick walks like the d-pad (of -32768..32767): worn
// sticks rest well off centre.
inline constexpr int kPadDeadZone = 12000;

// One pad per pilot (four in versus); a fifth pad waits until a slot frees.
inline constexpr int kMaxPads = 4;

// The names of SDL's mapping strings ("a", "leftshoulder", "dpup"): what the
// key bindings file stores. Empty for a code out of range.
std::string PadButtonName(int button);
// -1 for a name no button has; "none" is unbound (-1 too, with `known` set).
int PadButtonFromName(const std::string& name, bool* known = nullptr);
// As the options screen shows it ("A", "Left shoulder"); "-" when unbound.
std::string PadButtonLabel(int button);
