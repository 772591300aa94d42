/*
 * Exercises what a profile keeps between missions: the per-map carry-over files, whose completion
 * record unlocks the next map, and the progress file with the rank. Tests finish a map through
 * MarkMapCompleted or write a record by hand, then ask IsMapCompleted and IsMissionUnlocked.
 * Everything is keyed by the profile name in the game state, so that name must be set before any
 * call that reads or writes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/crypt_lib.h"
#include "progression/gamedata_save_load.h"
#include "progression/profile_map_system.h"
#include "test_support.h"

namespace {

struct ProgressGame : TestGame {
  ProgressGame() { g.state.profile_name = "Pilot"; }
  // The map to be marked is taken from the game state, so map_file has to be set before the call.
  // It stays set afterwards.
  void Complete(const std::string& map_file) {
    g.state.map_file = map_file;
    MarkMapCompleted(g);
  }
  // Gives the stored bytes as they are, still scrambled, for checks on what the disk holds.
  std::string Raw(const std::string& game_path) {
    std::string bytes;
    ReadWholeFile(g.Path(game_path), bytes);
    return bytes;
  }
};

std::string Single(int n) { return "data\\maps\\single\\Map_" + MapNumberText(n) + ".map"; }

}  // namespace

TEST(SavedProgress, MapNumberText) {
  EXPECT_EQ(MapNumberText(1), "001");
  EXPECT_EQ(MapNumberText(9), "009");
  EXPECT_EQ(MapNumberText(10), "010");
  EXPECT_EQ(MapNumberText(99), "099");
  EXPECT_EQ(MapNumberText(100), "100");
}

TEST(SavedProgress, UnlockingFollowsTheCompletionRecord) {
  ProgressGame t;
  std::filesystem::create_directories(t.dir.path() + "/data/maps/single");
  // The first map needs no record. Map n otherwise needs the record of map n - 1, so finishing map
  // 4 opens map 5 but not map 6.
  EXPECT_TRUE(IsMissionUnlocked(t.g, Single(1)));
  EXPECT_FALSE(IsMissionUnlocked(t.g, Single(5)));
  t.Complete(Single(4));
  EXPECT_TRUE(IsMissionUnlocked(t.g, Single(5)));
  EXPECT_FALSE(IsMissionUnlocked(t.g, Single(6)));
  // Another profile sees nothing of it.
  t.g.state.profile_name = "Other";
  EXPECT_FALSE(IsMissionUnlocked(t.g, Single(5)));
}

TEST(SavedProgress, RenamedCompletionRecordDoesNotUnlock) {
  ProgressGame t;
  std::filesystem::create_directories(t.dir.path() + "/data/maps/single");
  t.Complete(Single(4));
  // Map_004 and its record renamed to Map_005: the record still names Map_004.map.
  std::filesystem::rename(t.g.Path(CarryOverPath(Single(4), "Pilot")), t.g.Path(CarryOverPath(Single(5), "Pilot")));
  // The record now lies under the right file name for map 5, but the map name inside it decides,
  // so map 5 does not count as completed and map 6 stays shut. Map 5 is shut as well, because the
  // record of map 4 has moved away.
  EXPECT_FALSE(IsMapCompleted(t.g, Single(5)));
  EXPECT_FALSE(IsMissionUnlocked(t.g, Single(6)));
  EXPECT_FALSE(IsMissionUnlocked(t.g, Single(5)));
}

TEST(SavedProgress, MapNameComparedWithoutCaseAndBadNamesRefused) {
  ProgressGame t;
  std::filesystem::create_directories(t.dir.path() + "/data/maps/single");
  IniFile ini;
  ini.WriteBool("general", "completed", true);
  // Upper case on purpose: the stored name has to match Map_002.map with case ignored.
  ini.WriteString("general", "map_name", "MAP_002.MAP");
  ASSERT_TRUE(WriteCarryOver(t.g, Single(2), ini));
  EXPECT_TRUE(IsMissionUnlocked(t.g, Single(3)));
  // Neither "Map_x03" nor "Map" yields a map number, so both stay locked and the player is told on
  // the console.
  EXPECT_FALSE(IsMissionUnlocked(t.g, "data\\maps\\single\\Map_x03.map"));
  EXPECT_FALSE(IsMissionUnlocked(t.g, "data\\maps\\single\\Map.map"));
  ASSERT_FALSE(t.g.console.output.empty());
  EXPECT_NE(t.g.console.output[0].find("Bad map name. Please, reinstall Ferrodune and try again."), std::string::npos);
}

TEST(SavedProgress, CarryOverFilesAreNeverPlainOnDisk) {
  ProgressGame t;
  std::filesystem::create_directories(t.dir.path() + "/data/maps/single");
  const std::string path = CarryOverPath(Single(2), "Pilot");
  t.Complete(Single(2));
  std::string raw = t.Raw(path);
  // An empty string would pass both searches below, so the file must be shown to hold something
  // first.
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(raw.find("completed"), std::string::npos);
  EXPECT_EQ(raw.find("general"), std::string::npos);
  // Reading leaves it as it was; writing the other section keeps this one.
  EXPECT_TRUE(IsMapCompleted(t.g, Single(2)));
  EXPECT_EQ(t.Raw(path), raw);
  IniFile ini;
  // A write replaces the whole file, so the existing sections are read into ini before the new one
  // is added. Without this read the [general] section would be gone and the map no longer
  // completed.
  ASSERT_TRUE(ReadCarryOver(t.g, Single(2), ini));
  ini.WriteInteger("player", "lives", 4);
  ASSERT_TRUE(WriteCarryOver(t.g, Single(2), ini));
  raw = t.Raw(path);
  EXPECT_EQ(raw.find("lives"), std::string::npos);
  std::vector<uint8_t> bytes(raw.begin(), raw.end());
  UnscrambleBytes(bytes, scramble_keys::kCarryOver);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("[general]"), std::string::npos);
  EXPECT_NE(text.find("lives=4"), std::string::npos);
  EXPECT_TRUE(IsMapCompleted(t.g, Single(2)));
  // Map_002.map.Pilot has the extension .Pilot, so any temporary or plain copy left beside it
  // would show up here.
  for (const auto& e : std::filesystem::directory_iterator(t.dir.path() + "/data/maps/single"))
    EXPECT_EQ(e.path().extension(), ".Pilot") << e.path();
}

TEST(SavedProgress, ProgressFileRoundTripAndShortFile) {
  ProgressGame t;
  LoadProgress(t.g);  // no file: the zero record
  EXPECT_EQ(t.g.progress.rank_level(), 0);
  t.g.progress.set_rank_level(5);
  // 1047 is the last index of the 1048-byte record, so setting it shows that the record is written
  // to its end.
  t.g.progress.bytes[1047] = 9;
  ASSERT_TRUE(SaveProgress(t.g));
  EXPECT_EQ(t.Raw(ProgressFilePath("Pilot")).size(), 1048u);
  ProgressGame u;
  u.dir.Write("data/gdata.bin.Pilot", std::string("\x07\x01", 2));
  // Set before loading, to tell a byte that was left alone from one that was cleared to zero.
  u.g.progress.bytes[1047] = 3;
  LoadProgress(u.g);
  EXPECT_EQ(u.g.progress.rank_level(), 7);
  EXPECT_EQ(u.g.progress.bytes[1], 1);
  EXPECT_EQ(u.g.progress.bytes[1047], 3);  // beyond a short file the record stays as it was
}

TEST(SavedProgress, DamagedProgressFileIsReportedOnceAndRewrittenWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    int rank;  // after loading
  };
  // The first two files are too short, while the third has the full size and only a bad first
  // byte, 0xc8 or 200, which loads as rank 0. A truncated file still gives the bytes it has, hence
  // rank 3.
  const Case cases[] = {
      {"truncated", std::string("\x03\x01", 2), 3},
      {"empty", "", 0},
      {"rank out of range", std::string(1, '\xc8') + std::string(kProgressRecordSize - 1, '\0'), 0},
  };
  for (const Case& c : cases) {
    ProgressGame t;
    t.dir.Write("data/gdata.bin.Pilot", c.bytes);
    LoadProgress(t.g);
    EXPECT_EQ(t.g.progress.rank_level(), c.rank) << c.what;
    ASSERT_EQ(t.g.console.output.size(), 1u) << c.what;
    ASSERT_TRUE(SaveProgress(t.g)) << c.what;
    EXPECT_EQ(t.Raw(ProgressFilePath("Pilot")).size(), static_cast<size_t>(kProgressRecordSize)) << c.what;
    // A fresh game has an empty console, so a silent load of the copied file proves that the save
    // repaired it.
    ProgressGame u;
    std::filesystem::copy_file(t.g.Path(ProgressFilePath("Pilot")), u.g.Path(ProgressFilePath("Pilot")));
    LoadProgress(u.g);
    EXPECT_TRUE(u.g.console.output.empty()) << c.what << ": whole again";
    EXPECT_EQ(u.g.progress.rank_level(), c.rank) << c.what;
  }
}
