/*
 * Carries a map from one player's folders to another's through a pack file, and checks what the
 * import refuses. A small arena is built in the editor and saved, ExportPack turns the saved pair
 * into a pack and reports its path, and ImportPack reads that path into the second set of folders.
 * The refusal test starts from a good pack and spoils one thing at a time, so the reason given can
 * be matched to the damage.
 */
#include "editor/map_pack.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/editor.h"
#include "formats/file_io.h"
#include "test_support.h"

namespace {

// One temporary folder serves as program and user root, with the data below it. The pictures hold
// a single letter, which is enough because an arena using them still imports: they have to exist,
// not to decode.
PathRoots Roots(const TempDir& dir) {
  PathRoots r;
  r.program_dir = dir.path();
  r.data_dir = dir.path() + "/data";
  r.user_dir = dir.path();
  std::filesystem::create_directories(r.data_dir + "/textures");
  // The pictures the new map names, so the checker finds them.
  for (const char* f : {"tiles_sand.tga", "bg_sand.jpg"}) std::ofstream(r.data_dir + "/textures/" + f) << "x";
  return r;
}

// A small arena the checker passes: a ring, a start, a free bomb and a way out.
EditorState Arena() {
  // The four wall strips overlap at the corners. Start, bonus and trigger stand inside the ring,
  // and dropping the start would turn this into a map the import refuses with "no-start".
  EditorState e;
  NewEditorMap(e);
  PaintRectangle(e, 0, 0, 16, 0);
  PaintRectangle(e, 0, 12, 16, 12);
  PaintRectangle(e, 0, 0, 0, 12);
  PaintRectangle(e, 16, 0, 16, 12);
  e.brush.layer = EditorLayer::Start;
  Paint(e, 1, 1);
  e.brush.layer = EditorLayer::Bonus;
  e.brush.bonus = 0;
  Paint(e, 2, 1);
  // The trigger has to exist before SetTriggerText, which works on the trigger just added.
  AddTrigger(e, 15, 11, 15, 11);
  SetTriggerText(e, "exit_to_menu\n");
  return e;
}

std::string Read(const std::string& path) {
  std::string s;
  EXPECT_EQ(ReadRegularFile(path, 1u << 22, s), FileReadStatus::Ok) << path;
  return s;
}

TEST(MapPack, ExportedPackImportsIntoAnotherPlayersMapsUnchanged) {
  TempDir mine, theirs;
  const PathRoots from = Roots(mine), to = Roots(theirs);
  EditorState e = Arena();
  ASSERT_TRUE(SaveEditorMap(from, e, "ring")) << e.message;
  std::string where, why, name;
  ASSERT_TRUE(ExportPack(from, "ring", "Ana from Tharsis", where, why)) << why;
  // ExportPack reports the path in the same form as ListPacks, so the result can be handed
  // straight to ImportPack.
  EXPECT_EQ(ListPacks(from), std::vector<std::string>{where});
  ASSERT_TRUE(ImportPack(to, where, name, why)) << why;
  EXPECT_EQ(name, "ring");
  // Both files of the pair are compared, as an import that rebuilt or reformatted one of them
  // would no longer be unchanged.
  for (const char* ext : {".toml", ".map"})
    EXPECT_EQ(Read(ResolvePath(to, OwnMapGamePath("ring", ext))), Read(ResolvePath(from, OwnMapGamePath("ring", ext))));
  EXPECT_FALSE(ImportPack(to, where, name, why)) << "never over a map that is there";
  EXPECT_NE(why.find("already"), std::string::npos) << why;
}

TEST(MapPack, DamagedAndHostilePacksAreRefusedWithAReasonAndLandNothing) {
  TempDir mine, theirs;
  const PathRoots from = Roots(mine), to = Roots(theirs);
  EditorState e = Arena();
  ASSERT_TRUE(SaveEditorMap(from, e, "ring")) << e.message;
  std::string where, why;
  ASSERT_TRUE(ExportPack(from, "ring", "Ana", where, why)) << why;
  const std::string good = Read(where);
  MapPack pack;
  ASSERT_TRUE(ReadPack(good, pack, why)) << why;

  // Changes a copy of the parsed pack and writes it again, so the sizes in its header fit the new
  // contents and the spoiled field is what gets refused. Damage to the sizes themselves is done on
  // the raw bytes instead.
  auto with = [&](auto change) {
    MapPack p = pack;
    change(p);
    return WritePack(p);
  };
  EditorState unfinished;
  NewEditorMap(unfinished);  // no start: the checker refuses it
  std::string source;
  std::vector<uint8_t> bytes;
  // A map without a start still compiles. Its source and map agree with each other, so a pack
  // holding both gets past that comparison and is left for the checker to refuse.
  ASSERT_TRUE(CompileEditorMap(unfinished.map, source, bytes, why));
  std::string longer_size = good;
  // "source " is 7 characters long, so + 7 is the first digit of the size that follows.
  longer_size.replace(longer_size.find("source ") + 7, 1, "9");

  struct Case {
    const char* what;
    std::string bytes;
    // Text that the reason must contain. Finding an empty string succeeds in any text, so such a
    // row asks for no more than some reason.
    const char* reason;
  };
  const Case cases[] = {
      {"empty file", "", "not a map pack"},
      {"another file", "\x89PNG\r\n", "not a map pack"},
      {"cut short", good.substr(0, good.size() / 2), "cut short"},
      {"bytes after the map", good + "x", "goes on"},
      {"a size that is no number",
       [&] {
         std::string s = good;
         s.replace(s.find("source ") + 7, 1, "x");
         return s;
       }(),
       "not a number"},
      {"a size past the end", longer_size, ""},
      {"a huge size",
       [&] {
         std::string s = good;
         // Eleven nines in front of the real digits give a number far beyond 32 bits, which must
         // be reported as too large and not wrap round to a small size.
         s.insert(s.find("source ") + 7, "99999999999");
         return s;
       }(),
       "larger"},
      {"a name climbing out", with([](MapPack& p) { p.name = "../../escape"; }), "name"},
      {"an absolute name", with([](MapPack& p) { p.name = "/tmp/escape"; }), "name"},
      {"an empty name", with([](MapPack& p) { p.name = ""; }), "name"},
      {"control characters in the author", with([](MapPack& p) { p.author = "a\x1b[2Jb"; }), "author"},
      {"a source the reader refuses", with([](MapPack& p) { p.source = "[map]\nkind = 7\n"; }), "ring.toml"},
      {"a map that is not its source's", with([](MapPack& p) { p.map[p.map.size() / 2] ^= 1; }), "not what its source"},
      {"a map the checker refuses", with([&](MapPack& p) {
         // Source and map are replaced together; changing one alone would be refused for the
         // mismatch first.
         p.source = source;
         p.map = bytes;
       }),
       "no-start"},
      {"a dialog script outside the data folder", with([&](MapPack& p) {
         // The map is not rebuilt for the longer source, so the script path has to be refused
         // before the two are compared, or the reason would be a different one.
         p.source += "\n[[script_zone]]\ncells = [2, 2, 2, 2]\nscript = '../../../etc/passwd'\nstart_block = 'a'\n";
       }),
       "inside data/scripts"},
  };
  for (const Case& c : cases) {
    const std::string path = theirs.Write("incoming.ferropack", c.bytes);
    std::string name, reason;
    EXPECT_FALSE(ImportPack(to, path, name, reason)) << c.what;
    EXPECT_FALSE(reason.empty()) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    // The target folders are shared by the cases, so this is checked after each one to show which
    // pack left something behind.
    EXPECT_TRUE(ListOwnMaps(to).empty()) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(theirs.path() + "/escape.map"));
  // A refused import must not even create the folder for own maps.
  EXPECT_FALSE(std::filesystem::exists(theirs.path() + "/data/maps/own"));
}

}  // namespace
