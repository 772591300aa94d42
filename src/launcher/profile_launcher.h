#pragma once
// The profile launcher (TForm2): choose, create or delete a profile, edit its
// options and start the game. Plain code over a few dialogs the window layer
// provides, so the tests drive every rule without a display.
#include <string>
#include <vector>

#include "launcher/options_dialog.h"
#include "shell/paths.h"

inline constexpr const char* kLauncherCaption = "Ferrodune";
inline constexpr const char* kProfileManagerCaption = "Profile manager";
inline constexpr const char* kEmptyProfileMessage = "Could not start game with empty profile!";
inline constexpr const char* kOptionsWithoutProfileMessage = "Please, create profile before change options!";
inline constexpr const char* kMakerWebSite = "https://ferrodune.example/";

// What the launcher needs from the window system.
class LauncherDialogs {
 public:
  virtual ~LauncherDialogs() = default;
  // Shows the launcher window (the end of its creation).
  virtual void ShowLauncher() = 0;
  virtual void Message(const std::string& caption, const std::string& text) = 0;
  virtual void Warning(const std::string& caption, const std::string& text) = 0;
  // TForm25, modal: the typed name; empty when cancelled.
  virtual std::string AskNewProfileName() = 0;
  // TForm26, modal: true when the user chose "Ok".
  virtual bool ConfirmDeletion(const std::string& question) = 0;
  // TForm3, modal, already filled: true when closed by "Ok" (its controls
  // then hold the user's choices).
  virtual bool ShowOptions(TForm3& dialog) = 0;
  virtual void OpenWebSite(const std::string& url) = 0;
};

class TForm2 {
 public:
  TForm2(PathRoots roots, LauncherDialogs& dialogs);

  // Loads the list, selects the current profile and shows the window; with
  // nothing selected it asks for a new profile at once.
  void FormCreate();
  // The start button. True when the profile is written and the game window
  // should be created now.
  bool StartClick();
  void CreateProfileClick();
  void DeleteProfileClick();
  void OptionsClick();
  void WebSiteClick();

  // The user picked an entry in the drop-down (-1: none).
  void Select(int index);
  const std::vector<std::string>& profiles() const { return profiles_; }
  int selected() const { return selected_; }
  std::string SelectedName() const;
  // "Are you sure? ..." for the selected profile.
  std::string DeleteQuestion() const;

 private:
  int IndexOf(const std::string& name) const;
  bool SaveList();
  bool SaveCurrent(const std::string& name);
  void ReportFailures(const std::vector<std::string>& failed, const char* verb);

  PathRoots roots_;
  LauncherDialogs& dialogs_;
  std::vector<std::string> profiles_;
  int selected_ = -1;
};
