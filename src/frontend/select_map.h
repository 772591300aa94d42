#pragma once
// The main menu's "Select map" window: the folders and maps under data\maps\,
// browsed with the mouse, the wheel or the keys.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/colour.h"
#include "engine/rect.h"
#include "engine/sprite.h"

struct Game;

// A framed, titled window of our own GUI.
class TGUIForm {
 public:
  int left = 0, top = 0;
  int16_t width_tiles = 8, height_tiles = 6;
  bool visible = true;
  Colour tint = 0xffffffff;
  Colour back_colour = 0x150000a0;
  bool movable = false;
  std::string title = "Form1";
};

// An image button placed relative to its form.
struct TGUIButton {
  int x = 0, y = 0;
  bool visible = true;
  const SpriteImage* image = nullptr;
  int base_pattern = 0;
  bool pressed = false;  // the left button went down on it and is still held
};

// The main menu's "Show score" button, on its plate at the window's foot.
inline constexpr Rect kShowScoreButton{661, 226, 661 + 100, 226 + 20};

class TFormSelectMap : public TGUIForm {
 public:
  static constexpr int kRows = 9;  // the window shows kRows + 1 entries

  TFormSelectMap();
  // `keys`: the window has the keys (and the pads' d-pad and A); the pointer and the wheel reach it always.
  void Tick(Game& g, bool keys = true);
  void Draw(Game& g);
  // Rebuilds both lists from the current folder.
  void RefreshLists(Game& g);
  // Acts on the selected entry: starts a map, or enters or leaves a folder.
  void Open(Game& g);
  // True when the selection is a map file (not a folder).
  bool map_selected() const;
  // Where the window's frame lies on the screen: a click there gives it the keys.
  Rect FrameRect() const;
  // Back to a view shown earlier (a recorded replay's start). False for a
  // folder outside data\maps\ or a row the view cannot have.
  bool RestoreView(Game& g, const std::string& folder, int top, int selection, int cooldown, int thumb_y);
  // The main menu's "Show score": the best table of the selected map. True when it acted.
  bool ShowScoreClick(Game& g);

  const std::string& current_folder() const { return current_; }
  const std::vector<std::string>& folders() const { return folders_; }
  const std::vector<std::string>& files() const { return files_; }
  int top_index() const { return top_; }
  int selection() const { return selection_; }
  int cooldown() const { return cooldown_; }
  int thumb_y() const { return thumb_.y; }
  // The selected entry's name, empty without entries.
  std::string SelectedName() const;
  // A listed map that does not decode: shown as damaged, never started.
  bool IsDamaged(const std::string& file) const;

 private:
  int Entries() const { return static_cast<int>(folders_.size() + files_.size()); }
  int SelectedIndex() const { return top_ + selection_ - 1; }
  bool AtRoot() const;
  bool Over(const Game& g, const TGUIButton& b) const;
  void Normalise();
  void StepThumb(Game& g);

  std::string root_ = "data\\maps\\";
  std::string current_ = root_;
  std::vector<std::string> folders_, files_, damaged_;
  int top_ = 0;
  int selection_ = 1;  // 1-based row within the view
  int cooldown_ = 0;
  TGUIButton scroll_up_, scroll_down_, thumb_;
};
