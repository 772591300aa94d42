/*
 * Drives the map editor without a window: each test fills an EditorState, changes it through the
 * editing calls, and reads back its map, undo list, message and findings. Edits go through the
 * current brush, so a test sets brush fields before it paints or erases. Saving turns the map into
 * a source text and a compiled map under a data root, and the tests keep the shipped root for
 * reading and a temporary one for writing. Findings are not kept up to date by edits here; the
 * tests call RefreshFindings before they look at them.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "formats/crypt_lib.h"
#include "formats/file_io.h"
#include "mapsource/map_source.h"
#include "test_support.h"

namespace {

// Points at the test data in place, so it is meant for reading: a save through these roots would
// land among the shipped files.
PathRoots ShippedRoots() {
  PathRoots r;
  r.data_dir = FERRODUNE_TEST_DATA;
  r.program_dir = r.data_dir + "/..";
  return r;
}

// Creates the data folder but not maps/own below it, so a first save has to succeed without that
// folder being there.
PathRoots UserRoots(const TempDir& dir) {
  PathRoots r;
  r.program_dir = dir.path();
  r.data_dir = dir.path() + "/data";
  std::filesystem::create_directories(r.data_dir);
  return r;
}

// The limit is 1 << 22 bytes, 4 MiB. A failed read is recorded with EXPECT, so the test goes on
// with whatever s holds and a comparison after it may fail as well.
std::string ReadBytes(const std::string& path) {
  std::string s;
  EXPECT_EQ(ReadRegularFile(path, 1u << 22, s), FileReadStatus::Ok) << path;
  return s;
}

// Looks at the findings left by the last RefreshFindings, so a stale list gives a stale answer.
bool HasFinding(const EditorState& e, const std::string& rule) {
  return std::any_of(e.findings.begin(), e.findings.end(), [&](const MapFinding& f) { return f.rule == rule; });
}

TEST(Editor, EveryShippedMapOpensAsACopyAndSavesBackByteIdentical) {
  TempDir user;
  const PathRoots shipped = ShippedRoots(), own = UserRoots(user);
  int maps = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(FERRODUNE_TEST_DATA) + "/maps")) {
    if (entry.path().extension() != ".map") continue;
    // Game paths start with "data/" and go on relative to the data folder, so the absolute path
    // from the directory walk is cut down first.
    const std::string relative = std::filesystem::relative(entry.path(), FERRODUNE_TEST_DATA).string();
    EditorState e;
    ASSERT_TRUE(OpenMapCopy(shipped, e, "data/" + relative)) << e.message;
    EXPECT_TRUE(e.name.empty()) << "a shipped map opens as a copy, never under its own name";
    // The maps take turns under the one name "copy", so a save must replace the files of the
    // previous round without complaint.
    ASSERT_TRUE(SaveEditorMap(own, e, "copy")) << relative << ": " << e.message;
    EXPECT_EQ(ReadBytes(ResolvePath(own, OwnMapGamePath("copy"))), ReadBytes(entry.path().string())) << relative;
    ++maps;
  }
  // Without a lower bound, a wrong or empty data folder would let the loop run zero times and the
  // test pass.
  EXPECT_GE(maps, 40);
}

TEST(Editor, SaveWritesTheSourceThatCompilesToTheSavedMapAndOpenReadsItBack) {
  TempDir user;
  const PathRoots own = UserRoots(user);
  EditorState e;
  NewEditorMap(e);
  PaintRectangle(e, 0, 0, 16, 0);
  e.brush.layer = EditorLayer::Crate;
  e.brush.bonus = 2;  // fire_plus
  Paint(e, 5, 5);
  e.brush.layer = EditorLayer::Start;
  e.brush.start = 0;
  Paint(e, 1, 1);
  // AddTrigger gives the index of the new trigger, negative on failure. SetTriggerText takes no
  // index: it writes to the trigger that was just added.
  ASSERT_GE(AddTrigger(e, 15, 11, 15, 11), 0);
  SetTriggerText(e, "show_tip 'Out.'\nexit_to_menu\n");
  ASSERT_TRUE(SaveEditorMap(own, e, "arena_1")) << e.message;
  EXPECT_FALSE(e.dirty);

  const std::string source = ReadBytes(ResolvePath(own, OwnMapGamePath("arena_1", ".toml")));
  // Rebuilds the compiled file from the .toml on disk, not from e.map: parse, encode, then
  // scramble in place with the map key. Equal bytes show that the two saved files belong together;
  // leaving out the scramble would make them differ.
  std::vector<uint8_t> compiled = EncodeMapFile(ParseMapSource(source, "arena_1.toml"));
  ScrambleBytes(compiled, scramble_keys::kMap);
  EXPECT_EQ(ReadBytes(ResolvePath(own, OwnMapGamePath("arena_1"))), std::string(compiled.begin(), compiled.end()));

  EditorState back;
  ASSERT_TRUE(OpenOwnMap(own, back, "arena_1")) << back.message;
  EXPECT_EQ(back.map, e.map);
  EXPECT_EQ(back.name, "arena_1");
  // A save leaves a .toml and a .map, yet the name must be listed once.
  EXPECT_EQ(ListOwnMaps(own), std::vector<std::string>{"arena_1"});
}

TEST(Editor, OwnMapNamesStayInsideTheOwnMapsFolder) {
  TempDir user;
  const PathRoots own = UserRoots(user);
  EditorState e;
  NewEditorMap(e);
  for (const char* name :
       {"", "../escape", "a/b", "a\\b", "..", "name.map", "with space", "x\x01", "a_name_longer_than_twentyfour"}) {
    // Saving and opening must both refuse the name, as either one turns it into a path. The last
    // name in the list has 29 characters.
    EXPECT_FALSE(SaveEditorMap(own, e, name)) << name;
    EXPECT_FALSE(OpenOwnMap(own, e, name)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(user.path() + "/escape.map"));
  // OpenMapCopy takes a whole game path instead of a bare name, so it needs its own refusals: an
  // absolute path, and a climb written with backslashes.
  EXPECT_FALSE(OpenMapCopy(own, e, "/etc/passwd"));
  EXPECT_FALSE(OpenMapCopy(own, e, "data\\..\\..\\x.map"));
  EXPECT_TRUE(ListOwnMaps(own).empty());
}

TEST(Editor, OpenRefusesADamagedSourceAndKeepsTheMapBeingEdited) {
  TempDir user;
  const PathRoots own = UserRoots(user);
  EditorState e;
  NewEditorMap(e);
  // One painted cell gives the state something to lose: a map that differs from a new one and a
  // single undo step, both compared after the failed opens.
  Paint(e, 3, 3);
  const MapFileData before = e.map;
  // The grid has one row where the reader wants 13, and the message must say so.
  user.Write("data/maps/own/bad.toml", "[map]\ntitle = 'x'\n[grid]\nrows = ['only one row']\n");
  EXPECT_FALSE(OpenOwnMap(own, e, "bad"));
  EXPECT_NE(e.message.find("13 strings"), std::string::npos) << e.message;
  EXPECT_FALSE(OpenOwnMap(own, e, "missing"));
  EXPECT_EQ(e.map, before);
  // A refused open must leave the undo history alone too, not just the map.
  EXPECT_EQ(e.undo.size(), 1u);
}

// A change and what the cell holds after it.
struct CellCase {
  const char* what;
  EditorLayer layer;
  EditorTool tool;  // Paint or Erase
  // The sixth value is the object code: the cell starts with 7 there, and the rows that keep the
  // object expect 7.
  FileCell expect;
  // This is the index of the first 1 in BonusPermission::allowed.
  int expect_bonus;  // choice on the cell, or -1
};

// Each case starts from a wall with object 7 and bonus 6, then paints or erases one layer.
// Painting a crate, for example, clears the five tile values, sets object code 4 and replaces
// bonus 6 with 2, while erasing the object leaves bonus 6 where it was.
TEST(Editor, BrushLayersPaintAndEraseTheirOwnPartOfACell) {
  const FileCell wall{1, 0, 0, 1, 1, 0};
  const CellCase cases[] = {
      {"tile keeps the object", EditorLayer::Tile, EditorTool::Paint, {1, 0, 0, 1, 1, 7}, 6},
      {"object keeps the tile", EditorLayer::Object, EditorTool::Paint, {1, 0, 0, 1, 1, 9}, 6},
      {"bonus alone", EditorLayer::Bonus, EditorTool::Paint, {1, 0, 0, 1, 1, 7}, 8},
      {"crate clears the tile", EditorLayer::Crate, EditorTool::Paint, {0, 0, 0, 0, 0, 4}, 2},
      {"tile erased, object kept", EditorLayer::Tile, EditorTool::Erase, {0, 0, 0, 0, 0, 7}, 6},
      {"object erased", EditorLayer::Object, EditorTool::Erase, {1, 0, 0, 1, 1, 0}, 6},
      {"bonus erased", EditorLayer::Bonus, EditorTool::Erase, {1, 0, 0, 1, 1, 7}, -1},
  };
  for (const CellCase& c : cases) {
    EditorState e;
    NewEditorMap(e);
    // Writing to e.map directly bypasses the undo list, so the single step counted at the end
    // comes from the Paint or Erase alone.
    e.map.cell(4, 4) = wall;
    e.map.cell(4, 4).object_code = 7;
    e.map.bonus_at(4, 4) = BonusPermission{1, {}};
    e.map.bonus_at(4, 4).allowed[6] = 1;
    e.brush.layer = c.layer;
    // The Crate layer shares brush.object with the Object layer, so it needs a crate code there,
    // while 9 serves the other cases.
    e.brush.object = c.layer == EditorLayer::Crate ? kCrateObject : 9;
    e.brush.bonus = c.layer == EditorLayer::Crate ? 2 : 8;
    if (c.tool == EditorTool::Paint)
      Paint(e, 4, 4);
    else
      Erase(e, 4, 4);
    EXPECT_EQ(e.map.cell(4, 4), c.expect) << c.what;
    const BonusPermission& b = e.map.bonus_at(4, 4);
    const auto on = std::find(b.allowed.begin(), b.allowed.end(), 1);
    EXPECT_EQ(on == b.allowed.end() ? -1 : static_cast<int>(on - b.allowed.begin()), c.expect_bonus) << c.what;
    // The first case paints a tile over an equal one, so a paint that leaves the cell as it was
    // still counts as a step.
    EXPECT_EQ(e.undo.size(), 1u) << c.what;
  }
}

TEST(Editor, UndoAndRedoWalkEveryStepBackToTheEmptyMap) {
  EditorState e;
  NewEditorMap(e);
  const MapFileData empty = e.map;
  // seen[i] is the map after i steps. With 40 paints and one rectangle it ends with 42 entries, so
  // 41 undos lead back to seen[0].
  std::vector<MapFileData> seen{empty};
  for (int i = 0; i < 40; ++i) {  // more steps than any fixed list would keep
    e.brush.tile.pattern = static_cast<uint8_t>(i % 10);
    // Columns repeat after 17 steps and rows after 13, so a cell would first come up again after
    // 221; these 40 steps touch 40 different cells.
    Paint(e, i % 17, i % 13);
    seen.push_back(e.map);
  }
  // A whole rectangle must be a single step, since one Undo has to bring back seen[40].
  PaintRectangle(e, 2, 2, 6, 5);
  seen.push_back(e.map);
  // The index is unsigned, so the loop stops at 1 and compares with seen[i - 1]; counting down to
  // 0 with >= would never end.
  for (size_t i = seen.size() - 1; i > 0; --i) {
    ASSERT_TRUE(Undo(e));
    ASSERT_EQ(e.map, seen[i - 1]) << i;
  }
  EXPECT_FALSE(Undo(e));
  EXPECT_EQ(e.map, empty);
  for (size_t i = 1; i < seen.size(); ++i) {
    ASSERT_TRUE(Redo(e));
    ASSERT_EQ(e.map, seen[i]);
  }
  EXPECT_FALSE(Redo(e));
  // Puts one step on the redo side. Without it the last Redo would fail anyway and prove nothing
  // about the new paint.
  Undo(e);
  Paint(e, 0, 0);  // a new change forgets what was undone
  EXPECT_FALSE(Redo(e));
}

TEST(Editor, PickTakesTheTopmostThingOfTheCell) {
  EditorState e;
  NewEditorMap(e);
  e.map.cell(2, 2) = FileCell{1, 22, 0, 1, 0, 0};
  // A heap is picked on the Crate layer like a crate, but the brush keeps the heap's own object
  // code.
  e.map.cell(3, 2).object_code = kHeapObject;
  e.map.bonus_at(3, 2).lay = 1;
  e.map.bonus_at(3, 2).allowed[6] = 1;
  e.map.cell(4, 2).object_code = 12;
  // Object code 1 is the start of player 1, which the brush counts from 0.
  e.map.cell(5, 2).object_code = 1;
  Pick(e, 2, 2);
  EXPECT_EQ(e.brush.layer, EditorLayer::Tile);
  EXPECT_EQ(e.brush.tile.pattern, 22);
  EXPECT_EQ(e.brush.tile.solid, 0);
  Pick(e, 3, 2);
  EXPECT_EQ(e.brush.layer, EditorLayer::Crate);
  EXPECT_EQ(e.brush.object, kHeapObject);
  EXPECT_EQ(e.brush.bonus, 6);
  Pick(e, 4, 2);
  EXPECT_EQ(e.brush.layer, EditorLayer::Object);
  EXPECT_EQ(e.brush.object, 12);
  Pick(e, 5, 2);
  EXPECT_EQ(e.brush.layer, EditorLayer::Start);
  EXPECT_EQ(e.brush.start, 0);
  EXPECT_TRUE(e.undo.empty()) << "picking changes nothing";
}

TEST(Editor, StartsAreOnePerPilotAndFollowTheKindOfMap) {
  EditorState e;
  NewEditorMap(e);
  e.brush.layer = EditorLayer::Start;
  Paint(e, 1, 1);
  Paint(e, 3, 1);  // player 1 moves
  EXPECT_EQ(e.map.cell(1, 1).object_code, 0);
  EXPECT_EQ(e.map.cell(3, 1).object_code, 1);
  // Changing the kind moves the start from an object code in the cell to an entry in map.starts.
  ASSERT_TRUE(SetHeader(e, HeaderField::Kind, "versus"));
  EXPECT_EQ(e.map.cell(3, 1).object_code, 0);
  ASSERT_EQ(e.map.starts.size(), 1u);
  for (int pilot = 1; pilot < 4; ++pilot) {
    e.brush.start = pilot;
    // Pilots 1 to 3 land on (15, 2), (15, 3) and (15, 4), which together with the converted start
    // makes four.
    Paint(e, 15, 1 + pilot);
  }
  e.brush.start = 3;
  Paint(e, 15, 11);  // pilot 4 moves
  ASSERT_EQ(e.map.starts.size(), 4u);
  // The list is indexed by pilot, and a move replaces the entry instead of adding a fifth.
  EXPECT_EQ(e.map.starts[3], (VersusStart{15, 11}));
  // The brush still holds pilot 3, but the start removed is the one standing on the cell, which is
  // pilot 1's.
  Erase(e, 15, 2);
  EXPECT_EQ(e.map.starts.size(), 3u);
  e.brush.layer = EditorLayer::Tile;
  Paint(e, 2, 2);  // a wall with no mirror
  RefreshFindings(ShippedRoots(), e);
  EXPECT_TRUE(HasFinding(e, "symmetry")) << "an unfair arena is a finding";
}

TEST(Editor, TriggerTextIsCheckedAsTypedAndOneTypingIsOneUndoStep) {
  EditorState e;
  NewEditorMap(e);
  // The corners come in reverse order and must be sorted. Columns 3 to 6 and rows 2 to 4 count
  // inclusively, so x is 3 * 48 = 144 and the height is three rows, also 144.
  ASSERT_EQ(AddTrigger(e, 6, 4, 3, 2), 0);
  EXPECT_EQ(e.map.triggers[0].x, 3 * 48);
  EXPECT_EQ(e.map.triggers[0].height, 3 * 48);
  EXPECT_EQ(TriggerAt(e.map, 5, 3), 0);
  EXPECT_EQ(TriggerAt(e.map, 7, 3), -1);
  const size_t steps = e.undo.size();
  std::string typed;
  // Sends the growing text after each of its 17 characters, as a text box would. The first call
  // opens an undo step and the others must join it.
  for (char c : std::string("show_tip 'Hi'\nfoo")) {
    typed += c;
    SetTriggerText(e, typed);
  }
  EXPECT_EQ(e.undo.size(), steps + 1);
  ASSERT_FALSE(e.trigger_problems.empty());
  EXPECT_NE(e.trigger_problems[0].find("line 2"), std::string::npos) << e.trigger_problems[0];
  RefreshFindings(ShippedRoots(), e);
  EXPECT_TRUE(HasFinding(e, "trigger-text"));
  std::string why, source;
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(CompileEditorMap(e.map, source, bytes, why)) << "mapc refuses it, so save does too";

  SetTriggerText(e, std::string(300, 'x'));
  EXPECT_NE(e.trigger_problems[0].find("longer"), std::string::npos);
  // Line ends are stored as \r\n although they are typed as \n.
  EXPECT_EQ(e.map.triggers[0].text, "show_tip 'Hi'\r\nfoo") << "the map keeps the last text that fits";
  SetTriggerText(e, "show_tip 'Hi'\n");
  EXPECT_TRUE(e.trigger_problems.empty());
  EXPECT_EQ(e.map.triggers[0].text, "show_tip 'Hi'\r\n");
  // The refused long text and the correction still belong to the same typing, so one Undo goes
  // back to the empty trigger.
  ASSERT_TRUE(Undo(e));
  EXPECT_TRUE(e.map.triggers[0].text.empty());
}

TEST(Editor, HeaderEditsRefuseWhatTheSourceCannotHold) {
  EditorState e;
  NewEditorMap(e);
  EXPECT_TRUE(SetHeader(e, HeaderField::Title, "Thirty characters exactly!!!!!"));
  EXPECT_FALSE(SetHeader(e, HeaderField::Title, "Thirty-one characters exactly!!"));
  EXPECT_FALSE(SetHeader(e, HeaderField::Kind, "arcade"));
  EXPECT_FALSE(SetHeader(e, HeaderField::TileSet, "../../etc/passwd"));
  EXPECT_TRUE(SetHeader(e, HeaderField::TileSet, "tiles_ice.tga"));
  EXPECT_TRUE(SetHeader(e, HeaderField::Rain, "1"));
  EXPECT_TRUE(SetHeader(e, HeaderField::Online, "1"));
  EXPECT_EQ(e.map.header.title, "Thirty characters exactly!!!!!");
  EXPECT_EQ(e.map.header.tile_set, "tiles_ice.tga");
  EXPECT_EQ(e.map.header.rain_allowed, 1);
  EXPECT_EQ(e.map.devel.online_allowed(), 1);
  // Four edits were accepted and three refused; a refused one must not leave a step behind.
  EXPECT_EQ(e.undo.size(), 4u);
  RefreshFindings(ShippedRoots(), e);
  EXPECT_TRUE(HasFinding(e, "no-start"));
  EXPECT_FALSE(HasFinding(e, "missing-file")) << "the tile set exists";
  // SetHeader accepts a well-formed name with no file behind it. The absence shows up later, as a
  // finding.
  SetHeader(e, HeaderField::Background, "bg_nowhere.jpg");
  RefreshFindings(ShippedRoots(), e);
  EXPECT_TRUE(HasFinding(e, "missing-file"));
}

}  // namespace
