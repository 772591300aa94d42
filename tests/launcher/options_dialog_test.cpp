/*
 * Checks how the options dialog turns a profile's settings file into controls and back. FormShow
 * fills the controls from the file, a test then edits them directly or through a click, and
 * OkClick writes them out. Starting values come from three places, which the cases keep apart: the
 * design values when there is no file, the dialog's defaults for keys a file lacks, and the file
 * itself.
 */
#include <gtest/gtest.h>

#include "launcher/options_dialog.h"
#include "launcher_fixture.h"
#include "shell/settings.h"

namespace {

// The dialog's callback keeps a pointer to this fixture and fills its warnings, so the fixture
// must stay where it was built. The list is declared before the dialog and therefore exists before
// the dialog can use it.
struct OptionsFixture : LauncherFixture {
  std::vector<std::pair<std::string, std::string>> warnings;
  TForm3 dialog{roots, "Pilot", [this](const std::string& c, const std::string& t) { warnings.emplace_back(c, t); }};
};

}  // namespace

TEST(OptionsDialog, WithoutAFileTheDesignValuesStay) {
  OptionsFixture f;
  f.dialog.FormShow();
  const OptionsControls& c = f.dialog.controls;
  EXPECT_EQ(c.difficulty, 0);
  EXPECT_TRUE(c.blood);
  EXPECT_FALSE(c.fullscreen);
  EXPECT_FALSE(c.vsync);  // unlike a file without the key
  EXPECT_FALSE(c.minimal_effects);
  EXPECT_EQ(c.depth_index, 1);
  EXPECT_TRUE(c.enable_sound);
  EXPECT_TRUE(c.enable_music);
}

TEST(OptionsDialog, MissingKeysTakeTheDialogDefaults) {
  OptionsFixture f;
  // The file exists but holds none of the keys checked below, so the defaults for missing keys
  // apply instead of the design values; vsync is where the two differ.
  f.dir.Write("data/gamecfg.ini.Pilot", "[display]\r\nbrightness=120\r\n");
  // Set to another page so that the return to page 0 in FormShow can be seen.
  f.dialog.page = 2;
  f.dialog.FormShow();
  const OptionsControls& c = f.dialog.controls;
  EXPECT_EQ(f.dialog.page, 0);
  EXPECT_FALSE(c.fullscreen);
  EXPECT_TRUE(c.vsync);
  EXPECT_FALSE(c.minimal_effects);  // the game itself starts with minimal effects on here
  EXPECT_EQ(c.depth_index, 1);
  EXPECT_TRUE(c.enable_sound);
  EXPECT_TRUE(c.enable_music);
  EXPECT_TRUE(c.blood);
  EXPECT_EQ(c.difficulty, 0);
}

TEST(OptionsDialog, ControlsFollowTheFile) {
  OptionsFixture f;
  // Each value is the opposite of the dialog's default, or differs from it, so a control that
  // ignored the file would fail.
  f.dir.Write("data/gamecfg.ini.Pilot",
              "[display]\r\nfullscreen=1\r\nvsync=0\r\nminimal_effects=1\r\ndepth=24\r\n"
              "[sound]\r\nenable_sound=0\r\nenable_music=0\r\n[game]\r\nenable_blood=0\r\ndiffictly=1\r\n");
  f.dialog.FormShow();
  const OptionsControls& c = f.dialog.controls;
  EXPECT_TRUE(c.fullscreen);
  EXPECT_FALSE(c.vsync);
  EXPECT_TRUE(c.minimal_effects);
  EXPECT_EQ(c.depth_index, 0);  // anything but 32 is "16 bit"
  EXPECT_FALSE(c.enable_sound);
  EXPECT_FALSE(c.enable_music);
  EXPECT_FALSE(c.blood);
  EXPECT_EQ(c.difficulty, 1);
  // Filling the ticked box is not the user ticking it.
  EXPECT_TRUE(f.warnings.empty());
}

TEST(OptionsDialog, TickingFullScreenByHandWarns) {
  OptionsFixture f;
  f.dialog.FormShow();
  // The handler takes the new state of the box. Only ticking warns; unticking just updates the
  // control.
  f.dialog.FullScreenClick(true);
  ASSERT_EQ(f.warnings.size(), 1u);
  EXPECT_EQ(f.warnings[0].first, "Ferrodune");
  EXPECT_EQ(f.warnings[0].second, "Game may look blurry on wide monitors due to 2D technology restrictions!");
  f.dialog.FullScreenClick(false);
  EXPECT_EQ(f.warnings.size(), 1u);
  EXPECT_FALSE(f.dialog.controls.fullscreen);
}

TEST(OptionsDialog, OkWritesAllEightKeysAndKeepsTheRest) {
  struct Case {
    int depth_index;
    int written_depth;
  };
  // The list index is not the stored number: index 0 is written as 16 and index 1 as 32.
  for (const Case c : {Case{0, 16}, Case{1, 32}}) {
    OptionsFixture f;
    f.dir.Write("data/gamecfg.ini.Pilot", "[display]\r\nbrightness=120\r\n[music]\r\nmusic_volume=40\r\n");
    f.dialog.FormShow();
    f.dialog.controls.depth_index = c.depth_index;
    f.dialog.controls.fullscreen = true;
    f.dialog.controls.blood = false;
    f.dialog.controls.difficulty = 2;
    ASSERT_TRUE(f.dialog.OkClick());
    IniFile ini(f.dir.path() + "/data/gamecfg.ini.Pilot");
    ASSERT_TRUE(ini.Load());
    EXPECT_EQ(ini.ReadInteger("display", "depth", -1), c.written_depth);
    EXPECT_EQ(ini.Get("display", "fullscreen"), "1");
    // Nobody touched vsync. FormShow set it from the default for a missing key, and Ok then wrote
    // that value into the file.
    EXPECT_EQ(ini.Get("display", "vsync"), "1");
    EXPECT_EQ(ini.Get("display", "minimal_effects"), "0");
    EXPECT_EQ(ini.Get("sound", "enable_sound"), "1");
    EXPECT_EQ(ini.Get("sound", "enable_music"), "1");
    EXPECT_EQ(ini.Get("game", "enable_blood"), "0");
    EXPECT_EQ(ini.Get("game", "diffictly"), "2");
    // Keys the dialog does not show, even in a section of their own, come through the rewrite
    // unchanged.
    EXPECT_EQ(ini.Get("display", "brightness"), "120");
    EXPECT_EQ(ini.Get("music", "music_volume"), "40");
  }
}

TEST(OptionsDialog, ExclusiveFullScreenAndSharpScalingRoundTrip) {
  OptionsFixture f;
  f.dialog.FormShow();
  f.dialog.controls.fullscreen = true;
  f.dialog.controls.exclusive = true;
  f.dialog.controls.sharp_scaling = true;
  ASSERT_TRUE(f.dialog.OkClick());
  IniFile ini(f.dir.path() + "/data/gamecfg.ini.Pilot");
  ASSERT_TRUE(ini.Load());
  // Full screen and exclusive together are stored as one value, window_mode 2.
  EXPECT_EQ(ini.Get("display", "window_mode"), "2");
  EXPECT_EQ(ini.Get("display", "sharp_scaling"), "1");
  // A second dialog on its own folder gets only the saved text, so its controls cannot be left
  // over from the first one.
  OptionsFixture again;
  again.dir.Write("data/gamecfg.ini.Pilot", ini.Text());
  again.dialog.FormShow();
  EXPECT_TRUE(again.dialog.controls.fullscreen);
  EXPECT_TRUE(again.dialog.controls.exclusive);
  EXPECT_TRUE(again.dialog.controls.sharp_scaling);
}

// Switched on, then off again: the key stays and says 0, so the game stops recording.
TEST(OptionsDialog, RecordReplaysRoundTripsAndSwitchesOff) {
  OptionsFixture f;
  f.dialog.FormShow();
  EXPECT_FALSE(f.dialog.controls.record_replays);
  f.dialog.controls.record_replays = true;
  ASSERT_TRUE(f.dialog.OkClick());
  // Showing the dialog again reloads the controls from the file just written.
  f.dialog.FormShow();
  EXPECT_TRUE(f.dialog.controls.record_replays);
  f.dialog.controls.record_replays = false;
  ASSERT_TRUE(f.dialog.OkClick());
  IniFile ini(f.dir.path() + "/data/gamecfg.ini.Pilot");
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.Get("game", "record_replays"), "0");
  // Reads the file through the settings reader as well, since the dialog agreeing with itself
  // would not prove that others understand the key.
  Settings s;
  ReadProfileSettings(ini, s);
  EXPECT_FALSE(s.record_replays);
}
