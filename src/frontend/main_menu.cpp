/*
 * Draws the main menu and the credits screen and turns clicks and keys on them into screen
 * changes. The button rectangles, the focus and the keyboard choice live in `g.main_menu`, where
 * drawing, clicking and key handling all read them, so ComputeMenuButtons has to fill the
 * rectangles before the first of these runs. Mouse and keys meet in ActivateButton, which picks a
 * map where one is needed and requests the transition. The click handlers test only where the
 * pointer is, not whether a button went down, so they are to be called on a click alone. Credits
 * are laid out afresh for each draw and click.
 */
#include "frontend/main_menu.h"

#include <cstdio>
#include <vector>

#include "engine/scancodes.h"
#include "frontend/screen_requests.h"
#include "frontend/select_map.h"
#include "game/game.h"
#include "shell/palette.h"

namespace {

constexpr Colour kLabel = 0xff559977;
constexpr int kTextFont = 6;

// The credits, one row a line, in the order they read: who made what, then
// what the game is built with and under which licence. A row with an address
// is a credited contributor; its link is drawn on the line under it. `Column`
// goes on at the top of the right-hand column.
enum class CreditsStyle { Title, Role, Name, Gap, Column };
struct CreditsRow {
  CreditsStyle style;
  const char* text;
  const char* url;  // or nullptr
};
// Rows are placed strictly in this order, and nothing wraps or clips them. Names start at x 66 on
// the left and the right column starts at 420, so a left-hand name has about 354 pixels; a longer
// text has to be split by hand into two rows, as several are.
constexpr CreditsRow kCreditsRows[] = {
    {CreditsStyle::Title, "Credits", nullptr},
    {CreditsStyle::Role, "Design, programming and maps", nullptr},
    {CreditsStyle::Name, "The Ferrodune developers", nullptr},
    {CreditsStyle::Role, "Art", nullptr},
    {CreditsStyle::Name, "Drawn in code by our artgen tool with cairo", nullptr},
    {CreditsStyle::Role, "Music", nullptr},
    {CreditsStyle::Name, "Scores written in ABC notation, turned into", nullptr},
    {CreditsStyle::Name, "MIDI by abcmidi and played by FluidSynth", nullptr},
    {CreditsStyle::Name, "on the FluidR3 GM sound font (MIT)", nullptr},
    {CreditsStyle::Role, "Sound effects", nullptr},
    {CreditsStyle::Name, "Synthesized from recipes by our sfxgen tool", nullptr},
    {CreditsStyle::Role, "Fonts", nullptr},
    {CreditsStyle::Name, "DejaVu (Bitstream Vera licence), Liberation", nullptr},
    {CreditsStyle::Name, "(SIL OFL 1.1) or GNU FreeFont (GPL 3 with", nullptr},
    {CreditsStyle::Name, "font exception), rendered with FreeType", nullptr},
    {CreditsStyle::Role, "Special thanks", nullptr},
    {CreditsStyle::Name, "The SDL developers", "https://www.libsdl.org/"},
    {CreditsStyle::Name, "The OpenAL Soft developers", "https://openal-soft.org/"},
    {CreditsStyle::Name, "The FluidSynth developers", "https://www.fluidsynth.org/"},
    {CreditsStyle::Column, "", nullptr},
    {CreditsStyle::Role, "Built with", nullptr},
    {CreditsStyle::Name, "SDL2 - zlib licence", nullptr},
    {CreditsStyle::Name, "OpenAL Soft - LGPL 2 or later", nullptr},
    {CreditsStyle::Name, "libsndfile - LGPL 2.1 or later", nullptr},
    {CreditsStyle::Name, "FluidSynth - LGPL 2.1 or later", nullptr},
    {CreditsStyle::Name, "abcmidi - GPL 2 or later", nullptr},
    {CreditsStyle::Name, "FLTK - LGPL 2 with the FLTK exceptions", nullptr},
    {CreditsStyle::Name, "libcurl - curl licence", nullptr},
    {CreditsStyle::Name, "libjpeg-turbo - IJG and BSD 3-clause", nullptr},
    {CreditsStyle::Name, "libpng - libpng licence", nullptr},
    {CreditsStyle::Name, "zlib - zlib licence", nullptr},
    {CreditsStyle::Name, "FreeType - FreeType licence", nullptr},
    {CreditsStyle::Name, "cairo - LGPL 2.1 or MPL 1.1", nullptr},
    {CreditsStyle::Name, "toml++ - MIT", nullptr},
    {CreditsStyle::Name, "cpp-httplib - MIT", nullptr},
    {CreditsStyle::Name, "SQLite - public domain", nullptr},
    {CreditsStyle::Name, "libpq - PostgreSQL licence", nullptr},
    {CreditsStyle::Name, "GoogleTest - BSD 3-clause", nullptr},
    {CreditsStyle::Name, "Google Benchmark - Apache 2.0", nullptr},
    {CreditsStyle::Gap, "", nullptr},
    {CreditsStyle::Name, "Fonts DejaVu, Liberation and FreeFont", nullptr},
    {CreditsStyle::Name, "and the FluidR3 GM sound font are used", nullptr},
    {CreditsStyle::Name, "when the game is built: it ships the glyphs", nullptr},
    {CreditsStyle::Name, "and the music our tools make from them.", nullptr},
};

constexpr int kTitleFont = 4;  // display face
constexpr int kRoleFont = 3;
constexpr int kNameFont = kTextFont;
constexpr Colour kRoleColour = 0xffb0c890;  // light enough for the dark panel
constexpr Colour kNameColour = 0xff7fff7f;
// Colours are alpha, blue, green, red from the high byte down, so this is a light blue, not a red.
constexpr Colour kLinkHoverColour = 0xffff6060;
constexpr int kRoleGap = 10;  // above every role heading
constexpr int kNameIndent = 16;
constexpr int kLinkIndent = 32;

// Falls back to 15 pixels when the font is missing or reports no height, so rows still advance
// instead of piling up on one line.
int LineHeight(const EngineDevice& d, int font) {
  const Font* f = d.GetFont(font);
  return f != nullptr && f->present && f->metrics.line_height > 0 ? f->metrics.line_height : 15;
}

// Training goes away once a best-score file for its second map exists under any of the suffixes 0
// to 2. The answer latches in `training_hidden`, which saves further disk checks; until then each
// call may look for all three files. The layout is recomputed at that moment because Story,
// Survival and Versus move up.
bool TrainingHidden(Game& g) {
  if (g.main_menu.training_hidden) return true;
  for (int d = 0; d < 3; ++d) {
    if (FileExists(g.Path("data\\maps\\training\\training_lvl_02.best." + std::to_string(d)))) {
      g.main_menu.training_hidden = true;
      ComputeMenuButtons(g);
      return true;
    }
  }
  return false;
}

bool Hover(const Game& g, const Rect& r) { return PointInRect({g.state.mouse_x, g.state.mouse_y}, r); }

// Top to bottom, the order the arrow keys walk; the Editor, beside the column,
// comes round after Quit, so the walk still starts at Training.
constexpr MenuButton kButtonOrder[] = {MenuButton::Training, MenuButton::Story,   MenuButton::Survival,
                                       MenuButton::Versus,   MenuButton::Options, MenuButton::Credits,
                                       MenuButton::Quit,     MenuButton::Editor};

// Returns a reference into the state, so it follows a later recompute. A new button needs its own
// case here, else it silently gets Quit's rectangle.
const Rect& ButtonRect(const MainMenuState& m, MenuButton b) {
  switch (b) {
    case MenuButton::Training: return m.training;
    case MenuButton::Story: return m.story;
    case MenuButton::Survival: return m.survival;
    case MenuButton::Options: return m.options;
    case MenuButton::Credits: return m.credits;
    case MenuButton::Editor: return m.editor;
    case MenuButton::Versus: return m.versus;
    case MenuButton::Quit: break;
  }
  return m.quit;
}

// The order of the test matters: only Training reaches the file checks in TrainingHidden.
bool Shown(Game& g, MenuButton b) { return b != MenuButton::Training || !TrainingHidden(g); }

// The button the keys chose; while they have chosen none, or have gone to the
// map window, the one under the pointer.
bool Lit(Game& g, MenuButton b) {
  const MainMenuState& m = g.main_menu;
  return m.keyed && m.focus == MenuFocus::Buttons ? m.selected == b : Hover(g, ButtonRect(m, b));
}

// The sprite starts 8 pixels left of and 24 above the click rectangle, so moving a rectangle moves
// its picture along. Pattern 1 is the lit look, 0 the plain one.
void DrawButton(Game& g, MenuButton b) {
  const Rect& r = ButtonRect(g.main_menu, b);
  g.device.DrawSprite(g.images.menu_button, static_cast<float>(r.left - 8), static_cast<float>(r.top - 24),
                      Lit(g, b) ? 1 : 0, 4);
}

void ActivateButton(Game& g, MenuButton b) {
  GameState& s = g.state;
  switch (b) {
    case MenuButton::Story:
      // Counting down makes the first hit the furthest map this profile has a carry-over file for.
      // For n = 7 it looks for map_007.map and for the same name with a dot and the profile name
      // added; both must exist.
      for (int n = 40; n >= 0; --n) {
        char two[8];
        std::snprintf(two, sizeof two, "%02d", n);
        const std::string map = std::string("data\\maps\\single\\map_0") + two + ".map";
        // A carry-over file outlives a map that was removed: go on to one that exists.
        if (FileExists(g.Path(map + "." + s.profile_name)) && FileExists(g.Path(map))) {
          s.map_file = map;
          RequestTransition(g, TransitionTarget::ToMission);
          return;
        }
      }
      // A new story begins with the flight to Mars.
      RequestTransition(g, TransitionTarget::ToMinigame1);
      return;
    case MenuButton::Survival:
      s.map_file = "data\\maps\\survival\\survival_00" + std::to_string(1 + g.rng.random(4)) + ".map";
      RequestTransition(g, TransitionTarget::ToMission);
      return;
    case MenuButton::Training:
      // Both callers already skip hidden buttons; this keeps the rule for a direct call too.
      if (TrainingHidden(g)) return;
      s.map_file = "data\\maps\\training\\training_lvl_01.map";
      RequestTransition(g, TransitionTarget::ToMission);
      return;
    case MenuButton::Versus: RequestTransition(g, TransitionTarget::ToVersusSetup); return;
    case MenuButton::Options: RequestTransition(g, TransitionTarget::ToOptions); return;
    case MenuButton::Credits: RequestTransition(g, TransitionTarget::ToCredits); return;
    case MenuButton::Editor: RequestTransition(g, TransitionTarget::ToEditor); return;
    case MenuButton::Quit:
      g.platform.RequestQuit();
      // No screen transition follows a quit request, so the press is dropped here, or it could
      // still read as held on a later tick.
      ClearMouseButtons(g);
      return;
  }
}

// `offset` is set by hand for each word to centre it on the 180-pixel button, 42 for "Survival"
// but 70 for "Quit", so a changed caption needs a new offset.
void Label(Game& g, const Rect& r, int offset, const char* text) {
  g.device.TextOut(3, text, static_cast<float>(r.left + offset), static_cast<float>(r.top - 3), kLabel, 0);
}

}  // namespace

// Rows stand 47 pixels apart from 277 to 512. With Training hidden, Story and Survival move to 291
// and 338 while Options and those below stay put. Call it again whenever `training_hidden`
// changes.
void ComputeMenuButtons(Game& g) {
  MainMenuState& m = g.main_menu;
  auto button = [](int top) { return Rect{600, top, 600 + 180, top + 33}; };
  m.training = button(277);
  m.story = button(m.training_hidden ? 291 : 324);
  m.survival = button(m.training_hidden ? 338 : 371);
  // Taken from Survival's rectangle, so it must come after it: 404 to 584, as wide as a column
  // button with a 16-pixel gap.
  m.versus = {m.survival.left - 196, m.survival.top, m.survival.left - 16, m.survival.bottom};
  m.options = button(418);
  m.credits = button(465);
  m.quit = button(512);
  // Beside Options, as Versus sits beside Survival: above the column the map window would hide it.
  m.editor = {m.options.left - 196, m.options.top, m.options.left - 16, m.options.bottom};
}

void DrawCursor(Game& g) {
  g.device.DrawSprite(g.images.cursors, static_cast<float>(g.state.mouse_x), static_cast<float>(g.state.mouse_y), 0, 4);
}

void DrawMainMenu(Game& g) {
  EngineDevice& d = g.device;
  MainMenuState& m = g.main_menu;
  d.DrawSprite(g.images.menu_background, 0, 0, 0, 0);
  // Asked before any button is drawn, since the call can move the rectangles; later, part of the
  // column would be drawn at its old place.
  const bool training = !TrainingHidden(g);
  DrawButton(g, MenuButton::Story);
  DrawButton(g, MenuButton::Survival);
  DrawButton(g, MenuButton::Versus);
  if (training) DrawButton(g, MenuButton::Training);
  DrawButton(g, MenuButton::Options);
  DrawButton(g, MenuButton::Quit);
  DrawButton(g, MenuButton::Credits);
  DrawButton(g, MenuButton::Editor);
  // Drawn after the buttons, so the window covers those it overlaps; the captions, the panels and
  // the cursor follow on top of it.
  if (g.select_map) g.select_map->Draw(g);
  const bool selected = g.select_map && g.select_map->map_selected();
  // The same green at lower alpha: the caption looks dimmed until a map is selected.
  d.TextOutAligned(kTextFont, "Show score", kShowScoreButton, 3, 3, selected ? 0xff7fff7f : 0x707fff7f, 0);
  // On the sand, with a dark rim to read by.
  d.TextOutOutlined(kTextFont, "Welcome, " + g.state.profile_name + "! Glad to see you!", 13, 575, palette::kLabel, 0);
  Label(g, m.story, 58, "Story");
  Label(g, m.survival, 42, "Survival");
  Label(g, m.versus, 50, "Versus");
  if (training) Label(g, m.training, 42, "Training");
  Label(g, m.options, 48, "Options");
  Label(g, m.credits, 48, "Credits");
  Label(g, m.quit, 70, "Quit");
  Label(g, m.editor, 55, "Editor");
  d.TextOutOutlined(kTextFont, "Ferrodune #$FF6060FFv1.2.0", 676, 565, 0xff40d040, 0);
  DrawMedalPanel(g);
  DrawResultsPanel(g);
  DrawCursor(g);
  if (g.online.connecting) {
    d.DrawSprite(g.images.connect, 310, 165, 0, 0);
    d.TextOutOutlined(3, "Connecting...", 335, 160, 0xff20ff9f, 0);
  }
}

void DrawBackButton(Game& g) {
  // BackButtonClick and the options screen repeat these numbers; change them together, or the lit
  // area and the clickable one part.
  const Rect back{0, 540, 180, 570};
  const SpriteImage& b = g.images.menu_button;
  // Mirrored: the texture selection runs right to left.
  int sx = 0, sy = 0;
  // Without a pattern only the picture is left out; the caption is still drawn.
  if (b.PatternRect(Hover(g, back) ? 1 : 0, sx, sy)) {
    // The same 8 left and 24 up as in DrawButton, applied to a rectangle at 0, 540.
    const float x = -8, y = 516, w = static_cast<float>(b.pattern_width), h = static_cast<float>(b.pattern_height);
    const float xs[4] = {x, x + w, x + w, x};
    const float ys[4] = {y, y, y + h, y + h};
    // Corners run top left, top right, bottom right, bottom left. The left corners take the
    // pattern's right edge and the other way round; `vs` stays upright.
    const float us[4] = {static_cast<float>(sx + b.pattern_width), static_cast<float>(sx), static_cast<float>(sx),
                         static_cast<float>(sx + b.pattern_width)};
    const float vs[4] = {static_cast<float>(sy), static_cast<float>(sy), static_cast<float>(sy + b.pattern_height),
                         static_cast<float>(sy + b.pattern_height)};
    const Colour cs[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
    g.device.DrawTexturedQuad(b, xs, ys, us, vs, cs, 4);
  }
  g.device.TextOut(3, "Back", 75, 537, kLabel, 0);
}

// DrawCredits and CreditsLinkClick both use this result, so a link is clickable exactly where it
// is drawn.
std::vector<CreditsItem> LayOutCredits(const EngineDevice& d) {
  std::vector<CreditsItem> items;
  const int top = kCreditsPanel.top + 14;
  int y = top;
  int column_left = kCreditsPanel.left + 20;
  // Places one line at the current column and moves `y` down by its font's height. The rectangle
  // is as wide as the measured text, so the space beside a link does not react.
  auto add = [&](int font, const std::string& text, int indent, Colour colour, const char* url) {
    const int h = LineHeight(d, font);
    const int x = column_left + indent;
    items.push_back({font, text, {x, y, x + d.TextWidth(font, text), y + h}, colour, url ? url : ""});
    y += h;
  };
  for (const CreditsRow& row : kCreditsRows) {
    switch (row.style) {
      case CreditsStyle::Title: add(kTitleFont, row.text, 0, kNameColour, nullptr); break;
      case CreditsStyle::Role:
        // Only a role in the very first row goes without the gap. Below the title, and at the top
        // of the right column, `y` is already past `top`, so both first roles get it and stay
        // level.
        if (y != top) y += kRoleGap;
        add(kRoleFont, row.text, 0, kRoleColour, nullptr);
        break;
      case CreditsStyle::Name:
        add(kNameFont, row.text, kNameIndent, kNameColour, nullptr);
        // The address is the link, on a line of its own; the name above it carries no url.
        if (row.url != nullptr) add(kNameFont, row.url, kLinkIndent, kNameColour, row.url);
        break;
      case CreditsStyle::Gap: y += LineHeight(d, kNameFont) / 2; break;
      case CreditsStyle::Column:
        column_left = (kCreditsPanel.left + kCreditsPanel.right) / 2 + 20;
        y = top + LineHeight(d, kTitleFont);  // level with the first role on the left
        break;
    }
  }
  return items;
}

void DrawCredits(Game& g) {
  EngineDevice& d = g.device;
  // Comes before the panel, whose bottom edge at 532 overlaps the sprite's top at 516 and so lies
  // over it.
  DrawBackButton(g);
  d.DrawBox(kCreditsPanel, 0xf4000000, 0xff588890, 4);  // dark enough that the menu title stays behind
  for (const CreditsItem& item : LayOutCredits(d)) {
    const bool over = !item.url.empty() && Hover(g, item.rect);
    const Colour c = over ? kLinkHoverColour : item.colour;
    d.TextOut(item.font, item.text, static_cast<float>(item.rect.left), static_cast<float>(item.rect.top), c, 0);
    if (over) {
      const float under = static_cast<float>(item.rect.bottom - 1);
      d.DrawLine(static_cast<float>(item.rect.left), under, static_cast<float>(item.rect.right), under, c, c, 0);
    }
  }
  DrawCursor(g);
}

void MainMenuClick(Game& g) {
  MainMenuState& m = g.main_menu;
  // A click into a window hands it the keys as well.
  if (g.select_map && Hover(g, g.select_map->FrameRect())) m.focus = MenuFocus::MapWindow;
  // Shown has to be asked as well: a hidden Training keeps its rectangle at 277 to 310, which
  // overlaps Story's at 291 to 324 and would take clicks meant for Story.
  for (const MenuButton b : kButtonOrder)
    if (Shown(g, b) && Hover(g, ButtonRect(m, b))) {
      m.focus = MenuFocus::Buttons;
      ActivateButton(g, b);
      return;
    }
}

void MainMenuKeys(Game& g) {
  MainMenuState& m = g.main_menu;
  const GameState& s = g.state;
  // A moving pointer takes the lead back from the keys.
  if (s.mouse_x != m.pointer.x || s.mouse_y != m.pointer.y) m.keyed = false;
  // Stored ahead of the early returns, so pointer movement is tracked while the map window has the
  // keys too.
  m.pointer = {s.mouse_x, s.mouse_y};
  // Ends the tick, so one press never both switches windows and walks or presses a button. Without
  // a map window the focus stays.
  if (g.input.MenuPressed(MenuAction::Switch) && g.select_map) {
    m.focus = m.focus == MenuFocus::Buttons ? MenuFocus::MapWindow : MenuFocus::Buttons;
    m.keyed = false;
    return;
  }
  if (m.focus != MenuFocus::Buttons) return;
  const bool down = g.input.MenuPressed(MenuAction::Down), up = g.input.MenuPressed(MenuAction::Up);
  if (down || up) {
    // Collects only the visible buttons, so the walk never stops on a hidden Training.
    std::vector<MenuButton> shown;
    for (const MenuButton b : kButtonOrder)
      if (Shown(g, b)) shown.push_back(b);
    const int n = static_cast<int>(shown.size());
    // The keys start from the button the pointer lights, or from the top or bottom.
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (Lit(g, shown[static_cast<size_t>(i)])) at = i;
    // Adding n - 1 steps back without going negative. With all 8 shown, Down from Editor gives (7
    // + 1) % 8 = 0, Training, and Up from there gives (0 + 7) % 8 = 7, Editor again. If both are
    // pressed, Down wins.
    if (at < 0)
      at = down ? 0 : n - 1;
    else
      at = (at + (down ? 1 : n - 1)) % n;
    m.selected = shown[static_cast<size_t>(at)];
    m.keyed = true;
  }
  // Handled after the walk, so Down and Enter in one tick press the newly chosen button. With
  // nothing lit, Enter does nothing.
  if (!g.input.MenuPressed(MenuAction::Accept)) return;
  for (const MenuButton b : kButtonOrder)
    if (Shown(g, b) && Lit(g, b)) {
      ActivateButton(g, b);
      return;
    }
}

void BackButtonClick(Game& g) {
  if (!Hover(g, {0, 540, 180, 570})) return;
  // A transition to the main menu here would leave the paused game that OptionsStep returns to.
  if (g.state.screen == GameScreen::Options && g.options.from_pause_menu) return;  // the options screen handles it
  RequestTransition(g, TransitionTarget::ToMainMenu);
}

void CreditsLinkClick(Game& g) {
  for (const CreditsItem& item : LayOutCredits(g.device))
    if (!item.url.empty() && Hover(g, item.rect)) g.platform.OpenUrl(item.url);
}
