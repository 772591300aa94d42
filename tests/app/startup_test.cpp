#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "app/game_window.h"
#include "frontend/profile_look.h"
#include "resources/font_fixture.h"
#include "test_support.h"

TEST(StartUp, EmptyOrUnsafeProfileIsFatal) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"", "Could not start game with empty profile!"},
      {"../../etc/x", "Could not start game with this profile! A profile name may not contain \"..\"."},
      {"a/b",
       "Could not start game with this profile! A profile name may not contain any of / \\ : * ? \" < > | "
       "(it contains /)."},
  };
  for (const auto& [name, message] : cases) {
    TestGame t;
    t.dir.Write("data/current_profile", std::string("[player]\r\nname=") + name + "\r\n");
    EXPECT_FALSE(FormCreate(t.g)) << name;
    EXPECT_TRUE(t.g.terminate);
    ASSERT_EQ(t.platform.messages.size(), 1u);
    EXPECT_EQ(t.platform.messages[0], message);
    FormDestroy(t.g);
    EXPECT_FALSE(FileExists(t.g.Path("data\\configkey.ini")));  // nothing written for a refused start
  }
}

TEST(StartUp, MissingSettingsFileKeepsDefaultsAndWritesVolumes) {
  TestGame t;
  t.dir.Write("data/current_profile", "[player]\r\nname=\"Red Dust\"\r\n");
  const std::string stale = t.dir.Write("data/gamecfg.ini.Red Dust.tmp:999999999-0", "killed mid-write");
  WriteTestFonts(t.g);
  ASSERT_TRUE(FormCreate(t.g)) << (t.platform.messages.empty() ? "" : t.platform.messages[0]);
  EXPECT_EQ(t.g.state.profile_name, "Red Dust");
  EXPECT_TRUE(t.g.device.windowed);
  EXPECT_FALSE(t.g.device.vsync);
  EXPECT_EQ(t.g.state.screen, GameScreen::MainMenu);
  EXPECT_TRUE(t.g.ready);
  IniFile ini(t.g.Path("data\\gamecfg.ini.Red Dust"));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("sound", "sound_volume", -1), 85);
  EXPECT_EQ(ini.ReadInteger("music", "music_volume", -1), 60);
  EXPECT_FALSE(FileExists(stale));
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
  t.dir.Write("data/gamecfg.ini.ann",
              "[display]\r\nfullscreen=1\r\nvsync=0\r\ndepth=24\r\nbrightness=150\r\ncontrast=80\r\n"
              "[game]\r\ndiffictly=2\r\n[sound]\r\nsound_volume=40\r\n");
  ASSERT_TRUE(FormCreate(t.g));
  EXPECT_FALSE(t.g.device.windowed);
  EXPECT_EQ(t.g.device.depth, 16);  // anything but 32 is 16-bit
  EXPECT_EQ(t.g.state.chosen_difficulty, Difficulty::Nightmare);
  EXPECT_EQ(t.g.device.brightness(), 50);
  EXPECT_EQ(t.g.device.contrast(), -20);
  EXPECT_EQ(t.g.console.sound_volume, 80);   // kept as twice the percent
  EXPECT_EQ(t.g.console.gfx_fx_effects, 0);  // minimal effects default on at game start
  FormDestroy(t.g);
}

TEST(StartUp, SettingCommandsInAutoexecChangeMemoryOnly) {
  TestGame t;
  t.dir.Write("data/current_profile", "[player]\r\nname=ann\r\n");
  t.dir.Write("data/autoexec.cfg", "sound_volume 40\r\nmusic_volume 10\r\n");
  WriteTestFonts(t.g);
  ASSERT_TRUE(FormCreate(t.g));
  // The script ran before the profile was known: no settings file for an empty name.
  EXPECT_FALSE(std::filesystem::exists(t.dir.path() + "/data/gamecfg.ini."));
  // ann has no settings file, so the script's volumes stand and become hers.
  EXPECT_EQ(t.g.console.sound_volume, 80);
  IniFile ini(t.g.Path("data\\gamecfg.ini.ann"));
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadInteger("sound", "sound_volume", -1), 40);
  EXPECT_EQ(ini.ReadInteger("music", "music_volume", -1), 10);
  FormDestroy(t.g);
}

namespace {

// A machine whose services fail: the faults must not end the game.
class FailingPlatform : public NullPlatform {
 public:
  std::string SystemReport() override { throw std::runtime_error("no system facts"); }
  void RequestQuit() override { throw std::runtime_error("no way out"); }
  std::string GetClipboardText() override { throw std::runtime_error("no clipboard"); }
};

}  // namespace

TEST(WindowEvents, ExceptionsInHandlersBecomeConsoleErrorsAndTheMenu) {
  struct Case {
    const char* name;
    GameScreen screen;
    void (*deliver)(Game&);
    const char* message;
  } cases[] = {
      {"typed console line", GameScreen::Mission,
       [](Game& g) {
         g.console.open = true;
         for (const char c : std::string("system\r")) FormKeyPress(g, c);
       },
       "no system facts"},
      {"click on Quit", GameScreen::MainMenu,
       [](Game& g) {
         ComputeMenuButtons(g);
         FormMouseMove(g, g.main_menu.quit.left + 10, g.main_menu.quit.top + 10);
         FormMouseDown(g, 0);
       },
       "no way out"},
      {"paste into the console", GameScreen::Mission,
       [](Game& g) {
         g.console.open = true;
         FormKeyDown(g, 47, false, true);  // Ctrl+V
       },
       "no clipboard"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    EngineDevice device{MakeNullBackend()};
    FailingPlatform platform;
    Game g{device, platform};
    g.roots.program_dir = dir.path();
    g.roots.data_dir = dir.path() + "/data";
    g.state.screen = c.screen;
    EXPECT_NO_THROW(c.deliver(g)) << c.name;
    EXPECT_EQ(g.state.screen, GameScreen::MainMenu) << c.name;
    EXPECT_TRUE(g.console.open) << c.name;
    ASSERT_FALSE(g.console.output.empty()) << c.name;
    EXPECT_EQ(g.console.output.front(), std::string("#$A00000FFError: ") + c.message) << c.name;
  }
}

// Brightness and contrast are clamped where they are read: the device's offsets
// (value - 100) can then never overflow, whatever the file says.
TEST(StartUp, DisplayLookIsClampedAtInput) {
  struct Case {
    const char* text;
    int setting, offset;
  };
  for (const Case& c : {Case{"-2147483648", 0, -100}, Case{"2147483647", 200, 100}, Case{"-5", 0, -100},
                        Case{"250", 200, 100}, Case{"130", 130, 30}}) {
    TestGame t;
    t.g.state.profile_name = "ann";
    t.dir.Write("data/gamecfg.ini.ann",
                std::string("[display]\r\nbrightness=") + c.text + "\r\ncontrast=" + c.text + "\r\n");
    ReadDisplayLook(t.g);
    EXPECT_EQ(t.g.settings.brightness, c.setting) << c.text;
    EXPECT_EQ(t.g.settings.contrast, c.setting) << c.text;
    EXPECT_EQ(t.g.device.brightness(), c.offset) << c.text;
    EXPECT_EQ(t.g.device.contrast(), c.offset) << c.text;
    IniFile ini(t.g.Path("data\\gamecfg.ini.ann"));
    ASSERT_TRUE(ini.Load());
    const ProfileSettings s = ReadProfileSettings(ini, true);
    EXPECT_EQ(s.brightness, c.setting) << c.text;
    EXPECT_EQ(s.contrast, c.setting) << c.text;
  }
}
