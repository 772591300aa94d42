/*
 * Checks the rules for profile names and the places a name ends up: the current-profile file, the
 * profile list and the tail of a carry-over file's name. The list test leans on the name rules,
 * since the loader drops lines that could not be a profile. Both file tests compare the exact
 * bytes on disk and then read them back, so the format and the round trip are each held.
 */
#include "progression/profile_files.h"

#include <gtest/gtest.h>

#include "launcher/launcher_fixture.h"

TEST(ProfileFiles, NamesThatCanEndAFileName) {
  // The length limit is inclusive: a name of exactly kMaxProfileNameBytes passes here, and one
  // byte more is refused below. A single dot, even a whole ".map.", may stand inside a name, but
  // two dots in a row may not.
  for (const std::string& ok :
       std::vector<std::string>{"Pilot", " Jim Bob ", "a.b", "O'Brien", "x.map.Bob", "R&D @home", "\xc3\x9cmit",
                                std::string(kMaxProfileNameBytes, 'n')})
    EXPECT_TRUE(IsValidProfileName(ok)) << ok;
  for (const std::string& bad :
       std::vector<std::string>{"", "a/b", "a\\b", "..", "a..b", "tab\there", "two\nlines", "cr\r", "del\x7f", "c:x",
                                "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", std::string(kMaxProfileNameBytes + 1, 'n')})
    EXPECT_FALSE(IsValidProfileName(bad)) << bad;
}

TEST(ProfileFiles, ARefusedNameSaysWhy) {
  // Each such message ends with the character that was found, so a/b completes this prefix with
  // "/)." and Jim:Bob with ":).".
  const std::string refused = "A profile name may not contain any of / \\ : * ? \" < > | (it contains ";
  struct Case {
    std::string name, why;
  } cases[] = {
      {"Pilot", ""},
      {"", "The profile name is empty."},
      {"a/b", refused + "/)."},
      {"Jim:Bob", refused + ":)."},
      {"what?", refused + "?)."},
      {"a..b", "A profile name may not contain \"..\"."},
      {"tab\there", "A profile name may not contain control characters (such as Tab)."},
      {std::string(kMaxProfileNameBytes + 1, 'n'), "A profile name may be at most 128 bytes long."},
  };
  for (const Case& c : cases) EXPECT_EQ(ProfileNameProblem(c.name), c.why) << c.name;
}

TEST(ProfileFiles, CurrentProfileKeepsSurroundingSpacesInQuotes) {
  LauncherFixture f;
  EXPECT_EQ(ReadCurrentProfile(f.roots), "");  // missing file
  ASSERT_TRUE(WriteCurrentProfile(f.roots, " Jim Bob "));
  EXPECT_EQ(f.Read("data/current_profile"), "[player]\r\nname=' Jim Bob '\r\n");
  EXPECT_EQ(ReadCurrentProfile(f.roots), " Jim Bob ");
  // A name that itself carries quotes loses only the pair the file adds.
  ASSERT_TRUE(WriteCurrentProfile(f.roots, "'quoted'"));
  EXPECT_EQ(ReadCurrentProfile(f.roots), "'quoted'");
}

TEST(ProfileFiles, ListIsCrLfLinesAndDropsWhatCouldNotBeAProfile) {
  LauncherFixture f;
  EXPECT_TRUE(LoadProfileList(f.roots).empty());
  ASSERT_TRUE(SaveProfileList(f.roots, {"Pilot", " Jim Bob "}));
  EXPECT_EQ(f.Read("data/profiles.list"), "Pilot\r\n Jim Bob \r\n");
  EXPECT_EQ(LoadProfileList(f.roots), (std::vector<std::string>{"Pilot", " Jim Bob "}));

  // A hand-edited list: blank lines, a repeat in another case, names that would leave the data folder.
  f.dir.Write("data/profiles.list", "Pilot\r\n\r\n../../etc/passwd\r\nPILOT\r\nsub/dir\nLast");
  // Of two spellings the first one stays. A line ended by a bare LF and a last line with no ending
  // at all are still read as lines.
  EXPECT_EQ(LoadProfileList(f.roots), (std::vector<std::string>{"Pilot", "Last"}));
}

TEST(ProfileFiles, CarryOverFilesMatchOnlyTheirOwnProfile) {
  struct Case {
    const char* file;
    const char* profile;
    bool owned;
  };
  // The rows fit a split at the first ".map.": Map_004.map.map.Bob leaves "map.Bob", which is not
  // "Bob". Something must stand before that split, so .map.Pilot belongs to nobody.
  const Case cases[] = {
      {"Map_004.map.Pilot", "Pilot", true},
      {"MAP_004.MAP.pilot", "Pilot", true},  // without case
      {"Map_004.map. Jim Bob ", " Jim Bob ", true},
      {"Map_004.map.Jim Bob", "Bob", false},
      {"Map_004.map.x.map.Bob", "x.map.Bob", true},
      {"Map_004.map.x.map.Bob", "Bob", false},  // the longer name ends with the shorter
      {"Map_004.map.map.Bob", "Bob", false},    // likewise, "map.Bob" beside "Bob"
      {"Map_004.map.map.Bob", "map.Bob", true},
      {"Map_004.map", "Pilot", false},
      {".map.Pilot", "Pilot", false},
      {"Map_004.best.0", "Pilot", false},
      {"Map_004.map.Pilot.tmp", "Pilot", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCarryOverFileOf(c.file, c.profile), c.owned) << c.file << " / " << c.profile;
}
