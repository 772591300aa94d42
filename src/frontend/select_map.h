#pragma once
struct Game;

// The in-game map selection window of the main menu.
class TFormSelectMap {
 public:
  void Tick(Game& g);
  void Draw(Game& g);
  void RefreshLists(Game& g);
  bool map_selected() const { return map_selected_; }
  bool ShowScoreClick(Game& g);

 private:
  bool map_selected_ = false;
};
