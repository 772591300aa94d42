/*
 * Keeps the profile list and the selection in step with the files on disk, and reaches the user
 * only through LauncherDialogs. Each action works on profiles_ and selected_, where -1 means no
 * selection, then saves the list and the current profile's name separately. FormCreate must run
 * first, as it loads both. Actions that need a profile send the user to create one, and failed
 * writes or deletions end in one message from ReportFailures.
 */
#include "launcher/profile_launcher.h"

#include <utility>

#include "progression/profile_files.h"
#include "shell/settings.h"

TForm2::TForm2(PathRoots roots, LauncherDialogs& dialogs) : roots_(std::move(roots)), dialogs_(dialogs) {}

void TForm2::FormCreate() {
  profiles_ = LoadProfileList(roots_);
  const std::string current = ReadCurrentProfile(roots_);
  // A current profile that is missing from the list also gives -1, and so leads to the name dialog
  // below.
  selected_ = current.empty() ? -1 : IndexOf(current);
  dialogs_.ShowLauncher();
  if (selected_ < 0) CreateProfileClick();
}

bool TForm2::StartClick() {
  if (selected_ < 0) {
    dialogs_.Message(kProfileManagerCaption, kEmptyProfileMessage);
    // Creating a profile does not start the game: the user presses the button again.
    CreateProfileClick();
    return false;
  }
  // The game reads the profile from this file; starting without it written
  // would start someone else's game.
  return SaveList() && SaveCurrent(SelectedName());
}

void TForm2::CreateProfileClick() {
  const std::string name = dialogs_.AskNewProfileName();
  if (name.empty()) return;  // cancelled
  if (const std::string problem = ProfileNameProblem(name); !problem.empty()) {
    dialogs_.Message(kProfileManagerCaption, problem);
    return;
  }
  // A name that matches under SameProfileName selects the existing entry instead of adding a
  // duplicate. From here on the list's spelling counts, not the typed one.
  const int existing = IndexOf(name);
  if (existing >= 0) {
    selected_ = existing;
  } else {
    profiles_.push_back(name);
    selected_ = static_cast<int>(profiles_.size()) - 1;
  }
  const std::string chosen = SelectedName();
  if (!SaveCurrent(chosen) || !SaveList()) return;

  const std::string settings_path = ProfileSettingsPath(chosen);
  IniFile ini(ResolvePath(roots_, settings_path));
  ini.Load();
  // A new profile's file says what the launcher's pages show, not what the game assumes without it.
  Settings fresh;
  fresh.vsync = false;
  fresh.minimal_effects = false;
  WriteProfileSettings(ini, fresh, kSaveLauncher);
  if (!ini.Save()) ReportFailures({settings_path}, "write");
}

void TForm2::DeleteProfileClick() {
  if (selected_ < 0) return;
  if (!dialogs_.ConfirmDeletion(DeleteQuestion())) return;
  // Copied now, because the erase below changes what SelectedName returns while the later
  // deletions still need the old name.
  const std::string name = SelectedName();
  std::vector<std::string> failed;
  if (!DeleteCurrentProfile(roots_)) failed.push_back(kCurrentProfilePath);
  DeleteProfileSettings(roots_, name, failed);

  profiles_.erase(profiles_.begin() + selected_);
  // Selects the last remaining profile: with three left it is 2, with none left 0 - 1 = -1, which
  // is "none".
  selected_ = static_cast<int>(profiles_.size()) - 1;
  const bool list_saved = SaveList();

  DeleteCarryOverFiles(roots_, name, failed);
  DeleteProgressFile(roots_, name, failed);
  ReportFailures(failed, "delete");
  // The next profile becomes current only when the saved list agrees with it.
  if (list_saved && selected_ >= 0) SaveCurrent(SelectedName());
}

void TForm2::OptionsClick() {
  if (selected_ < 0) {
    dialogs_.Message(kProfileManagerCaption, kOptionsWithoutProfileMessage);
    CreateProfileClick();
    return;
  }
  TForm3 dialog(roots_, SelectedName(),
                [this](const std::string& caption, const std::string& text) { dialogs_.Warning(caption, text); });
  dialog.FormShow();
  // OkClick runs only after "Ok"; a cancelled dialog leaves the file as it was.
  if (dialogs_.ShowOptions(dialog) && !dialog.OkClick()) ReportFailures({dialog.settings_game_path()}, "write");
}

void TForm2::WebSiteClick() { dialogs_.OpenWebSite(kMakerWebSite); }

// An index outside the list becomes -1, so SelectedName can index profiles_ without a check of its
// own.
void TForm2::Select(int index) { selected_ = (index >= 0 && index < static_cast<int>(profiles_.size())) ? index : -1; }

std::string TForm2::SelectedName() const { return selected_ >= 0 ? profiles_[selected_] : std::string(); }

std::string TForm2::DeleteQuestion() const {
  return "Are you sure? This action will delete all " + SelectedName() + "'s progress!";
}

int TForm2::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < profiles_.size(); ++i)
    if (SameProfileName(profiles_[i], name)) return static_cast<int>(i);
  return -1;
}

bool TForm2::SaveList() {
  if (SaveProfileList(roots_, profiles_)) return true;
  ReportFailures({kProfilesListPath}, "write");
  return false;
}

bool TForm2::SaveCurrent(const std::string& name) {
  if (WriteCurrentProfile(roots_, name)) return true;
  ReportFailures({kCurrentProfilePath}, "write");
  return false;
}

// Failing to write or delete is said, never passed over: a profile that only
// looks deleted, or a game started with the wrong profile, would be worse.
void TForm2::ReportFailures(const std::vector<std::string>& failed, const char* verb) {
  if (failed.empty()) return;
  std::string text = std::string("Could not ") + verb + " ";
  // Two failed paths a and b with "delete" read "Could not delete a, b!".
  for (size_t i = 0; i < failed.size(); ++i) text += (i > 0 ? ", " : "") + failed[i];
  dialogs_.Message(kProfileManagerCaption, text + "!");
}
