// Files the game writes: whole or not at all, through temporaries that can
// never stand for another file of the game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "formats/file_io.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "test_support.h"

namespace {

std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_symlink() || !e.is_directory()) names.insert(e.path().lexically_relative(folder).generic_string());
  return names;
}

}  // namespace

TEST(FileWrites, SavingOneProfileLeavesTheProfileNamedLikeItsTemporary) {
  // "bob.tmp" is an accepted profile name: its settings file is bob's old temporary name.
  TempDir d;
  const std::string other = d.Write("data/gamecfg.ini.bob.tmp", "[sound]\r\nsound_volume=12\r\n");
  IniFile bob(d.path() + "/data/gamecfg.ini.bob");
  bob.WriteInteger("sound", "sound_volume", 90);
  ASSERT_TRUE(bob.Save());
  std::string text;
  ASSERT_TRUE(ReadWholeFile(other, text));
  EXPECT_EQ(text, "[sound]\r\nsound_volume=12\r\n");
  EXPECT_EQ(FilesIn(d.path()), (std::set<std::string>{"data/gamecfg.ini.bob", "data/gamecfg.ini.bob.tmp"}));
}

TEST(FileWrites, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  TempDir d;
  const std::string target = d.Write("keep.bin", "old");
  // A folder where the file should be: the rename fails after the temporary was written.
  std::filesystem::create_directories(d.path() + "/dir.bin/inside");
  EXPECT_FALSE(WriteWholeFile(d.path() + "/dir.bin", "new"));
  EXPECT_FALSE(WriteWholeFile(d.path() + "/missing-dir/f.bin", "x"));
  std::string error;
  const std::string bytes = "new";
  EXPECT_FALSE(ReplaceFileContents(d.path() + "/dir.bin", {reinterpret_cast<const uint8_t*>(bytes.data()), 3}, error));
  EXPECT_NE(error.find("dir.bin"), std::string::npos) << error;
  EXPECT_EQ(FilesIn(d.path()), (std::set<std::string>{"keep.bin"}));
  ASSERT_TRUE(WriteWholeFile(target, "new"));
  std::string text;
  ASSERT_TRUE(ReadWholeFile(target, text));
  EXPECT_EQ(text, "new");
}

TEST(FileWrites, TemporaryNames) {
  struct Case {
    const char* name;
    bool temporary;
  };
  const Case cases[] = {
      {"gamecfg.ini.bob.tmp:1234-0", true}, {"Map_001.map.Pilot.tmp:7-42", true},
      {"gamecfg.ini.bob.tmp", false},      // an old-style name is a profile's file
      {"gamecfg.ini.bob.tmp1234", false},  // likewise
      {"gamecfg.ini.bob.tmp:12x-1", false}, {"gamecfg.ini.bob.tmp:12-", false},
      {"gamecfg.ini.bob.tmp:-3", false},    {".tmp:1-1", false},
      {"x.tmp:12345678901-1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTemporaryFileName(c.name), c.temporary) << c.name;
}

TEST(FileWrites, StaleTemporariesOfDeadRunsAreRemovedAndNothingElse) {
  TempDir d;
  // No process can have a pid above the kernel's limit, so these runs are gone.
  const std::string dead = "999999999";
  const std::string self = std::to_string(::getpid());
  d.Write("data/gamecfg.ini.ann.tmp:" + dead + "-0", "stale");
  d.Write("data/maps/single/Map_002.map.ann.tmp:" + dead + "-7", "stale");
  d.Write("data/gamecfg.ini.ann.tmp:" + self + "-3", "being written by this run");
  d.Write("data/gamecfg.ini.bob.tmp", "a profile's settings");
  d.Write("data/gamecfg.ini.ann", "settings");
  d.Write("outside/victim.tmp:" + dead + "-1", "not ours to touch");
  std::filesystem::create_symlink(d.path() + "/outside/victim.tmp:" + dead + "-1",
                                  d.path() + "/data/link.tmp:" + dead + "-2");
  std::filesystem::create_directory_symlink(d.path() + "/outside", d.path() + "/data/outside-link");

  EXPECT_EQ(RemoveStaleTemporaries(d.path() + "/data"), 2);
  EXPECT_EQ(FilesIn(d.path() + "/data"),
            (std::set<std::string>{"gamecfg.ini.ann.tmp:" + self + "-3", "gamecfg.ini.bob.tmp", "gamecfg.ini.ann",
                                   "link.tmp:" + dead + "-2", "outside-link"}));
  EXPECT_TRUE(FileExists(d.path() + "/outside/victim.tmp:" + dead + "-1"));
  EXPECT_EQ(RemoveStaleTemporaries(d.path() + "/no-such-folder"), 0);
}
