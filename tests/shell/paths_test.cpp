#include <gtest/gtest.h>

#include <filesystem>

#include "shell/log.h"
#include "shell/paths.h"
#include "test_support.h"

TEST(Paths, ResolveIgnoresCaseAndKeepsNewNames) {
  TempDir d;
  d.Write("data/maps/single/Map_005.map", "x");
  const PathRoots roots{d.path(), d.path() + "/data"};
  EXPECT_EQ(ResolvePath(roots, "data\\maps\\single\\map_005.map"), d.path() + "/data/maps/single/Map_005.map");
  EXPECT_EQ(ResolvePath(roots, "DATA\\Maps\\SINGLE\\MAP_005.MAP"), d.path() + "/data/maps/single/Map_005.map");
  EXPECT_TRUE(FileExists(ResolvePath(roots, "data/maps/single/MAP_005.map")));
  // A file that does not exist yet keeps its spelling so it can be created.
  EXPECT_EQ(ResolvePath(roots, "data\\maps\\single\\Map_005.map.Alice"),
            d.path() + "/data/maps/single/Map_005.map.Alice");
  // An exact match wins over a case-insensitive one.
  d.Write("data/a.txt", "lower");
  d.Write("data/A.txt", "upper");
  EXPECT_EQ(ResolvePath(roots, "data\\A.txt"), d.path() + "/data/A.txt");
}

TEST(Paths, SafeDataNames) {
  for (const char* ok : {"textures\\sand.tga", "maps/single/Map_001.map", "a..b.tga"})
    EXPECT_TRUE(IsSafeDataName(ok)) << ok;
  for (const char* bad : {"", "..\\secret", "textures/../../etc/passwd", "/etc/passwd", "\\root", "C:\\x.tga",
                          "textures\\con.tga", "nul", "a\nb"})
    EXPECT_FALSE(IsSafeDataName(bad)) << bad;
}

TEST(Paths, WholeFileWriteReplacesAtomically) {
  TempDir d;
  const std::string p = d.path() + "/f.bin";
  ASSERT_TRUE(WriteWholeFile(p, std::string("a\0b", 3)));
  std::string back;
  ASSERT_TRUE(ReadWholeFile(p, back));
  EXPECT_EQ(back, std::string("a\0b", 3));
  EXPECT_FALSE(FileExists(p + ".tmp"));
  EXPECT_FALSE(WriteWholeFile(d.path() + "/missing-dir/f.bin", "x"));
}

TEST(Log, SecondRunReplacesFirstAndLinesEndWithCrLf) {
  TempDir d;
  const std::string p = d.path() + "/log.txt";
  {
    TLog first(p);
    first.LogLine("first run");
  }
  {
    TLog second(p);
    second.LogLine("#$A00000FFcoloured");
    second.LogError("broken");
  }
  std::string text;
  ASSERT_TRUE(ReadWholeFile(p, text));
  EXPECT_EQ(text.find("first run"), std::string::npos);
  EXPECT_EQ(text.rfind("Log started: ", 0), 0u);
  EXPECT_NE(text.find("#$A00000FFcoloured\r\n"), std::string::npos);  // markup kept as typed
  EXPECT_NE(text.find("Error : broken\r\n"), std::string::npos);
  EXPECT_NE(text.find(std::string(60, '-') + "\r\nLog ended: "), std::string::npos);
}

// A user folder over a build folder that was played in: the shipped files are
// linked, the player's own files there are not, and listings may show links into
// the shipped folder but never one leading elsewhere.
TEST(Paths, UserFolderLinksOnlyShippedFilesAndListsLinksIntoThem) {
  TempDir d;
  d.Write("shipped/maps/single/Map_001.map", "map");
  d.Write("shipped/system/fonts.fnt", "font");
  for (const char* played : {"gamecfg.ini.Alice", "gdata.bin.Alice", "configkey.ini", "profiles.list",
                             "current_profile", "maps/single/Map_001.map.best.1", "replays/x.replay"})
    d.Write(std::string("shipped/") + played, "the player's");
  d.Write("elsewhere.map", "not shipped");
  PathRoots roots{d.path(), d.path() + "/shipped"};
  std::string problem;
  ASSERT_TRUE(UseUserFolder(roots, d.path() + "/user", problem)) << problem;
  EXPECT_EQ(roots.data_dir, d.path() + "/user/data");
  EXPECT_EQ(roots.shipped_dir, d.path() + "/shipped");
  namespace fs = std::filesystem;
  EXPECT_TRUE(fs::is_symlink(roots.data_dir + "/maps/single/Map_001.map"));
  EXPECT_TRUE(fs::is_symlink(roots.data_dir + "/system/fonts.fnt"));
  for (const char* played : {"gamecfg.ini.Alice", "gdata.bin.Alice", "configkey.ini", "profiles.list",
                             "current_profile", "maps/single/Map_001.map.best.1", "replays"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(roots.data_dir + "/" + played))) << played;
  EXPECT_TRUE(InsideDataFolders(roots, roots.data_dir + "/maps/single/Map_001.map"));
  fs::create_symlink(d.path() + "/elsewhere.map", roots.data_dir + "/maps/single/out.map");
  EXPECT_FALSE(InsideDataFolders(roots, roots.data_dir + "/maps/single/out.map"));
}

// A data folder given relative to the working folder (`--data build/data`): the
// links must still reach the shipped files from inside the user folder.
TEST(Paths, UserFolderOverARelativeDataFolderLinksReachTheFiles) {
  TempDir d;
  d.Write("shipped/system/fonts.fnt", "font");
  namespace fs = std::filesystem;
  const fs::path was = fs::current_path();
  fs::current_path(d.path());
  PathRoots roots{d.path(), "shipped"};
  std::string problem;
  const bool used = UseUserFolder(roots, d.path() + "/user", problem);
  fs::current_path(was);
  ASSERT_TRUE(used) << problem;
  std::string text;
  EXPECT_TRUE(ReadWholeFile(roots.data_dir + "/system/fonts.fnt", text));
  EXPECT_EQ(text, "font");
}
