/*
 * Checks the launcher from the outside: a test prepares profile files on disk, presses a button by
 * calling its click method, then compares the files, the selection and the recorded dialogs.
 * FormCreate comes first in most cases, as it loads the list and asks for a name when there is no
 * profile. The list, the current profile and the settings of each profile are separate files, and
 * the cases watch that they stay in step when profiles are created, started, edited or deleted.
 */
#include <gtest/gtest.h>

#include "launcher_fixture.h"
#include "progression/profile_files.h"
#include "shell/settings.h"

namespace {

// Compared as whole text, so the order of sections and keys and the CRLF line ends matter too. The
// key diffictly is spelt this way in the file, and a reader using another spelling would not find
// it.
constexpr const char* kFreshSettings =
    "[display]\r\nfullscreen=0\r\nvsync=0\r\ndepth=32\r\nminimal_effects=0\r\n"
    "[sound]\r\nenable_sound=1\r\nenable_music=1\r\n"
    "[game]\r\nenable_blood=1\r\ndiffictly=0\r\n";

}  // namespace

TEST(Launcher, FirstRunAsksForAProfileAndWritesItsFiles) {
  LauncherFixture f;
  // The outer spaces are part of the name: it must reach the list, the quoted entry and the end of
  // the settings file name untrimmed.
  f.dialogs.names = {" Jim Bob "};
  TForm2 launcher(f.roots, f.dialogs);
  launcher.FormCreate();
  EXPECT_EQ(f.dialogs.shown, 1);
  EXPECT_EQ(f.dialogs.asked, 1);
  EXPECT_EQ(launcher.SelectedName(), " Jim Bob ");
  EXPECT_EQ(f.Read("data/profiles.list"), " Jim Bob \r\n");
  EXPECT_EQ(f.Read("data/current_profile"), "[player]\r\nname=' Jim Bob '\r\n");
  EXPECT_EQ(f.Read("data/gamecfg.ini. Jim Bob "), kFreshSettings);

  // The next run finds it and asks nothing.
  ScriptedDialogs again;
  // A second launcher with its own dialogs on the same folder, so the name it selects can only
  // come from the files.
  TForm2 next(f.roots, again);
  next.FormCreate();
  EXPECT_EQ(again.asked, 0);
  EXPECT_EQ(next.SelectedName(), " Jim Bob ");
}

TEST(Launcher, CancelledOrRefusedNamesCreateNothing) {
  struct Case {
    std::string typed;
    std::string message;  // empty: cancelled, nothing said
  };
  // "../escape" breaks two rules, and the expected message shows that ".." is reported before the
  // slash. The last name has 129 bytes, one more than the limit of 128.
  const Case cases[] = {
      {"", ""},
      {"../escape", "A profile name may not contain \"..\"."},
      {"a/b", "A profile name may not contain any of / \\ : * ? \" < > | (it contains /)."},
      {"bob:1", "A profile name may not contain any of / \\ : * ? \" < > | (it contains :)."},
      {"bad\tname", "A profile name may not contain control characters (such as Tab)."},
      {std::string(129, 'n'), "A profile name may be at most 128 bytes long."},
  };
  for (const Case& c : cases) {
    LauncherFixture f;
    f.dialogs.names = {c.typed};
    TForm2 launcher(f.roots, f.dialogs);
    launcher.FormCreate();
    EXPECT_EQ(launcher.selected(), -1) << c.typed;
    EXPECT_TRUE(launcher.profiles().empty()) << c.typed;
    // A refused name must leave nothing on disk, not even an empty list.
    EXPECT_FALSE(f.Exists("data/profiles.list")) << c.typed;
    EXPECT_FALSE(f.Exists("data/current_profile")) << c.typed;
    if (c.message.empty()) {
      EXPECT_TRUE(f.dialogs.messages.empty()) << c.typed;
    } else {
      ASSERT_EQ(f.dialogs.messages.size(), 1u) << c.typed;
      EXPECT_EQ(f.dialogs.messages[0].first, "Profile manager");
      EXPECT_EQ(f.dialogs.messages[0].second, c.message);
    }
  }
}

TEST(Launcher, CreatingAnExistingNameSelectsItAndResetsItsSettings) {
  LauncherFixture f;
  f.dir.Write("data/profiles.list", "Pilot\r\nNavigator\r\n");
  f.dir.Write("data/current_profile", "[player]\r\nname='Navigator'\r\n");
  f.dir.Write("data/gamecfg.ini.Pilot", "[display]\r\nfullscreen=1\r\nbrightness=150\r\n[game]\r\ndiffictly=2\r\n");
  TForm2 launcher(f.roots, f.dialogs);
  launcher.FormCreate();
  ASSERT_EQ(launcher.SelectedName(), "Navigator");

  // Names are matched without regard to case and the spelling in the list wins, so the settings
  // reset below are those in gamecfg.ini.Pilot and no second entry appears.
  f.dialogs.names = {"PILOT"};  // the same profile in another case
  launcher.CreateProfileClick();
  EXPECT_EQ(launcher.profiles(), (std::vector<std::string>{"Pilot", "Navigator"}));
  EXPECT_EQ(launcher.SelectedName(), "Pilot");
  EXPECT_EQ(ReadCurrentProfile(f.roots), "Pilot");
  IniFile ini(f.dir.path() + "/data/gamecfg.ini.Pilot");
  ASSERT_TRUE(ini.Load());
  // The default of -1 makes a missing key fail the check, since the expected value is 0.
  EXPECT_EQ(ini.ReadInteger("display", "fullscreen", -1), 0);
  EXPECT_EQ(ini.ReadInteger("game", "diffictly", -1), 0);
  EXPECT_EQ(ini.ReadInteger("display", "brightness", -1), 150);  // keys the launcher does not own stay

  f.dialogs.names = {"Gunner"};
  launcher.CreateProfileClick();
  // A new name goes to the end of the list; the order of the others is kept.
  EXPECT_EQ(f.Read("data/profiles.list"), "Pilot\r\nNavigator\r\nGunner\r\n");
  EXPECT_EQ(launcher.SelectedName(), "Gunner");
}

TEST(Launcher, StartAndOptionsNeedAProfile) {
  LauncherFixture f;
  TForm2 launcher(f.roots, f.dialogs);
  launcher.FormCreate();  // cancelled: nothing selected
  // FormCreate has already asked once; from here the counter holds only what the buttons cause.
  f.dialogs.asked = 0;

  EXPECT_FALSE(launcher.StartClick());
  ASSERT_EQ(f.dialogs.messages.size(), 1u);
  EXPECT_EQ(f.dialogs.messages[0].first, "Profile manager");
  EXPECT_EQ(f.dialogs.messages[0].second, "Could not start game with empty profile!");
  // After the message, Start opens the new-name dialog itself; with no name scripted it counts as
  // cancelled.
  EXPECT_EQ(f.dialogs.asked, 1);

  // Even when the create dialog then makes one, the game does not start by itself.
  f.dialogs.names = {"Pilot"};
  // Shares the dialogs with the first launcher, so messages and questions add up: one from its own
  // Start, one from this Start and one from Options make three.
  TForm2 other(f.roots, f.dialogs);
  EXPECT_FALSE(other.StartClick());
  EXPECT_EQ(other.SelectedName(), "Pilot");

  // The first launcher still has nothing selected, although the other one has just created a
  // profile in the same folder.
  launcher.OptionsClick();
  ASSERT_EQ(f.dialogs.messages.size(), 3u);
  EXPECT_EQ(f.dialogs.messages[2].first, "Profile manager");
  EXPECT_EQ(f.dialogs.messages[2].second, "Please, create profile before change options!");
  EXPECT_EQ(f.dialogs.asked, 3);
}

TEST(Launcher, StartWritesTheListAndTheCurrentProfile) {
  LauncherFixture f;
  f.dir.Write("data/profiles.list", "Pilot\r\nNavigator\r\n");
  TForm2 launcher(f.roots, f.dialogs);
  launcher.FormCreate();
  f.dialogs.asked = 0;
  // The index counts from 0 in list order, so 1 is Navigator.
  launcher.Select(1);
  EXPECT_TRUE(launcher.StartClick());
  EXPECT_EQ(ReadCurrentProfile(f.roots), "Navigator");
  EXPECT_EQ(f.Read("data/profiles.list"), "Pilot\r\nNavigator\r\n");
  EXPECT_TRUE(f.dialogs.messages.empty());
}

TEST(Launcher, StartThatCannotWriteTheProfileSaysSoAndDoesNotStart) {
  LauncherFixture f;
  // The data root names a folder that does not exist, which makes each write fail.
  const PathRoots gone{f.dir.path(), f.dir.path() + "/no-such-folder"};
  TForm2 launcher(gone, f.dialogs);
  f.dialogs.names = {"Pilot"};
  // The name stays selected in memory despite the failed writes. Without a selection, Start would
  // stop at its empty-profile message and never try to write.
  launcher.CreateProfileClick();  // its files cannot be written either
  ASSERT_EQ(launcher.SelectedName(), "Pilot");
  // Drops what creating the profile reported, so that the first message below comes from Start.
  f.dialogs.messages.clear();
  EXPECT_FALSE(launcher.StartClick());
  ASSERT_FALSE(f.dialogs.messages.empty());
  EXPECT_EQ(f.dialogs.messages[0].second, "Could not write data\\profiles.list!");
}

TEST(Launcher, DeleteRemovesOnlyThatProfilesFiles) {
  // Pairs where one name ends with the other: neither delete may touch the other's files.
  const std::pair<std::string, std::string> pairs[] = {
      {"Bob", "x.map.Bob"}, {"x.map.Bob", "Bob"}, {"Bob", "map.Bob"}, {"map.Bob", "Bob"}, {"Bob", "Jim Bob"}};
  // Why such pairs: the file Map_001.map.x.map.Bob belongs to x.map.Bob but also ends in .map.Bob,
  // so a plain test of the ending would delete it along with Bob. With Jim Bob, a test for the
  // bare name without its dot would go wrong in the same way.
  for (const auto& [doomed, kept] : pairs) {
    SCOPED_TRACE(doomed + " beside " + kept);
    LauncherFixture f;
    f.dir.Write("data/profiles.list", doomed + "\r\n" + kept + "\r\n");
    f.dir.Write("data/current_profile", "[player]\r\nname='" + doomed + "'\r\n");
    for (const std::string& name : {doomed, kept}) {
      f.dir.Write("data/gamecfg.ini." + name, "[display]\r\n");
      f.dir.Write("data/gdata.bin." + name, std::string(1048, '\0'));
      f.dir.Write("data/maps/single/Map_001.map." + name, "scrambled");
      f.dir.Write("data/maps/single/Map_002.map." + name, "scrambled");
      f.dir.Write("data/maps/single/extra/Map_009.map." + name, "scrambled");
    }
    // Differs from the doomed profile's other files in the case of both the map name and the
    // profile name, and still has to go.
    f.dir.Write("data/maps/single/MAP_003.MAP." + LowerAscii(doomed), "other case");
    // These two files carry no profile name; they are shared by all profiles and must survive.
    f.dir.Write("data/maps/single/Map_001.map", "map");
    f.dir.Write("data/maps/single/Map_001.best.0", "shared");

    TForm2 launcher(f.roots, f.dialogs);
    launcher.FormCreate();
    // Delete acts on the selected profile, so the case only means something if the doomed one is
    // selected.
    ASSERT_EQ(launcher.SelectedName(), doomed);
    launcher.DeleteProfileClick();
    ASSERT_EQ(f.dialogs.questions.size(), 1u);
    EXPECT_EQ(f.dialogs.questions[0], "Are you sure? This action will delete all " + doomed + "'s progress!");
    EXPECT_TRUE(f.dialogs.messages.empty());

    for (const char* file : {"gamecfg.ini.", "gdata.bin.", "maps/single/Map_001.map.", "maps/single/Map_002.map.",
                             "maps/single/extra/Map_009.map."}) {
      EXPECT_FALSE(f.Exists("data/" + std::string(file) + doomed)) << file;
      EXPECT_TRUE(f.Exists("data/" + std::string(file) + kept)) << file;
    }
    EXPECT_FALSE(f.Exists("data/maps/single/MAP_003.MAP." + LowerAscii(doomed)));
    EXPECT_TRUE(f.Exists("data/maps/single/Map_001.map"));
    EXPECT_TRUE(f.Exists("data/maps/single/Map_001.best.0"));

    EXPECT_EQ(launcher.profiles(), (std::vector<std::string>{kept}));
    EXPECT_EQ(f.Read("data/profiles.list"), kept + "\r\n");
    EXPECT_EQ(ReadCurrentProfile(f.roots), kept);  // the last remaining entry
  }
}

TEST(Launcher, DeletingTheOnlyProfileLeavesNoCurrentProfile) {
  LauncherFixture f;
  f.dialogs.names = {"Pilot"};
  TForm2 launcher(f.roots, f.dialogs);
  launcher.FormCreate();
  ASSERT_TRUE(f.Exists("data/current_profile"));

  f.dialogs.confirm = false;  // "Cancel" keeps everything
  launcher.DeleteProfileClick();
  EXPECT_EQ(launcher.SelectedName(), "Pilot");
  EXPECT_TRUE(f.Exists("data/gamecfg.ini.Pilot"));

  f.dialogs.confirm = true;
  launcher.DeleteProfileClick();
  // An index of -1 means that no profile is selected.
  EXPECT_EQ(launcher.selected(), -1);
  EXPECT_EQ(f.Read("data/profiles.list"), "");
  EXPECT_FALSE(f.Exists("data/current_profile"));
  EXPECT_FALSE(f.Exists("data/gamecfg.ini.Pilot"));

  // With nothing selected there is nothing to ask about.
  launcher.DeleteProfileClick();
  // One question was cancelled and one confirmed; the third click added none.
  EXPECT_EQ(f.dialogs.questions.size(), 2u);
}

TEST(Launcher, OptionsEditTheSelectedProfileOnlyOnOk) {
  LauncherFixture f;
  f.dir.Write("data/profiles.list", "Pilot\r\n");
  f.dir.Write("data/current_profile", "[player]\r\nname='Pilot'\r\n");
  f.dir.Write("data/gamecfg.ini.Pilot", kFreshSettings);
  TForm2 launcher(f.roots, f.dialogs);
  launcher.FormCreate();

  // The dialog's controls are changed here before it is cancelled, so the unchanged file shows
  // that edits are written only after Ok.
  f.dialogs.options = [](TForm3& d) {
    d.controls.difficulty = 2;
    return false;  // "Cancel"
  };
  launcher.OptionsClick();
  EXPECT_EQ(f.Read("data/gamecfg.ini.Pilot"), kFreshSettings);

  f.dialogs.options = [](TForm3& d) {
    EXPECT_EQ(d.page, 0);
    d.controls.difficulty = 2;
    return true;  // "Ok"
  };
  launcher.OptionsClick();
  IniFile ini(f.dir.path() + "/data/gamecfg.ini.Pilot");
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("game", "diffictly", -1), 2);
}
