/*
 * Collects key and pad events as they arrive and freezes them at PollInput, so that a whole tick
 * sees one picture of the input. SetKey, SetPadButton and SetPadAxis change the live state and
 * latch new presses; IsKeyDown, PadPressed and MenuPressed answer from the last poll. A pad's
 * index in pads_ plus one is its player number.
 */
#include "engine/input.h"

namespace {

constexpr uint32_t Bit(PadButton b) { return 1u << static_cast<unsigned>(b); }

// The comparisons are strict: x = 12000 gives no bit, 12001 gives DpadRight. Each axis adds its
// own bit, so a diagonal sets two.
uint32_t StickBits(int x, int y) {
  uint32_t bits = 0;
  if (x < -kPadDeadZone) bits |= Bit(PadButton::DpadLeft);
  if (x > kPadDeadZone) bits |= Bit(PadButton::DpadRight);
  if (y < -kPadDeadZone) bits |= Bit(PadButton::DpadUp);
  if (y > kPadDeadZone) bits |= Bit(PadButton::DpadDown);
  return bits;
}

}  // namespace

void InputReader::SetKey(int scan, bool down) {
  if (scan <= 0 || scan > 255) return;
  // Only a change from up to down latches, so a repeated down event for a held key is not a second
  // press. Release leaves the latch for the next poll.
  if (down && !live_[scan]) went_down_live_[scan] = true;
  live_[scan] = down;
}

int InputReader::KeyFlags(int scan) const {
  if (scan <= 0 || scan > 255) return 0;
  return (live_[scan] ? 1 : 0) | (down_[scan] ? 2 : 0) | (went_down_live_[scan] ? 4 : 0) | (pressed_[scan] ? 8 : 0);
}

// Restores the polled state as well as the live one. With flags 5 the key reads as neither down
// nor pressed until the next poll, which makes it both.
void InputReader::SetKeyFlags(int scan, int flags) {
  if (scan <= 0 || scan > 255) return;
  live_[scan] = (flags & 1) != 0;
  down_[scan] = (flags & 2) != 0;
  went_down_live_[scan] = (flags & 4) != 0;
  pressed_[scan] = (flags & 8) != 0;
}

// Latched presses survive this, so the next poll still reports them as down and pressed for one
// tick.
void InputReader::ReleaseAll() {
  live_.fill(false);
  for (Pad& p : pads_) p.buttons = p.stick = 0;
}

void InputReader::PollInput() {
  for (int i = 0; i < 256; ++i) {
    // A tap shorter than a tick still counts as held for this tick.
    down_[i] = live_[i] || went_down_live_[i];
    pressed_[i] = went_down_live_[i];
    went_down_live_[i] = false;
  }
  for (Pad& p : pads_) {
    // Buttons and stick share the d-pad bits, so either one holds a direction.
    p.down = p.buttons | p.stick | p.went_down_live;
    p.pressed = p.went_down_live;
    p.went_down_live = 0;
  }
}

bool InputReader::IsKeyDown(int scan) const { return scan > 0 && scan < 256 && down_[scan]; }
bool InputReader::WasKeyPressed(int scan) const { return scan > 0 && scan < 256 && pressed_[scan]; }

InputReader::Pad* InputReader::FindPad(int32_t id) {
  // Free slots carry id -1, so without this check a lookup of -1 would return one of them.
  if (id < 0) return nullptr;
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

const InputReader::Pad* InputReader::PlayerPad(int player) const {
  if (player < 1 || player > kMaxPads) return nullptr;
  const Pad& p = pads_[static_cast<size_t>(player - 1)];
  return p.id >= 0 ? &p : nullptr;
}

// `before` is the union of buttons and stick ahead of the change. Pressing d-pad left while the
// stick already holds left therefore latches nothing.
void InputReader::Hold(Pad& p, uint32_t before) { p.went_down_live |= (p.buttons | p.stick) & ~before; }

int InputReader::AttachPad(int32_t id) {
  if (id < 0) return 0;
  // Known ids are looked for first, so attaching the same pad twice returns its slot instead of
  // taking another.
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].id == id) return static_cast<int>(i) + 1;
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].id < 0) {
      pads_[i] = Pad{};
      pads_[i].id = id;
      return static_cast<int>(i) + 1;
    }
  return 0;
}

int InputReader::DetachPad(int32_t id) {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (pads_[i].id == id && id >= 0) {
      pads_[i] = Pad{};  // a pad pulled mid-step leaves nothing held
      return static_cast<int>(i) + 1;
    }
  return 0;
}

void InputReader::SetPadButton(int32_t id, PadButton button, bool down) {
  Pad* p = FindPad(id);
  if (p == nullptr || static_cast<int>(button) >= kPadButtonCount) return;
  const uint32_t before = p->buttons | p->stick;
  if (down)
    p->buttons |= Bit(button);
  else
    p->buttons &= ~Bit(button);
  Hold(*p, before);
}

void InputReader::SetPadAxis(int32_t id, PadAxis axis, int value) {
  Pad* p = FindPad(id);
  if (p == nullptr) return;
  const uint32_t before = p->buttons | p->stick;
  (axis == PadAxis::LeftX ? p->axis_x : p->axis_y) = value;
  // Rebuilt from both axes, since an event brings one axis and the other must keep its direction.
  p->stick = StickBits(p->axis_x, p->axis_y);
  Hold(*p, before);
}

int InputReader::PadPlayer(int32_t id) const {
  for (size_t i = 0; i < pads_.size(); ++i)
    if (id >= 0 && pads_[i].id == id) return static_cast<int>(i) + 1;
  return 0;
}

bool InputReader::PadConnected(int player) const { return PlayerPad(player) != nullptr; }

bool InputReader::PadDown(int player, PadButton button) const {
  const Pad* p = PlayerPad(player);
  return p != nullptr && (p->down & Bit(button)) != 0;
}

bool InputReader::PadPressed(int player, PadButton button) const {
  const Pad* p = PlayerPad(player);
  return p != nullptr && (p->pressed & Bit(button)) != 0;
}

// Buttons form the outer loop, so the lowest number wins over the pad order: if player 1 pressed 5
// and player 2 pressed 1, this returns 1.
int InputReader::AnyPadButtonPressed() const {
  for (int b = 0; b < kPadButtonCount; ++b)
    for (const Pad& p : pads_)
      if (p.id >= 0 && (p.pressed & (1u << b)) != 0) return b;
  return -1;
}

// Asking doesn't use up the press: until the next poll it gives the same answer, and one Escape
// satisfies both Back and Pause.
bool InputReader::MenuPressed(MenuAction action) const {
  auto any = [&](PadButton b) {
    for (int player = 1; player <= kMaxPads; ++player)
      if (PadPressed(player, b)) return true;
    return false;
  };
  switch (action) {
    case MenuAction::Up: return WasKeyPressed(200) || any(PadButton::DpadUp);
    case MenuAction::Down: return WasKeyPressed(208) || any(PadButton::DpadDown);
    case MenuAction::Accept: return WasKeyPressed(28) || any(PadButton::A);
    case MenuAction::Back: return WasKeyPressed(1) || any(PadButton::B);
    case MenuAction::Pause: return WasKeyPressed(1) || any(PadButton::Start);
    case MenuAction::Switch:
      return WasKeyPressed(15) || WasKeyPressed(203) || WasKeyPressed(205) || any(PadButton::DpadLeft) ||
             any(PadButton::DpadRight);
  }
  return false;
}
