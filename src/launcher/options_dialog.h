#pragma once
// The launcher's options dialog (TForm3): edits the selected profile's
// settings file, which the game reads at its next start. The FLTK window only
// mirrors these controls.
#include <functional>
#include <string>

#include "shell/paths.h"

inline constexpr const char* kFullScreenWarning =
    "Game may look blurry on wide monitors due to 2D technology restrictions!";
inline constexpr const char* kFullScreenWarningCaption = "Ferrodune";

// The dialog's controls, with their design values.
struct OptionsControls {
  int difficulty = 0;  // "Normal", "Hard", "Nightmare"
  bool blood = true;
  bool record_replays = false;  // each mission to a replay file in the user's folder
  bool fullscreen = false;
  bool exclusive = false;  // full screen switches the display's mode instead of covering the desktop
  bool sharp_scaling = false;
  bool vsync = false;
  bool minimal_effects = false;
  int depth_index = 1;  // "16 bit", "32 bit"
  bool enable_sound = true;
  bool enable_music = true;
};

class TForm3 {
 public:
  // `warn` shows the full-screen warning (caption, text).
  TForm3(PathRoots roots, std::string profile,
         std::function<void(const std::string& caption, const std::string& text)> warn);

  // Opening: the first page, and the controls from the settings file when it
  // exists (missing keys take the dialog's defaults).
  void FormShow();
  // The "Full screen" box changed. Ticking it by hand shows the warning;
  // filling the controls does not.
  void FullScreenClick(bool ticked);
  // "Ok": writes all the keys, keeping the file's other keys. False when the
  // file could not be written.
  bool OkClick();

  OptionsControls controls;
  int page = 0;  // "Game", "Video", "Sound"
  const std::string& settings_game_path() const { return settings_path_; }

 private:
  PathRoots roots_;
  std::string settings_path_;
  std::function<void(const std::string&, const std::string&)> warn_;
  bool filling_ = false;
};
