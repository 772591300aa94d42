/*
 * Starts and shuts down the game in a temporary folder and checks what it reads, applies and
 * writes. The profile named in data/current_profile picks the settings file, gamecfg.ini plus that
 * name, so it has to be written before FormCreate. FormDestroy follows a refused start as well as
 * a good one.
 */
#include <gtest/gtest.h>

#include "game/game_window.h"
#include "resources/font_fixture.h"
#include "test_support.h"

// The name becomes part of a file name, so names with slashes are refused with the same message as
// an empty one.
TEST(StartUp, EmptyOrUnsafeProfileIsFatal) {
  for (const char* name : {"", "../../etc/x", "a/b"}) {
    TestGame t;
    t.dir.Write("data/current_profile", std::string("[player]\r\nname=") + name + "\r\n");
    EXPECT_FALSE(FormCreate(t.g)) << name;
    EXPECT_TRUE(t.g.terminate);
    ASSERT_EQ(t.platform.messages.size(), 1u);
    EXPECT_EQ(t.platform.messages[0], "Could not start game with empty profile!");
    // Shut-down is what normally writes the key bindings, so their absence is checked after it.
    FormDestroy(t.g);
    EXPECT_FALSE(FileExists(t.g.Path("data\\configkey.ini")));  // nothing written for a refused start
  }
}

TEST(StartUp, MissingSettingsFileKeepsDefaultsAndWritesVolumes) {
  TestGame t;
  t.dir.Write("data/current_profile", "[player]\r\nname=\"Red Dust\"\r\n");
  WriteTestFonts(t.g);
  ASSERT_TRUE(FormCreate(t.g)) << (t.platform.messages.empty() ? "" : t.platform.messages[0]);
  EXPECT_EQ(t.g.state.profile_name, "Red Dust");
  EXPECT_TRUE(t.g.device.windowed);
  EXPECT_FALSE(t.g.device.vsync);
  EXPECT_EQ(t.g.state.screen, GameScreen::MainMenu);
  EXPECT_TRUE(t.g.ready);
  IniFile ini(t.g.Path("data\\gamecfg.ini.Red Dust"));
  ASSERT_TRUE(ini.Load());
  // The fallback of -1 keeps a missing key from passing as a written volume.
  EXPECT_EQ(ini.ReadInteger("sound", "sound_volume", -1), 85);
  EXPECT_EQ(ini.ReadInteger("music", "music_volume", -1), 60);
  FormDestroy(t.g);
  // Shut-down writes the key bindings and closes the log.
  EXPECT_TRUE(FileExists(t.g.Path("data\\configkey.ini")));
  std::string log;
  ASSERT_TRUE(ReadWholeFile(t.dir.path() + "/log.txt", log));
  EXPECT_NE(log.find("Log ended: "), std::string::npos);
}

TEST(StartUp, ProfileSettingsApplyToDeviceAndDifficulty) {
  TestGame t;
  t.dir.Write("data/current_profile", "[player]\r\nname=ann\r\n");
  WriteTestFonts(t.g);
  // Brightness and contrast are stored around a neutral 100 and reach the device as the
  // difference: 150 gives 50, 80 gives -20. The difficulty key must be spelled "diffictly" to be
  // found.
  t.dir.Write("data/gamecfg.ini.ann",
              "[display]\r\nfullscreen=1\r\nvsync=0\r\ndepth=24\r\nbrightness=150\r\ncontrast=80\r\n"
              "[game]\r\ndiffictly=2\r\n[sound]\r\nsound_volume=40\r\n");
  ASSERT_TRUE(FormCreate(t.g));
  EXPECT_FALSE(t.g.device.windowed);
  EXPECT_EQ(t.g.device.depth, 16);  // anything but 32 is 16-bit
  EXPECT_EQ(t.g.state.chosen_difficulty, Difficulty::Nightmare);
  EXPECT_EQ(t.g.device.brightness(), 50);
  EXPECT_EQ(t.g.device.contrast(), -20);
  EXPECT_EQ(t.g.console.sound_volume, 80);  // kept as twice the percent
  EXPECT_EQ(t.g.console.gfx_fx_effects, 0);  // minimal effects default on at game start
  FormDestroy(t.g);
}
