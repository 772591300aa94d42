/*
 * Runs the image and font loaders on files that each test makes itself. The same tables that the
 * loaders work from, such as SystemImageTable, tell WriteImage which files to create, so a new row
 * is covered without a change here. CreateImageSlots has to run before any group is loaded. After
 * that the tests watch the loaded flags, the console lines and files_read, a running count that
 * shows whether a load touched the disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/frame_loop.h"
#include "formats/bitmap.h"
#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "formats/font_archive.h"
#include "resources/font_fixture.h"
#include "resources/image_loading.h"
#include "test_support.h"
#include "world/map_fixture.h"

namespace {

// Writes the file a table row names, as the data tools would: a picture of the
// texture size, in the format its extension says, scrambled when the row says so.
void WriteImage(Game& g, const ImageSpec& spec) {
  const std::string path = g.Path(spec.file);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  TBitmapExAJPG picture;
  picture.Resize(spec.texture_w, spec.texture_h, 0x80C06020u);
  picture.bits = 32;
  if (path.ends_with(".ajpg")) {
    // An .ajpg file gets its scrambling from the save call itself, so it must return before the
    // ScrambleFile step, which would scramble it a second time.
    SaveAjpgImage(path, picture, scramble_keys::kAjpg, 50);
    return;
  }
  picture.SaveToFile(path);
  // A key of 0 marks a file that is stored plain.
  if (spec.key != 0) ScrambleFile(path, spec.key);
}

// Counts only the graphics lines, so other console output does not disturb the tests.
int GraphicsErrors(const Game& g) {
  return static_cast<int>(std::count_if(g.console.output.begin(), g.console.output.end(), [](const std::string& line) {
    return line.find("Error loading graphics: ") != std::string::npos;
  }));
}

}  // namespace

TEST(GraphicsUnit, MissingSystemImageLeavesABlankAndOneConsoleLine) {
  TestGame t;
  // One file is left out on purpose. Every other row must still load, so one missing picture does
  // not stop the group.
  Game& g = t.g;
  for (const SlotSpec& row : SystemImageTable())
    if (row.slot != &Images::gui_folder) WriteImage(g, row.spec);
  const std::string cursors = g.Path("data\\system\\cursors.tga");
  // Read before loading, to compare with the file afterwards.
  const std::vector<uint8_t> stored = ReadFileBytes(cursors);

  CreateImageSlots(g);
  LoadSystemImages(g);

  for (const SlotSpec& row : SystemImageTable())
    EXPECT_EQ((g.images.*row.slot).loaded, row.slot != &Images::gui_folder) << row.spec.file;
  EXPECT_EQ(GraphicsErrors(g), 1);
  EXPECT_NE(g.console.output.front().find("folder.tga"), std::string::npos);
  // Scrambled files are read in memory; the stored file stays scrambled.
  EXPECT_EQ(ReadFileBytes(cursors), stored);
  // 256 / 35 gives 7 whole columns and 32 / 20 one whole row. The 11 pixels left over make no
  // pattern.
  EXPECT_EQ(g.images.cursors.pattern_count, 7);  // 256x32 cut into 35x20
  EXPECT_EQ(g.images.menu_button.pattern_count, 2);

  FreeSystemImages(g);
  EXPECT_FALSE(g.images.menu_background.loaded);
}

TEST(GraphicsUnit, MonsterKindReadsItsFilesOnce) {
  TestGame t;
  Game& g = t.g;
  for (const KindSheetSpec& row : KindImageTable(MonsterKind::SalivaSpitter)) WriteImage(g, row.spec);
  CreateImageSlots(g);

  LoadKindImages(g, MonsterKind::SalivaSpitter);
  // Taken after the first load, so the second one can be shown to read nothing.
  const int64_t reads = g.images.files_read;
  EXPECT_EQ(reads, static_cast<int64_t>(KindImageTable(MonsterKind::SalivaSpitter).size()));
  LoadKindImages(g, MonsterKind::SalivaSpitter);
  EXPECT_EQ(g.images.files_read, reads);
  // The reference is still used after FreeMissionImages, which empties the slot but leaves it in
  // place.
  const KindImages& kind = g.images.kind(MonsterKind::SalivaSpitter);
  EXPECT_TRUE(kind.loaded);
  EXPECT_TRUE(kind[KindSheet::GoLeft].loaded);
  EXPECT_TRUE(kind[KindSheet::SalivaDrop].loaded);
  // This kind has no row for a Body sheet. Its slot stays empty, and that is no error.
  EXPECT_FALSE(kind[KindSheet::Body].loaded);
  EXPECT_EQ(GraphicsErrors(g), 0);

  // The mission switch frees it; the next spawn reads it again.
  FreeMissionImages(g);
  EXPECT_FALSE(kind.loaded);
  EXPECT_FALSE(kind[KindSheet::GoLeft].loaded);
  LoadKindImages(g, MonsterKind::SalivaSpitter);
  // Freeing does not reset the count, so a full second read doubles it.
  EXPECT_EQ(g.images.files_read, 2 * reads);
}

TEST(GraphicsUnit, RestartOfTheSameMapNeitherFreesNorReloads) {
  TestGame t;
  Game& g = t.g;
  for (const SlotSpec& row : MissionImageTable()) WriteImage(g, row.spec);
  // The bombs have a table of their own but load together with the mission, so their files must
  // exist too or errors would be counted below.
  for (const SlotSpec& row : BombImageTable()) WriteImage(g, row.spec);
  for (const KindSheetSpec& row : KindImageTable(MonsterKind::SegmentedCrawler)) WriteImage(g, row.spec);
  CreateImageSlots(g);
  g.state.mode = GameMode::Training;
  LoadMissionImages(g);
  LoadKindImages(g, MonsterKind::SegmentedCrawler);
  EXPECT_TRUE(g.images.bomb_loaded);  // the mission group brings the bomb set
  EXPECT_EQ(GraphicsErrors(g), 0);
  const int64_t reads = g.images.files_read;

  // The switch of a "restart": the frees and the load are all skipped, the
  // minigame's free too, whose explosion, smoke and icons share the mission's slots.
  g.state.restart_same_map = true;
  g.state.transition_active = true;
  g.state.transition_target = TransitionTarget::ToMission;
  FreeMinigame1Images(g);
  FreeMissionImages(g);
  LoadMissionImages(g);
  EXPECT_EQ(g.images.files_read, reads);
  // An unchanged read count would also fit images that were freed and never reloaded, so the flags
  // are checked as well.
  for (const SlotSpec& row : MissionImageTable()) EXPECT_TRUE((g.images.*row.slot).loaded) << row.spec.file;
  EXPECT_TRUE(g.images.kind(MonsterKind::SegmentedCrawler).loaded);

  // Any other switch frees everything of the mission.
  g.state.restart_same_map = false;
  // The transition is still active with the same target. Only restart_same_map has changed, and
  // that is enough to let the free go through.
  FreeMissionImages(g);
  EXPECT_FALSE(g.images.explosion.loaded);
  EXPECT_FALSE(g.images.bomb.loaded);
  EXPECT_FALSE(g.images.bomb_loaded);
  EXPECT_FALSE(g.images.kind(MonsterKind::SegmentedCrawler).loaded);
}

TEST(GraphicsUnit, SurvivalMapsLoadTheMarkedKinds) {
  TestGame t;
  Game& g = t.g;
  CreateImageSlots(g);
  g.state.mode = GameMode::Survival;
  LoadMissionImages(g);  // nothing on disk: every slot stays empty, the kinds count as loaded
  // Loaded means the kind was dealt with, not that its pictures exist, so missing files are not
  // tried again at each spawn.
  for (MonsterKind k : SurvivalKinds()) EXPECT_TRUE(g.images.kind(k).loaded);
  EXPECT_FALSE(g.images.kind(MonsterKind::BroodMother).loaded);
  EXPECT_FALSE(g.images.kind(MonsterKind::RevivingGiant).loaded);
}

TEST(GraphicsUnit, FontsFillTheirSlots) {
  TestGame t;
  Game& g = t.g;
  WriteTestFonts(g);
  ASSERT_TRUE(LoadFonts(g));
  const auto& fonts = g.device.fonts();
  ASSERT_EQ(fonts.size(), 8u);
  // Without a big display face in the titles' archive, the titles' face stands in for it.
  const char* names[] = {"console.font", "",           "", "arialblack.font", "Exocet.font", "Anonymous.font",
                         "Verdana.font", "Exocet.font"};
  // Slots 1 and 2 have no archive and keep an empty name. Slot 7 repeats the face of slot 4.
  for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(fonts[i].metrics.name, names[i]) << i;
  EXPECT_EQ(fonts[3].metrics.glyphs['A'].advance, 5);
  EXPECT_FALSE(g.terminate);
}

TEST(GraphicsUnit, AnyFontFailureIsFatal) {
  struct Case {
    const char* what;
    void (*damage)(Game&);
  };
  // Each row spoils one thing in an otherwise good set, so the failure can only come from that
  // change. The second row is a well-formed archive with no fonts in it.
  const Case cases[] = {
      {"fonts.fnt missing", [](Game& g) { std::filesystem::remove(g.Path("data\\system\\fonts.fnt")); }},
      {"fonts.fnt empty", [](Game& g) { WriteFontFile(g, "data\\system\\fonts.fnt", {}, true); }},
      {"fonts.fnt not scrambled",
       [](Game& g) { WriteFontFile(g, "data\\system\\fonts.fnt", {TestFont("console.font")}, false); }},
      {"name not in font3", [](Game& g) { WriteFontFile(g, "data\\system\\font3.vtdb", {TestFont("x.font")}, false); }},
      {"font5 damaged",
       [](Game& g) {
         // Two bytes are too few to be an archive.
         WriteFileAtomic(g.Path("data\\system\\font5.vtdb"), std::vector<uint8_t>{'F', 'D'});
       }},
  };
  for (const Case& c : cases) {
    TestGame t;
    WriteTestFonts(t.g);
    c.damage(t.g);
    EXPECT_FALSE(LoadFonts(t.g)) << c.what;
    EXPECT_TRUE(t.g.terminate) << c.what;
    // Exactly one message box, even though loading fails for good.
    ASSERT_EQ(t.platform.messages.size(), 1u) << c.what;
    // rfind with position 0 looks only at the start of the text, so this is a prefix check.
    EXPECT_EQ(t.platform.messages[0].rfind("Loading font error: ", 0), 0u) << t.platform.messages[0];
  }
}

TEST(GraphicsUnit, BrokenAjpgGivesResultMinus5) {
  TestGame t;
  Game& g = t.g;
  const std::string path = t.dir.Write("data/graph/broken.ajpg", "not an ajpg at all");
  SpriteImage image;
  std::string error;
  // The result code tells the caller what kind of failure it was and the error text says why. The
  // sprite must stay unloaded.
  EXPECT_EQ(LoadAjpgSprite(g.device, image, path, 16, 16, 16, 16, 5, error), -5);
  EXPECT_FALSE(image.loaded);
  EXPECT_NE(error.find("Bad AJPG_EX header"), std::string::npos) << error;
}

TEST(GraphicsUnit, RestartThroughTheFrameLoopKeepsTheSlotsSharedWithTheFirstMinigame) {
  MapGame t;
  Game& g = t.g;
  WriteMap(t.dir, "data/maps/training/ring.map", RingMap(2));
  // Only the minigame's pictures are put on disk. The mission can therefore fill just the slots it
  // shares with the minigame, and those are the ones under test.
  for (const SlotSpec& row : Minigame1ImageTable()) WriteImage(g, row.spec);
  auto settle = [&] {
    // Bounded to 100 frames, so a transition that never ends makes the screen or slot checks fail
    // and does not hang the test.
    for (int i = 0; i < 100 && g.state.transition_active; ++i) AsphyreTimer1Process(g);
  };
  g.state.map_file = "data\\maps\\training\\ring.map";
  RequestTransition(g, TransitionTarget::ToMission);
  settle();
  ASSERT_EQ(g.state.screen, GameScreen::Mission);
  ASSERT_TRUE(g.images.explosion.loaded);

  // Goes through the console command, so the real restart path sets the flags that the earlier
  // restart test sets by hand.
  ConsoleRun(g, "restart", false);
  ASSERT_TRUE(g.state.transition_active);
  settle();
  ASSERT_EQ(g.state.screen, GameScreen::Mission);
  // These slots belong to both groups. If the switch freed the minigame's images during a restart,
  // the mission, which skips its own load then, would be left without them.
  for (const SpriteImage* slot :
       {&g.images.explosion, &g.images.smoke, &g.images.ray_02, &g.images.ico_keys, &g.images.ico_mouse})
    EXPECT_TRUE(slot->loaded) << slot->name;
}
