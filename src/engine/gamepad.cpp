/*
 * Converts between button numbers and their stored and displayed names through one table. A row's
 * position is its button number, so the rows must keep the order of PadButton.
 */
#include "engine/gamepad.h"

#include <array>

namespace {

struct PadButtonRow {
  const char* name;
  const char* label;
};

// clang-format off
constexpr std::array<PadButtonRow, kPadButtonCount> kPadButtons{{
    {"a",             "A"},
    {"b",             "B"},
    {"x",             "X"},
    {"y",             "Y"},
    {"back",          "Back"},
    {"guide",         "Guide"},
    {"start",         "Start"},
    {"leftstick",     "Left stick"},
    {"rightstick",    "Right stick"},
    {"leftshoulder",  "Left shoulder"},
    {"rightshoulder", "Right shoulder"},
    {"dpup",          "Pad up"},
    {"dpdown",        "Pad down"},
    {"dpleft",        "Pad left"},
    {"dpright",       "Pad right"},
}};
// clang-format on

}  // namespace

// The range check must come before the lookup, since indexing the array checks nothing.
std::string PadButtonName(int button) {
  if (button < 0 || button >= kPadButtonCount) return {};
  return kPadButtons[static_cast<size_t>(button)].name;
}

// Only ASCII capitals are folded, whatever the locale: "DpUp" becomes "dpup" and gives 11. Both
// "none" and an unmatched name return -1, so a caller that must tell them apart has to pass
// `known`.
int PadButtonFromName(const std::string& name, bool* known) {
  std::string lower;
  for (char c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (known != nullptr) *known = true;
  if (lower == "none") return -1;
  for (int i = 0; i < kPadButtonCount; ++i)
    if (lower == kPadButtons[static_cast<size_t>(i)].name) return i;
  if (known != nullptr) *known = false;
  return -1;
}

std::string PadButtonLabel(int button) {
  if (button < 0 || button >= kPadButtonCount) return "-";
  return kPadButtons[static_cast<size_t>(button)].label;
}
