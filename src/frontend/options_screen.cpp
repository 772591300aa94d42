#include "frontend/options_screen.h"

#include <algorithm>

#include "engine/scancodes.h"
#include "frontend/profile_look.h"
#include "frontend/screen_requests.h"
#include "game/game.h"

namespace {

// Near opaque: the menu picture's title must not show through the key list.
constexpr Colour kPanelFill = 0xf0000000;
constexpr int kTitleFont = 4;  // display face
constexpr int kTextFont = 6;
constexpr Colour kPanelBorder = 0x50ffffff;
constexpr Rect kBackButton{0, 540, 180, 570};
constexpr Rect kLookResetButton{660, 305, 660 + 100, 305 + 20};
constexpr int kResetRow = 15;
constexpr int kClashRow = 16;

struct KeyRow {
  int row;
  const char* label;
  bool player2;
  int PlayerKeys::*field;
};
constexpr KeyRow kKeyRows[] = {
    {1, "Left", false, &PlayerKeys::go_left},       {2, "Right", false, &PlayerKeys::go_right},
    {3, "Up", false, &PlayerKeys::go_up},           {4, "Down", false, &PlayerKeys::go_down},
    {5, "Set bomb", false, &PlayerKeys::push_bomb}, {6, "Stop the bomb", false, &PlayerKeys::dist_bomb},
    {9, "Left", true, &PlayerKeys::go_left},        {10, "Right", true, &PlayerKeys::go_right},
    {11, "Up", true, &PlayerKeys::go_up},           {12, "Down", true, &PlayerKeys::go_down},
    {13, "Set bomb", true, &PlayerKeys::push_bomb}, {14, "Stop the bomb", true, &PlayerKeys::dist_bomb},
};

struct TextRow {
  int row;
  const char* text;
};
constexpr TextRow kHeaderRows[] = {
    {0, "#$FF559977Player 1 controls (versus: keyboard 1):"},
    {8, "#$FF559977Player 2 controls (versus: keyboard 2):"},
    {kResetRow, "#$FF559977Reset to default"},
    {17, "#$FF559977Press any key to change"},
    {18, "#$FF559977Press #$FF5599AABACKSPACE #$FF559977to unbind"},
};

int RowY(int row) { return 80 + 20 * row; }

// The gamepad panel under the display panel: one row per pad button binding.
struct PadRow {
  const char* label;
  int player;  // 1 or 2
  int PadKeys::*field;
};
constexpr PadRow kPadRows[] = {
    {"P1 Set bomb", 1, &PadKeys::push_bomb},
    {"P1 Stop the bomb", 1, &PadKeys::dist_bomb},
    {"P2 Set bomb", 2, &PadKeys::push_bomb},
    {"P2 Stop the bomb", 2, &PadKeys::dist_bomb},
};
constexpr int kPadRowCount = static_cast<int>(sizeof(kPadRows) / sizeof(kPadRows[0]));
constexpr Rect kPadPanel{420, 430, 770, 430 + 30 + 20 * kPadRowCount};
int PadRowY(int i) { return kPadPanel.top + 10 + 20 * i; }

int& PadBinding(Game& g, const PadRow& r) { return g.keys.pads[static_cast<size_t>(r.player - 1)].*r.field; }

int& Binding(Game& g, const KeyRow& k) {
  // Through a named reference: GCC loses the lvalue of `(c ? a : b).*field`.
  PlayerKeys& keys = k.player2 ? g.keys.p2 : g.keys.p1;
  return keys.*k.field;
}

const KeyRow* KeyRowAt(int row) {
  for (const KeyRow& k : kKeyRows)
    if (k.row == row) return &k;
  return nullptr;
}

Point Mouse(const Game& g) { return {g.state.mouse_x, g.state.mouse_y}; }

void SaveBindings(Game& g) {
  if (!WriteKeyBindings(g.Path(kKeyBindingsPath), g.keys))
    ConsoleError(g, std::string("Could not write ") + kKeyBindingsPath);
}

// Back into the paused game: the menu reopens on "Options".
void ReturnToGame(Game& g) {
  OptionsScreenState& o = g.options;
  o.from_pause_menu = false;
  RefreshPlayerKeys(g);  // the players keep their own copies of the bindings
  g.esc_menu.open = true;
  g.esc_menu.selected = 2;
  g.esc_menu.pointer = {g.state.mouse_x, g.state.mouse_y};  // where Back was clicked selects nothing
  g.state.screen = o.return_screen;
  // The click that left must not reach the menu as a held button (it would reopen Options at once).
  ClearMouseButtons(g);
}

// The track is 200 pixels long whatever the setting's range.
constexpr int kTrack = 200;
const SettingRow& RowOf(const TBar& bar) { return *FindSettingRow(bar.setting); }
int BarPosition(const TBar& bar, int value) {
  const SettingRow& row = RowOf(bar);
  return (value - row.min) * kTrack / (row.max - row.min);
}
int BarSetting(const TBar& bar) {
  const SettingRow& row = RowOf(bar);
  return row.min + bar.value * (row.max - row.min) / kTrack;
}

void SetUpBars(Game& g) {
  OptionsScreenState& o = g.options;
  ReadDisplayLook(g);
  ReadVolumes(g);
  WriteVolumes(g);
  for (TBar* b : {&o.sound, &o.music, &o.brightness, &o.contrast}) {
    b->value = b->previous = std::clamp(BarPosition(*b, g.settings.*b->setting), 0, kTrack);
    b->dragging = false;
  }
}

// The lowest scan code that went down this tick; Backspace unbinds (0). -1 for none.
int PressedKey(const Game& g) {
  for (int sc = 1; sc < 256; ++sc)
    if (g.input.WasKeyPressed(sc)) return sc == scan::kBackspace ? 0 : sc;
  return -1;
}

}  // namespace

int OptionsHoveredRow(const Game& g) {
  const Point p = Mouse(g);
  int hovered = -1;
  for (int r = 1; r <= 14; ++r)
    if (PointInRect(p, {130, RowY(r), 380, RowY(r) + 21})) hovered = r;
  if (PointInRect(p, {80, RowY(kResetRow), 430, RowY(kResetRow) + 21})) hovered = kResetRow;
  return hovered;
}

bool BarStep(Game& g, TBar& bar) {
  const GameState& s = g.state;
  const Rect handle{bar.x + bar.value, bar.y + 15, bar.x + bar.value + 10, bar.y + 45};
  // The track's height is the handle's, so a click beside the handle grabs it there.
  const Rect track{bar.x - 5, bar.y + 15, bar.x + 215, bar.y + 45};
  const bool grab = PointInRect(Mouse(g), handle) || (s.left_clicked && PointInRect(Mouse(g), track));
  if (s.left_down && (grab || bar.dragging)) {
    bar.previous = bar.value;
    bar.value = s.mouse_x - bar.x - 5;
    bar.dragging = true;
  }
  const bool released = bar.dragging && !s.left_down;
  if (!s.left_down) bar.dragging = false;
  bar.value = std::clamp(bar.value, 0, 200);
  return released;
}

std::vector<std::string> ActionsOnKey(const KeyBindings& keys, int code) {
  std::vector<std::string> actions;
  if (code == 0) return actions;
  for (const KeyRow& k : kKeyRows)
    if ((k.player2 ? keys.p2 : keys.p1).*k.field == code)
      actions.push_back(std::string(k.player2 ? "P2 " : "P1 ") + k.label);
  if (keys.p1.inventory == code) actions.push_back("P1 Inventory");
  return actions;
}

void OptionsStep(Game& g) {
  OptionsScreenState& o = g.options;
  GameState& s = g.state;

  if (s.left_clicked && PointInRect(Mouse(g), kLookResetButton)) {
    for (TBar* b : {&o.brightness, &o.contrast}) {
      const SettingRow& row = RowOf(*b);
      SetSettingValue(g.settings, row, row.def);
      b->value = BarPosition(*b, row.def);
    }
    WriteDisplayLook(g);
  }
  if (!o.visited) {
    o.visited = true;
    SetUpBars(g);
  }

  const int pad_row = OptionsHoveredPadRow(g);
  // A pad's B backs out, unless the pointer waits on a pad row for a button.
  const bool escape = g.input.WasKeyPressed(scan::kEscape) || (pad_row < 0 && g.input.MenuPressed(MenuAction::Back));
  const bool back = o.from_pause_menu && s.left_clicked && PointInRect(Mouse(g), kBackButton);
  if (escape || back) {
    // Written on Back too: a restart of the paused game reads them from the file.
    SaveBindings(g);
    if (o.from_pause_menu) ReturnToGame(g);
    return;
  }

  const bool look_released = BarStep(g, o.brightness) | BarStep(g, o.contrast);
  const bool volume_released = BarStep(g, o.sound) | BarStep(g, o.music);
  for (const TBar* b : {&o.brightness, &o.contrast, &o.sound, &o.music})
    SetSettingValue(g.settings, RowOf(*b), BarSetting(*b));
  UpdateAmbientSounds(g);
  if (o.brightness.value != o.brightness.previous || o.contrast.value != o.contrast.previous) {
    ApplySetting(g, RowOf(o.brightness));
    o.brightness.previous = o.brightness.value;
    o.contrast.previous = o.contrast.value;
  }
  // Effects take their volume as they start; the music playing is set here.
  o.sound.previous = o.sound.value;
  if (o.music.value != o.music.previous) {
    ApplySetting(g, RowOf(o.music));
    o.music.previous = o.music.value;
  }
  // Written once when a drag ends, after the values are taken, so the file holds where it ended.
  if (look_released) WriteDisplayLook(g);
  if (volume_released) WriteVolumes(g);

  const int row = OptionsHoveredRow(g);
  if (row == kResetRow && s.left_clicked) {
    ResetKeyBindings(g.keys);
    SaveBindings(g);
  }
  const int key = PressedKey(g);
  if (key >= 0)
    if (const KeyRow* k = KeyRowAt(row)) Binding(g, *k) = key;
  if (pad_row >= 0) {
    const int button = g.input.AnyPadButtonPressed();
    if (button >= 0) PadBinding(g, kPadRows[pad_row]) = button;
    if (key == 0) PadBinding(g, kPadRows[pad_row]) = -1;  // Backspace unbinds here too
  }
}

int OptionsHoveredPadRow(const Game& g) {
  const Point p = Mouse(g);
  for (int i = 0; i < kPadRowCount; ++i)
    if (PointInRect(p, {kPadPanel.left + 5, PadRowY(i), kPadPanel.right - 5, PadRowY(i) + 21})) return i;
  return -1;
}

void BarDraw(Game& g, const TBar& bar) {
  EngineDevice& d = g.device;
  d.TextOut(kTextFont, bar.caption, static_cast<float>(bar.x), static_cast<float>(bar.y), bar.caption_colour, 0);
  const std::string shown = bar.centred ? (bar.value >= 100 ? "+" : "") + std::to_string(bar.value - 100)
                                        : std::to_string(bar.value / 2) + "%";
  const float right = static_cast<float>(bar.x + 210 - d.TextWidth(kTextFont, shown));
  d.TextOut(kTextFont, shown, right, static_cast<float>(bar.y), bar.caption_colour, 0);
  d.DrawBox({bar.x, bar.y + 25, bar.x + 210, bar.y + 35}, 0, kPanelBorder, 4);
  d.DrawBox({bar.x + bar.value, bar.y + 15, bar.x + bar.value + 10, bar.y + 45}, 0xff000030, kPanelBorder, 0);
}

void OptionsDraw(Game& g) {
  EngineDevice& d = g.device;
  const OptionsScreenState& o = g.options;
  constexpr Colour kWhite = 0xffffffff;
  constexpr Colour kWaiting = 0xff40e0ff;  // yellow
  constexpr Colour kClash = 0xff5050ff;    // red

  d.DrawBox({50, 70, 50 + 350, 70 + 400}, kPanelFill, kPanelBorder, 4);
  d.TextOutOutlined(kTitleFont, "#$FF999977Keyboard options:", 57, 45, kWhite, 0);
  const int row = OptionsHoveredRow(g);
  for (const TextRow& t : kHeaderRows)
    if (!(t.row == 17 && KeyRowAt(row) != nullptr))  // the row's own prompt stands there meanwhile
      d.TextOut(kTextFont, t.text, 80, static_cast<float>(RowY(t.row)), kWhite, 0);
  std::string clash;
  for (const KeyRow& k : kKeyRows) {
    const float y = static_cast<float>(RowY(k.row));
    const int code = (k.player2 ? g.keys.p2 : g.keys.p1).*k.field;
    const std::vector<std::string> on_key = ActionsOnKey(g.keys, code);
    if (on_key.size() > 1 && clash.empty()) {
      clash = KeyName(code) + " is on " + on_key[0];
      for (size_t i = 1; i < on_key.size(); ++i) clash += (i + 1 == on_key.size() ? " and " : ", ") + on_key[i];
    }
    const bool waiting = k.row == row;
    // The row waits for a key: lit, with the key it has now still in sight.
    if (waiting) d.FillRect({126, RowY(k.row) - 1, 396, RowY(k.row) + 19}, 0x40ffffff, 4);
    d.TextOut(kTextFont, k.label, 130, y, waiting ? kWaiting : kWhite, 0);
    d.TextOut(kTextFont, code == 0 ? std::string("-") : KeyName(code), 305, y,
              on_key.size() > 1 ? kClash : (waiting ? kWaiting : kWhite), 0);
  }
  if (const KeyRow* k = KeyRowAt(row)) {
    // The prompt takes the help line, so the row keeps both its action and its key.
    const std::string who = std::string(k->player2 ? "Player 2 " : "Player 1 ") + k->label;
    d.TextOut(kTextFont, "Press a key for " + who + ", Backspace clears", 80, static_cast<float>(RowY(17)), kWaiting,
              0);
  }
  if (!clash.empty()) d.TextOut(kTextFont, clash, 80, static_cast<float>(RowY(kClashRow)), kClash, 0);
  if (row == kResetRow) d.TextOut(kTextFont, "+", 80 - 15, static_cast<float>(RowY(row)), kWhite, 0);

  d.DrawBox({420, 70, 420 + 350, 70 + 150}, kPanelFill, kPanelBorder, 4);
  d.TextOutOutlined(kTitleFont, "#$FF999977Audio options:", 427, 45, kWhite, 0);
  BarDraw(g, o.sound);
  BarDraw(g, o.music);

  // Brightness and contrast live in the same model; players expect to see them.
  d.DrawBox({420, 270, 420 + 350, 270 + 125}, kPanelFill, kPanelBorder, 4);
  d.TextOutOutlined(kTitleFont, "#$FF999977Display options:", 427, 245, kWhite, 0);
  BarDraw(g, o.brightness);
  BarDraw(g, o.contrast);
  const bool over_reset = PointInRect(Mouse(g), kLookResetButton);
  d.DrawBox(kLookResetButton, over_reset ? 0xff304030 : 0xff000030, kPanelBorder, 4);
  d.TextOutAligned(kTextFont, "Default", kLookResetButton, 3, 3, over_reset ? 0xff7fff7f : kWhite, 0);

  const int pad_row = OptionsHoveredPadRow(g);
  // Under the panel, on the menu picture: with a dark rim.
  if (pad_row >= 0)
    d.TextOutOutlined(kTextFont, "Press a pad button, Backspace clears", 435, static_cast<float>(kPadPanel.bottom + 6),
                      kWaiting, 0);
  d.DrawBox(kPadPanel, kPanelFill, kPanelBorder, 4);
  d.TextOutOutlined(kTitleFont, "#$FF999977Gamepad options:", 427, static_cast<float>(kPadPanel.top - 25), kWhite, 0);
  for (int i = 0; i < kPadRowCount; ++i) {
    const PadRow& r = kPadRows[i];
    const float y = static_cast<float>(PadRowY(i));
    const bool connected = g.input.PadConnected(r.player);
    const bool waiting = i == pad_row;
    const Colour c = waiting ? kWaiting : (connected ? kWhite : 0xffa0a0a0);
    if (waiting) d.FillRect({kPadPanel.left + 5, PadRowY(i) - 1, kPadPanel.right - 5, PadRowY(i) + 19}, 0x40ffffff, 4);
    d.TextOut(kTextFont, r.label, 435, y, c, 0);
    d.TextOut(kTextFont, PadButtonLabel(g.keys.pads[static_cast<size_t>(r.player - 1)].*r.field), 655, y, c, 0);
  }
}
