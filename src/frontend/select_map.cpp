/*
 * Runs a scrolling browser over the map folders on disk and starts the map picked in it.
 * RefreshLists reads one folder into folders_ and files_, which then act as a single list with the
 * folders first; top_ + selection_ - 1 is the index into it. Tick lets input push top_ and
 * selection_ out of range, StepThumb may set the row from a dragged thumb, and Normalise then
 * pulls both back. Open either changes folder and rereads the lists, or requests the switch to the
 * mission.
 */
#include "frontend/select_map.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/scancodes.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "shell/palette.h"

namespace {

constexpr const char* kStoryFolder = "data\\maps\\single\\";
constexpr int kRowHeight = 15;
constexpr int kInputCooldown = 8;
constexpr int kOpenCooldown = 16;
constexpr int kTitleFont = 3;  // the menu buttons' face
constexpr int kListFont = 6;
constexpr Colour kTitleColour = 0xfff0e8e0;
constexpr Colour kMainFolderColour = palette::kMapFolder;
constexpr Colour kEntryColour = palette::kMapEntry;
constexpr Colour kDamagedColour = palette::kMapDamaged;

bool LessNoCase(const std::string& a, const std::string& b) {
  const std::string la = LowerAscii(a), lb = LowerAscii(b);
  // Names that differ only in case fall back to an exact comparison, so their order does not
  // depend on how the directory lists them.
  return la != lb ? la < lb : a < b;
}

// Names the game can put into a game path as they are: nothing that would
// climb out of the maps folder or be read as a folder break.
bool PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == std::string::npos;
}

bool IsStoryFolder(const std::string& folder) { return LowerAscii(folder) == LowerAscii(kStoryFolder); }

}  // namespace

TFormSelectMap::TFormSelectMap() {
  left = 560;
  top = 50;
  width_tiles = 8;
  height_tiles = 6;
  title = "Select map";
  movable = true;
  back_colour = 0xbb000000;
  // Button positions are relative to the form; their images are set in RefreshLists, since no Game
  // is at hand here.
  scroll_up_.x = 185;
  scroll_up_.y = -17;
  scroll_down_.x = 185;
  scroll_down_.y = 136;
  thumb_.x = 185;
}

bool TFormSelectMap::AtRoot() const { return LowerAscii(current_) == LowerAscii(root_); }

void TFormSelectMap::RefreshLists(Game& g) {
  scroll_up_.image = &g.images.menu_scroll_up;
  scroll_down_.image = &g.images.menu_scroll_down;
  thumb_.image = &g.images.menu_scroll_center;
  // Paths are built by appending a name straight to current_, and Open strips exactly one
  // character before looking for the parent, so the closing backslash must be there.
  if (current_.empty() || current_.back() != '\\') current_ += '\\';
  folders_.clear();
  files_.clear();
  damaged_.clear();
  if (!AtRoot()) folders_.push_back("..");
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool story = IsStoryFolder(current_);
  // With the error code, a missing or unreadable folder ends the loop and leaves the lists short
  // instead of throwing.
  for (fs::directory_iterator it(g.Path(current_), fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    // Links could lead out of the data folder: only those into it, or from a
    // user's data folder to the shipped one (an installed game's), are listed.
    if (it->is_symlink(type_ec) && !InsideDataFolders(g.roots, it->path().string())) continue;
    const std::string name = it->path().filename().string();
    if (!PlainName(name)) continue;
    if (it->is_directory(type_ec)) {
      // Versus arenas are chosen on the versus setup screen, not played as missions;
      // "own_play" holds the editor's copy of the map it plays.
      if (!(AtRoot() && (name == "default" || name == "versus" || name == "own_play"))) folders_.push_back(name);
    } else if (it->is_regular_file(type_ec) && LowerAscii(it->path().extension().string()) == ".map") {
      if (story && !IsMissionUnlocked(g, current_ + name)) continue;
      files_.push_back(name);
    }
  }
  // Outside the root, index 0 holds ".." and is kept out of the sort; a folder called "!new" would
  // otherwise land above it.
  std::sort(folders_.begin() + (AtRoot() ? 0 : 1), folders_.end(), LessNoCase);
  std::sort(files_.begin(), files_.end(), LessNoCase);
  // Each map is checked once per refresh; Open and Draw only look the name up in damaged_.
  for (const std::string& f : files_)
    if (!MapFileIntact(g, current_ + f)) damaged_.push_back(f);
}

bool TFormSelectMap::IsDamaged(const std::string& file) const {
  return std::find(damaged_.begin(), damaged_.end(), file) != damaged_.end();
}

std::string TFormSelectMap::SelectedName() const {
  const int i = SelectedIndex();
  if (i < 0 || i >= Entries()) return {};
  const size_t nf = folders_.size();
  // With two folders, index 3 is files_[1].
  return static_cast<size_t>(i) < nf ? folders_[static_cast<size_t>(i)] : files_[static_cast<size_t>(i) - nf];
}

bool TFormSelectMap::map_selected() const {
  const int i = SelectedIndex();
  return i >= static_cast<int>(folders_.size()) && i < Entries();
}

void TFormSelectMap::Open(Game& g) {
  if (Entries() == 0) return;
  // Longer than the pause after a step, so an Enter still held does not at once open something in
  // the folder just entered. The mouse paths in Tick replace it with the shorter pause.
  cooldown_ = kOpenCooldown;
  const std::string name = SelectedName();
  if (name.empty()) return;
  if (map_selected()) {
    const std::string path = current_ + name;
    if (IsDamaged(name)) {
      ConsoleError(g, "Damaged map " + path + ": it cannot be played.", true);
      OpenConsole(g);
      return;
    }
    g.state.map_file = path;
    // RefreshLists already hides locked story maps, but the list may be older than the progress
    // record, so the lock is asked again.
    if (!IsStoryFolder(current_) || IsMissionUnlocked(g, path)) {
      RequestTransition(g, TransitionTarget::ToMission);
    } else {
      ConsoleError(g, "You cannot play this map because you have not completed previous one.", true);
      OpenConsole(g);
    }
    return;
  }
  std::string remembered;
  if (name == "..") {
    // Strip the last folder, and come back to it selected.
    const std::string trimmed = current_.substr(0, current_.size() - 1);
    // From "data\maps\single\" the cut falls at 9: "single" is remembered and current_ becomes
    // "data\maps\".
    const size_t cut = trimmed.find_last_of('\\');
    remembered = trimmed.substr(cut + 1);
    current_ = trimmed.substr(0, cut + 1);
  } else {
    current_ += name + "\\";
  }
  top_ = 0;
  selection_ = 1;
  RefreshLists(g);
  if (remembered.empty()) return;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i] == remembered) {
      const int index = static_cast<int>(i);
      // Puts the remembered folder in view: index 4 gives top_ 0 and row 5, index 12 gives top_ 3
      // and row 10, the last one shown.
      top_ = std::max(0, index - kRows);
      selection_ = index - top_ + 1;
    }
}

bool TFormSelectMap::Over(const Game& g, const TGUIButton& b) const {
  const int w = b.image ? b.image->pattern_width : 0, h = b.image ? b.image->pattern_height : 0;
  const Rect r{left + b.x, top + b.y, left + b.x + w, top + b.y + h};
  return PointInRectIncl({g.state.mouse_x, g.state.mouse_y}, r);
}

bool TFormSelectMap::RestoreView(Game& g, const std::string& folder, int top, int selection, int cooldown,
                                 int thumb_y) {
  // Everything is checked before the view is touched, so a refusal leaves the current one as it
  // was.
  if (LowerAscii(folder.substr(0, root_.size())) != LowerAscii(root_) || !IsSafeDataName(folder)) return false;
  if (top < 0 || selection < 1 || selection > kRows + 1 || cooldown < 0) return false;
  current_ = folder;
  RefreshLists(g);
  top_ = top;
  selection_ = selection;
  cooldown_ = cooldown;
  thumb_.y = thumb_y;
  return true;
}

// Brings top_ and selection_ back into the list after input. An empty list ends with selection_ 0,
// which SelectedName and map_selected take as no selection.
void TFormSelectMap::Normalise() {
  const int entries = Entries();
  if (entries < top_ + selection_ && selection_ == kRows + 1) selection_ = kRows;
  if (entries < selection_) selection_ = entries;
  // Stepping below the last row scrolls by one entry: row 11 at top_ 0 becomes row 10 at top_ 1. A
  // thumb dragged far ahead is therefore followed one entry per tick.
  if (selection_ > kRows + 1) {
    selection_ = kRows + 1;
    ++top_;
  }
  if (selection_ < 1) {
    selection_ = 1;
    --top_;
  }
  if (top_ < 0) top_ = 0;
  // Past the end, the last entry is placed on row 9: with 20 entries, top_ 12 and row 10 end as
  // top_ 11 and row 9.
  if (entries < top_ + selection_) {
    if (top_ != 0) top_ = entries - kRows;
    selection_ = entries;
    if (entries > kRows + 1) selection_ = kRows;
  }
}

void TFormSelectMap::StepThumb(Game& g) {
  const GameState& s = g.state;
  // Once grabbed, the thumb stays held until the button is released, even when the pointer slides
  // off it.
  thumb_.pressed = s.left_down && (thumb_.pressed || Over(g, thumb_));
  const int up_h = scroll_up_.image ? scroll_up_.image->pattern_height : 0;
  const int thumb_h = thumb_.image ? thumb_.image->pattern_height : 0;
  const int ymin = scroll_up_.y + up_h - 16;
  // std::clamp below requires ymin not to exceed ymax, whatever the image heights.
  const int ymax = std::max(ymin, scroll_down_.y + 17 - thumb_h);
  const int entries = Entries();
  // With fewer than two entries there is nothing to scroll: the thumb rests on top.
  const double p = entries > 1 ? static_cast<double>(SelectedIndex()) / (entries - 1) : 0.0;
  thumb_.y = RoundHalfEven(ymin + p * (ymax - ymin));
  if (thumb_.pressed && ymax > ymin) {
    thumb_.y = s.mouse_y - (top + 29);
    // The reverse of the formula for p, giving a 1-based entry number. Halfway along 21 entries it
    // gives 11; with top_ 4 that is row 7.
    const double at = 1 + static_cast<double>(s.mouse_y - top - 29 - ymin) / (ymax - ymin) * (entries - 1);
    selection_ = RoundHalfEven(at) - top_;
  }
  // The selection has not been normalised yet, so p may lie outside 0..1; this keeps the thumb on
  // its track.
  thumb_.y = std::clamp(thumb_.y, ymin, ymax);
}

void TFormSelectMap::Tick(Game& g, bool keys) {
  GameState& s = g.state;
  const InputReader& in = g.input;
  // Without the keys the window hears none of them: they belong to the menu's buttons then.
  auto held = [&](int scan) { return keys && in.IsKeyDown(scan); };
  auto pad = [&](PadButton b) { return keys && (in.PadDown(1, b) || in.PadDown(2, b)); };
  // The cooldown holds back keys, arrows, wheel and row clicks; the thumb and the double click
  // below work regardless.
  if (cooldown_ > 0) {
    --cooldown_;
  } else {
    scroll_up_.pressed = s.left_down && Over(g, scroll_up_);
    scroll_down_.pressed = s.left_down && Over(g, scroll_down_);
    auto step = [&](int by) {
      selection_ += by;
      // The next eight ticks only count down, so a held key steps on every ninth.
      cooldown_ = kInputCooldown;
    };
    if (held(scan::kEnter) || pad(PadButton::A)) Open(g);
    if (scroll_up_.pressed) step(-1);
    if (scroll_down_.pressed) step(1);
    // The wheel sets no cooldown; clearing its flag keeps one notch to one entry.
    if (s.wheel_down) {
      ++selection_;
      s.wheel_down = false;
    }
    if (s.wheel_up) {
      --selection_;
      s.wheel_up = false;
    }
    if (held(scan::kDown) || pad(PadButton::DpadDown)) step(1);
    if (held(scan::kUp) || pad(PadButton::DpadUp)) step(-1);
    if (held(scan::kHome)) {
      selection_ = 1;
      top_ = 0;
      cooldown_ = kInputCooldown;
    }
    if (held(scan::kEnd)) {
      selection_ = kRows;
      // May go negative in a short list: 5 entries give -4, which Normalise turns into top_ 0 and
      // row 5.
      top_ = Entries() - kRows;
      cooldown_ = kInputCooldown;
    }
    if (held(scan::kPageDown)) {
      // On the last row the view itself jumps; from any other the selection overshoots and
      // Normalise stops it on row 10. Page up mirrors this from row 1.
      if (selection_ == kRows + 1)
        top_ += kRows;
      else
        selection_ += kRows;
      cooldown_ = kInputCooldown;
    }
    if (held(scan::kPageUp)) {
      if (selection_ == 1)
        top_ -= kRows;
      else
        selection_ -= kRows;
      cooldown_ = kInputCooldown;
    }
    for (int r = 0; r <= kRows; ++r) {
      const Rect row{left + 3, top + kRowHeight * r, left + 3 + 174, top + kRowHeight * r + kRowHeight};
      if (!PointInRect({s.mouse_x, s.mouse_y}, row)) continue;
      if (s.right_down && !AtRoot()) {
        top_ = 0;
        selection_ = 1;  // ".." heads the list of any folder but the root
        Open(g);
        s.right_down = false;
        cooldown_ = kInputCooldown;
      } else if (s.left_down) {
        selection_ = r + 1;
        cooldown_ = kInputCooldown;
        // Uses up the press before StepThumb looks at left_down.
        s.left_down = false;
      } else if (s.double_click) {
        cooldown_ = kInputCooldown;
      }
    }
  }
  // The thumb comes first because a drag can set a row far outside the view, which Normalise must
  // then correct.
  StepThumb(g);
  Normalise();
  // Stands outside the cooldown because the first click of the pair has just started one, and
  // after Normalise so that Open gets a corrected selection.
  if (s.double_click && PointInRect({s.mouse_x, s.mouse_y}, {left + 3, top, left + 3 + 180, top + 160})) {
    Open(g);
    cooldown_ = kInputCooldown;
    s.double_click = false;
  }
}

Rect TFormSelectMap::FrameRect() const { return {left - 14, top - 51, left + 215, top + 203}; }

void TFormSelectMap::Draw(Game& g) {
  EngineDevice& d = g.device;
  const SpriteImage& frame = g.images.menu_main_part;
  const bool keys = g.main_menu.focus == MenuFocus::MapWindow;
  // Two faint dark copies, shifted right and down, form the shadow and must be drawn before the
  // frame.
  d.DrawSpriteColored(frame, static_cast<float>(left - 14), static_cast<float>(top - 51), 0, 0x20000000, 5);
  d.DrawSpriteColored(frame, static_cast<float>(left - 16), static_cast<float>(top - 53), 0, 0x20000000, 5);
  d.DrawSpriteColored(frame, static_cast<float>(left - 18), static_cast<float>(top - 55), 0, tint, 5);
  d.TextOutAligned(kTitleFont, title, {left - 8, top - 46, left + 180, top - 21}, 3, 3, kTitleColour, 5);
  const int entries = Entries();
  // The bar is bright while the window has the keys, so the player sees where they go.
  if (entries > 0)
    d.DrawBox({left + 4, top + kRowHeight * selection_ - 14, left + 4 + 176, top + kRowHeight * selection_ + 1},
              keys ? 0x40ffffff : 0x18ffffff, keys ? 0xb0ffffff : 0x18ffffff, 4);
  d.SetClipRect({left, top, left + 190, top + 150});
  const int nf = static_cast<int>(folders_.size());
  // Walks folders and files as one list; `i < entries` leaves the rows below a short list blank.
  for (int i = top_; i <= top_ + kRows && i < entries; ++i) {
    const float y = static_cast<float>(top + kRowHeight * (i - top_));
    const bool folder = i < nf;
    const std::string& name = folder ? folders_[static_cast<size_t>(i)] : files_[static_cast<size_t>(i - nf)];
    const bool main_folder = AtRoot() && (name == "training" || name == "single" || name == "survival");
    const Colour colour = main_folder ? kMainFolderColour : kEntryColour;
    if (folder) {
      d.DrawSpriteColored(g.images.gui_folder, static_cast<float>(left + 8), y + 3, 0, tint, 5);
      // The player's own maps, from the editor or imported packs.
      const bool own = AtRoot() && name == "own";
      d.TextOut(kListFont, own ? "My maps" : name, static_cast<float>(left + 24), y, own ? kMainFolderColour : colour,
                0);
    } else if (IsDamaged(name)) {
      d.TextOut(kListFont, name + " (damaged)", static_cast<float>(left + 8), y, kDamagedColour, 0);
    } else {
      d.TextOut(kListFont, name, static_cast<float>(left + 8), y, colour, 0);
    }
  }
  d.ResetClipRect();
  for (const TGUIButton* b : {&scroll_up_, &scroll_down_, &thumb_}) {
    if (!b->visible || b->image == nullptr) continue;
    // Follows the pointer, not the `pressed` flag: a thumb dragged with the pointer off it is
    // drawn unpressed.
    const int pattern = b->base_pattern + (Over(g, *b) && g.state.left_down ? 1 : 0);
    d.DrawSpriteColored(*b->image, static_cast<float>(left + b->x), static_cast<float>(top + b->y), pattern, tint, 5);
  }
}

bool TFormSelectMap::ShowScoreClick(Game& g) {
  if (g.results.open || !PointInRect({g.state.mouse_x, g.state.mouse_y}, kShowScoreButton)) return false;
  if (!map_selected()) return false;
  const std::string path = current_ + SelectedName();
  // The list is only as fresh as the last refresh, so the file may be gone by now.
  if (!FileExists(g.Path(path))) return false;
  if (!MapFileIntact(g, path)) {
    g.platform.ShowMessageBox("Ferrodune", "Invalid or damaged map", true);
    // Showing the message counts as acting on the click, hence true.
    return true;
  }
  ShowBestTable(g, path);
  return true;
}
