/*
 * Runs whole starts and shut-downs of the game in a temporary folder and checks what they leave in
 * memory, on disk, in the console and in the log. A start test writes data/current_profile, whose
 * name picks the settings and progress files, adds fonts where the start should succeed, and calls
 * FormCreate. FormDestroy has to run before the log is searched, since it is what closes the log.
 * Clamping of the display look and exceptions in event handlers are tested without a start, on a
 * Game whose fields are set by hand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/game_window.h"
#include "frontend/profile_look.h"
#include "resources/font_fixture.h"
#include "test_support.h"

// A refused start has three signs that must agree: FormCreate returns false, terminate is set, and
// exactly one message names the reason. An empty name, a name with ".." and a name with a
// separator get different texts, because the name becomes part of file names.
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
    // Shut-down runs even after a refused start, so it has to tell this case from a normal exit,
    // which does write configkey.ini.
    FormDestroy(t.g);
    EXPECT_FALSE(FileExists(t.g.Path("data\\configkey.ini")));  // nothing written for a refused start
  }
}

TEST(StartUp, MissingSettingsFileKeepsDefaultsAndWritesVolumes) {
  TestGame t;
  t.dir.Write("data/current_profile", "[player]\r\nname=\"Red Dust\"\r\n");
  // A leftover temporary file carries the settings file's name plus ".tmp:" and a suffix. The
  // start has to delete it although the settings file itself does not exist.
  const std::string stale = t.dir.Write("data/gamecfg.ini.Red Dust.tmp:999999999-0", "killed mid-write");
  WriteTestFonts(t.g);
  ASSERT_TRUE(FormCreate(t.g)) << (t.platform.messages.empty() ? "" : t.platform.messages[0]);
  EXPECT_EQ(t.g.state.profile_name, "Red Dust");
  EXPECT_TRUE(t.g.device.windowed);
  EXPECT_FALSE(t.g.device.vsync);
  EXPECT_EQ(t.g.state.screen, GameScreen::MainMenu);
  EXPECT_TRUE(t.g.ready);
  // The file is read back from disk, not from memory. The fallback of -1 cannot be mistaken for a
  // volume, so a key that was never written fails the test.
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

// A FIFO or a huge file where the profile's settings or progress belong: the
// game starts without waiting on it, says so, keeps it aside and never writes
// over it.
TEST(StartUp, UnreadableSettingsOrProgressAreKeptAsideAndNamed) {
  struct Case {
    const char* file;  // under data/
    bool fifo;         // else a regular file over the settings' 1 MiB cap
    const char* line;
  } cases[] = {
      {"gamecfg.ini.Pilot", true,
       "The file data\\gamecfg.ini.Pilot cannot be read (not a regular file); it is kept as "
       "data\\gamecfg.ini.Pilot.unreadable:1; the defaults are used."},
      {"gamecfg.ini.Pilot", false,
       "The file data\\gamecfg.ini.Pilot cannot be read (file too large); it is kept as "
       "data\\gamecfg.ini.Pilot.unreadable:1; the defaults are used."},
      {"gdata.bin.Pilot", true,
       "The file data\\gdata.bin.Pilot cannot be read (not a regular file); it is kept as "
       "data\\gdata.bin.Pilot.unreadable:1; the progress starts from nothing."},
  };
  for (const Case& c : cases) {
    TestGame t;
    t.dir.Write("data/current_profile", "[player]\r\nname=Pilot\r\n");
    const std::string path = t.dir.path() + "/data/" + c.file;
    // One byte over the cap: 1048576 + 1. The settings line in front adds 20 more bytes, so the
    // file has 1048597. The valid vsync=1 comes first and the rest is one long comment, so a
    // reader that took only the beginning of the file would turn vsync on and be caught below.
    constexpr size_t kHuge = (size_t{1} << 20) + 1;
    if (c.fifo)
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    else
      t.dir.Write(std::string("data/") + c.file, "[display]\r\nvsync=1\r\n" + std::string(kHuge, ';'));
    WriteTestFonts(t.g);
    ASSERT_TRUE(FormCreate(t.g)) << c.file;
    const auto& out = t.g.console.output;
    EXPECT_TRUE(std::any_of(out.begin(), out.end(), [&](const std::string& l) { return l.find(c.line) != l.npos; }))
        << c.line;
    EXPECT_FALSE(t.g.device.vsync);  // the defaults, not the huge file's
    // The player's file is kept as it was, under the new name.
    struct stat st {};
    // stat looks at the file without opening it, so the check itself cannot block on a FIFO.
    ASSERT_EQ(stat((path + ".unreadable:1").c_str(), &st), 0) << c.file;
    EXPECT_EQ(S_ISFIFO(st.st_mode), c.fifo);
    if (!c.fifo) {
      EXPECT_GT(static_cast<size_t>(st.st_size), kHuge);
    }
    // Moving the bad file aside frees its name, so progress made in this session can still be
    // saved under the usual path.
    t.g.progress.set_rank_level(2);
    EXPECT_TRUE(SaveProgress(t.g));
    FormDestroy(t.g);
    std::string log;
    ASSERT_TRUE(ReadWholeFile(t.dir.path() + "/log.txt", log));
    EXPECT_NE(log.find(c.line), std::string::npos);
  }

  // Where the file cannot be moved, nothing writes over it either.
  TestGame t;
  const std::string fifo = t.dir.path() + "/data/gamecfg.ini.Stuck";
  // mkfifo does not create parent folders, and no earlier Write has made data/ in this game's
  // folder.
  std::filesystem::create_directories(t.dir.path() + "/data");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  IniFile ini(fifo);
  EXPECT_FALSE(ini.Load());
  // A changed value gives Save something to write. It must still refuse, because the path holds a
  // file that Load could not read.
  ini.WriteInteger("sound", "sound_volume", 50);
  EXPECT_FALSE(ini.Save());
  t.g.state.profile_name = "Stuck";
  // The same FIFO is renamed to the progress path, so SaveProgress now meets it without a start
  // having moved it aside.
  ASSERT_EQ(rename(fifo.c_str(), t.g.Path(ProgressFilePath("Stuck")).c_str()), 0);
  EXPECT_FALSE(SaveProgress(t.g));
  struct stat st {};
  ASSERT_EQ(stat(t.g.Path(ProgressFilePath("Stuck")).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(StartUp, ProfileSettingsApplyToDeviceAndDifficulty) {
  TestGame t;
  t.dir.Write("data/current_profile", "[player]\r\nname=ann\r\n");
  WriteTestFonts(t.g);
  // The file stores brightness and contrast around 100, while the device holds the offset from it:
  // 150 becomes 50 and 80 becomes -20.
  t.dir.Write("data/gamecfg.ini.ann",
              "[display]\r\nfullscreen=1\r\nvsync=0\r\ndepth=24\r\nbrightness=150\r\ncontrast=80\r\n"
              "[game]\r\ndiffictly=2\r\n[sound]\r\nsound_volume=40\r\n");
  ASSERT_TRUE(FormCreate(t.g));
  EXPECT_FALSE(t.g.device.windowed);
  EXPECT_EQ(t.g.device.depth, 16);  // anything but 32 is 16-bit
  EXPECT_EQ(t.g.state.chosen_difficulty, Difficulty::Nightmare);
  EXPECT_EQ(t.g.device.brightness(), 50);
  EXPECT_EQ(t.g.device.contrast(), -20);
  EXPECT_EQ(t.g.settings.sound_volume, 40);
  EXPECT_FALSE(t.g.settings.gfx_fx_effects);  // minimal effects default on at game start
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
  EXPECT_EQ(t.g.settings.sound_volume, 40);
  // With no settings file the start writes the volumes it has in memory, here 40 and 10 from the
  // script instead of the defaults 85 and 60.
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
  // Each service throws its own text, so the console line shows which call failed.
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
         // The button rectangles must be computed first, as the next line aims inside quit.
         ComputeMenuButtons(g);
         // FormMouseDown gets a button but no position, so the pointer has to be moved onto Quit
         // beforehand.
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
    // The handler must swallow the exception and also leave a usable state: a mission is left for
    // the main menu, and the console is open even after the click on Quit, which did not open it.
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
  // Settings are held to 0..200 and the offset follows from the clamped value: 250 becomes 200 and
  // gives 100, -5 becomes 0 and gives -100, while 130 is in range and gives 30.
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
    // ReadProfileSettings is a second way in for the same two keys, so it has to clamp them just
    // as ReadDisplayLook does.
    Settings s;
    ReadProfileSettings(ini, s);
    EXPECT_EQ(s.brightness, c.setting) << c.text;
    EXPECT_EQ(s.contrast, c.setting) << c.text;
  }
}

// A machine with no sound output: the game runs silent and says so once.
TEST(StartUp, NoAudioDeviceIsSaidOnce) {
  for (const bool device : {false, true}) {
    SCOPED_TRACE(device ? "with a device" : "without a device");
    TestGame t;
    t.dir.Write("data/current_profile", "[player]\r\nname=ann\r\n");
    WriteTestFonts(t.g);
    // Set before the start, so that whichever call first asks for an output gets this one. A null
    // pointer stands for a machine without a device.
    t.g.sound.open_output = device ? MakeNullAudioOutput : [] { return std::unique_ptr<AudioOutput>(); };
    ASSERT_TRUE(FormCreate(t.g));
    PlaySound(t.g, SoundId::Explosion);
    PlayMissionTheme(t.g);
    // The start, a sound effect and the music each have a chance to report the silence, yet the
    // count must stay at one.
    const auto said = std::count(t.g.console.output.begin(), t.g.console.output.end(), kNoAudioDeviceText);
    EXPECT_EQ(said, device ? 0 : 1);
    FormDestroy(t.g);
    std::string log;
    ASSERT_TRUE(ReadWholeFile(t.dir.path() + "/log.txt", log));
    EXPECT_EQ(log.find(kNoAudioDeviceText) != std::string::npos, !device);
  }
}
