/*
 * Drives a launcher without a user: its dialogs are answered from fields a test sets beforehand,
 * and what it says or asks is kept in counters and lists to check afterwards. The fixture gives
 * each test its own folder, with the data root inside it, so profile files never mix between
 * tests.
 */
#pragma once
// A launcher on a temporary program folder, with scripted answers for its dialogs.
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/profile_launcher.h"
#include "shell/paths.h"
#include "test_support.h"

struct ScriptedDialogs : LauncherDialogs {
  std::deque<std::string> names;  // answers of the new-name dialog, in order
  bool confirm = true;
  std::function<bool(TForm3&)> options = [](TForm3&) { return false; };
  int shown = 0;
  int asked = 0;
  std::vector<std::string> questions;
  std::vector<std::pair<std::string, std::string>> messages;  // caption, text
  std::vector<std::pair<std::string, std::string>> warnings;
  std::vector<std::string> urls;

  void ShowLauncher() override { ++shown; }
  void Message(const std::string& caption, const std::string& text) override { messages.emplace_back(caption, text); }
  void Warning(const std::string& caption, const std::string& text) override { warnings.emplace_back(caption, text); }
  std::string AskNewProfileName() override {
    ++asked;
    // An empty answer counts as cancelling, so a test that scripts too few names sees a cancelled
    // dialog.
    if (names.empty()) return "";
    std::string n = names.front();
    names.pop_front();
    return n;
  }
  bool ConfirmDeletion(const std::string& question) override {
    questions.push_back(question);
    return confirm;
  }
  bool ShowOptions(TForm3& dialog) override { return options(dialog); }
  void OpenWebSite(const std::string& url) override { urls.push_back(url); }
};

struct LauncherFixture {
  TempDir dir;
  PathRoots roots{dir.path(), dir.path() + "/data"};
  ScriptedDialogs dialogs;

  // The data folder has to exist before a launcher can write its profile files there.
  LauncherFixture() { dir.Write("data/.keep", ""); }

  // A failed read is not reported; use Exists to tell a missing file from an empty one.
  std::string Read(const std::string& relative) const {
    std::string text;
    ReadWholeFile(dir.path() + "/" + relative, text);
    return text;
  }
  bool Exists(const std::string& relative) const { return FileExists(dir.path() + "/" + relative); }
};
