/*
 * Runs the whole way from a map on disk to a loaded arena. A test builds map data, writes it
 * scrambled into the temporary folder of a MapGame, reads it by its game path and then looks at
 * the grid, the lists, the message boxes and the console. Problems fall into three groups: missing
 * pictures are replaced or reported and the map still loads, overlong lists are cut and reported,
 * and a wrong magic or damaged data makes the read fail. The last test hands its bytes directly to
 * ReadMapBytes without a file.
 */
#include <gtest/gtest.h>

#include "map_fixture.h"

namespace {

// The game path, with backslashes as the game stores it. kTrainingFile names the same file for the
// disk, and the two must stay in step.
constexpr const char* kTraining = "data\\maps\\training\\t.map";
constexpr const char* kTrainingFile = "data/maps/training/t.map";

// The smallest map that reads successfully: magic and no sections.
std::vector<uint8_t> Magic() {
  std::vector<uint8_t> b(kMapMagic, kMapMagic + 12);
  b.push_back(0);
  return b;
}

}  // namespace

TEST(ReadMap, MagicOnlyGivesEmptyArenaAndDefaultTexture) {
  MapGame t;
  WriteMapBytes(t.dir, kTrainingFile, Magic());
  ASSERT_TRUE(t.Read(kTraining));
  EXPECT_EQ(t.SolidCells(), 0);
  EXPECT_TRUE(t.g.mission.map.dest_walls.empty());
  EXPECT_TRUE(t.g.mission.map.triggers.empty());
  // A map without texture records still gets one entry, the default picture.
  ASSERT_EQ(t.g.mission.map.textures.size(), 1u);
  EXPECT_EQ(t.g.mission.map.textures[0].name, "default.bmp");
  EXPECT_TRUE(t.g.mission.map.textures[0].image.loaded);
  // No walls section means no cell with object code 1, which is what places player 1.
  EXPECT_FALSE(t.g.mission.players.p[1].present);
  EXPECT_EQ(t.g.mission_load.current_map, kTraining);
}

TEST(ReadMap, WrongMagicIsRefusedWithAMessageBox) {
  MapGame t;
  std::vector<uint8_t> b = Magic();
  b[0] = 'X';
  WriteMapBytes(t.dir, kTrainingFile, b);
  EXPECT_FALSE(t.Read(kTraining));
  ASSERT_EQ(t.platform.messages.size(), 1u);
  EXPECT_NE(t.platform.messages[0].find("Invalid or damaged map"), std::string::npos);
}

TEST(ReadMap, SpareColumnAndRowNeverReachTheArena) {
  MapGame t;
  MapFileData d;
  d.has_walls = true;
  d.header.kind = 2;
  // The last value is the object code. Code 1 would place player 1 and code 4 in the spare row
  // would add a breakable wall, so a leak shows in the players and the wall list as well as in the
  // solid cells.
  for (int r = 0; r < 14; ++r) d.cell(17, r) = FileCell{1, 0, 0, 1, 1, 1};
  for (int c = 0; c < 18; ++c) d.cell(c, 13) = FileCell{1, 0, 0, 1, 1, 4};
  WriteMap(t.dir, kTrainingFile, d);
  ASSERT_TRUE(t.Read(kTraining));
  EXPECT_EQ(t.SolidCells(), 0);
  EXPECT_TRUE(t.g.mission.map.dest_walls.empty());
  EXPECT_FALSE(t.g.mission.players.p[1].present);
}

TEST(ReadMap, TextureFallbacks) {
  MapGame t;
  // Only the .ajpg exists, so the rock.tga record below can be satisfied only through its
  // namesake.
  WritePicture(t.dir, "data/textures/rock.ajpg", 64, 64);
  WritePicture(t.dir, "data/textures/sand.jpg", 64, 64);
  WritePicture(t.dir, "secret.ajpg", 64, 64);  // outside the data folder
  MapFileData d = RingMap(2);
  d.textures = {
      TextureRecord{"rock.tga", 0, 64, 64, 32, 32},            // missing .tga, .ajpg namesake present
      TextureRecord{"nothing.png", 0, 64, 64, 32, 32},         // missing, not .tga
      TextureRecord{"sand.jpg", 0, 64, 64, 32, 32},            // present
      TextureRecord{"..\\..\\secret.tga", 0, 64, 64, 32, 32},  // leaves the data folder
      TextureRecord{"gone.tga", 0, 64, 64, 32, 32},            // missing, no namesake
  };
  WriteMap(t.dir, kTrainingFile, d);
  ASSERT_TRUE(t.Read(kTraining));
  const auto& tex = t.g.mission.map.textures;
  // Failed records are replaced and not dropped, so each entry keeps the index it had in the file.
  ASSERT_EQ(tex.size(), 5u);
  EXPECT_EQ(tex[0].name, "rock.tga");
  EXPECT_TRUE(tex[0].image.loaded);
  EXPECT_EQ(tex[0].image.format, 5);
  // The entry keeps the name from the map while the image carries the name of the file that was
  // really loaded.
  EXPECT_NE(tex[0].image.name.find("rock.ajpg"), std::string::npos);
  EXPECT_EQ(tex[1].name, "default.bmp");
  // The sizes change along with the picture: the record asked for 32 and the default brings its
  // own 128.
  EXPECT_EQ(tex[1].pattern_width, 128);
  EXPECT_EQ(tex[1].texture_height, 128);
  EXPECT_EQ(tex[1].image.format, 1);
  EXPECT_TRUE(tex[1].image.loaded);
  EXPECT_EQ(tex[2].name, "sand.jpg");
  EXPECT_EQ(tex[2].image.pattern_width, 32);
  EXPECT_EQ(tex[2].image.format, 1);
  EXPECT_EQ(tex[3].name, "default.bmp");
  EXPECT_EQ(tex[4].name, "default.bmp");
}

TEST(ReadMap, MissingTileSetAndBackgroundShowTheirNames) {
  MapGame t;
  MapFileData d = RingMap(2);
  d.header.tile_set = "no_tiles.tga";
  // Climbs out of the data folder, so it is reported as not found, just like a missing file.
  d.header.background = "..\\..\\etc\\passwd";
  WriteMap(t.dir, kTrainingFile, d);
  ASSERT_TRUE(t.Read(kTraining));
  // The tile set is reported before the background, and neither message stops the other.
  ASSERT_EQ(t.platform.messages.size(), 2u);
  EXPECT_NE(t.platform.messages[0].find("Couldn't find 'data\\textures\\no_tiles.tga'"), std::string::npos);
  EXPECT_NE(t.platform.messages[1].find("etc\\passwd'"), std::string::npos);
  EXPECT_FALSE(t.g.mission.map.tile_set.loaded);
  EXPECT_EQ(t.g.mission.map.cell(0, 0).solid, true);  // the mission goes on
}

TEST(ReadMap, TileSetAndBackgroundLoadWithTheirSizes) {
  MapGame t;
  WritePicture(t.dir, "data/textures/tiles.tga", 512, 512);
  WritePicture(t.dir, "data/textures/back.jpg", 1024, 1024);
  MapFileData d = RingMap(2);
  d.header.tile_set = "TILES.tga";  // names resolve without regard to case
  d.header.background = "back.jpg";
  WriteMap(t.dir, kTrainingFile, d);
  ASSERT_TRUE(t.Read(kTraining));
  EXPECT_TRUE(t.platform.messages.empty());
  EXPECT_TRUE(t.g.mission.map.tile_set.loaded);
  EXPECT_EQ(t.g.mission.map.tile_set.pattern_width, 48);
  EXPECT_EQ(t.g.mission.map.tile_set.format, 5);
  EXPECT_TRUE(t.g.mission.map.background.loaded);
  // The picture is 1024 wide, yet one pattern covers 800 of it, unlike a texture, whose pattern
  // size comes from its record.
  EXPECT_EQ(t.g.mission.map.background.pattern_width, 800);
  EXPECT_EQ(t.g.mission.map.background.format, 1);
}

TEST(ReadMap, HeaderListsAndWallsReachTheArena) {
  MapGame t;
  MapFileData d = RingMap(2);
  d.header.title = "Sandbox";
  // Object codes 4 and 21 turn into breakable walls of kind 1 and 2. The solid ring adds nothing
  // to that list.
  d.cell(5, 5).object_code = 4;
  d.cell(6, 5).object_code = 21;
  d.has_devel = true;
  d.devel.bytes[0] = 1;
  d.devel.bytes[2] = 1;
  // The last value, 77, is a countdown saved in the file. Reading sets it to 0, as it does with
  // the 55 of the script zone below.
  d.triggers.push_back(TriggerZone{1, 0, 0, 48, 48, 100, 77, "tip 'hello'"});
  d.script_zones.push_back(ScriptZone{1, 0, 0, 0, 48, 48, "..\\..\\x.txt", "start", 0, 55});
  d.sound_points.push_back(SoundPointRecord{0, 0, "/etc/passwd", 1, 0, 0, 0});
  WriteMap(t.dir, kTrainingFile, d);
  ASSERT_TRUE(t.Read(kTraining));
  const MapGrid& m = t.g.mission.map;
  EXPECT_EQ(m.title, "Sandbox");
  EXPECT_EQ(m.kind, GameMode::Training);
  // Kind 2 in the header sets the mode of the game as well as the kind of the map.
  EXPECT_EQ(t.g.state.mode, GameMode::Training);
  EXPECT_TRUE(m.online_allowed);
  EXPECT_EQ(m.pathfinder, 1);
  ASSERT_EQ(m.dest_walls.size(), 2u);
  EXPECT_EQ(m.dest_walls[0].kind, 1);
  EXPECT_EQ(m.dest_walls[1].kind, 2);
  EXPECT_TRUE(m.cell(5, 5).solid && m.cell(5, 5).destructible);
  EXPECT_EQ(m.cell(5, 5).bomb_slot, kNoBomb);
  ASSERT_EQ(m.triggers.size(), 1u);
  EXPECT_EQ(m.triggers[0].rearm_countdown, 0u);
  ASSERT_EQ(m.script_zones.size(), 1u);
  EXPECT_EQ(m.script_zones[0].rearm_countdown, 0u);
  EXPECT_EQ(m.script_zones[0].script, "");  // outside the data folder: treated as missing
  ASSERT_EQ(m.sound_points.size(), 1u);
  // The record stays in its list with an empty name, so one bad path does not cost the map its
  // other entries.
  EXPECT_EQ(m.sound_points[0].sound, "");
  EXPECT_TRUE(t.g.mission.players.p[1].present);
  // Player 1 stands in column 2 of the ring map, and 2 * 48 = 96.
  EXPECT_EQ(t.g.mission.players.p[1].x, 96.0);
  EXPECT_EQ(t.g.state.title_timer, 255);
}

TEST(ReadMap, HeaderAloneLeavesTheArenaAlone) {
  MapGame t;
  MapFileData d = RingMap(3);
  d.header.title = "Dust Bowl";
  WriteMap(t.dir, "data/maps/survival/s.map", d);
  MapHeader h;
  ASSERT_TRUE(ReadMapHeader(t.g, "data\\maps\\survival\\s.map", h));
  EXPECT_EQ(h.kind, 3);
  EXPECT_EQ(h.title, "Dust Bowl");
  // The ring would give solid cells and a new mode if the header read went on to build the arena.
  EXPECT_EQ(t.SolidCells(), 0);
  EXPECT_EQ(t.g.state.mode, GameMode::NoMap);
  WriteMapBytes(t.dir, kTrainingFile, Magic());
  // The same bytes load as an empty arena through ReadMapFile, but they hold no walls section and
  // therefore no header to return.
  EXPECT_FALSE(ReadMapHeader(t.g, kTraining, h));
  EXPECT_FALSE(ReadMapHeader(t.g, "data\\maps\\none.map", h));
}

TEST(ReadMap, BadInputLeavesAClearedGrid) {
  const std::vector<uint8_t> good = EncodeMapFile(RingMap(2));
  std::vector<std::pair<const char*, std::vector<uint8_t>>> cases;
  // 400 bytes are the magic, the section header and 375 of the 1641 payload bytes.
  cases.push_back({"truncated walls", std::vector<uint8_t>(good.begin(), good.begin() + 400)});
  // The encoded ring is 13 + 12 + 1641 = 1666 bytes. Taking off 1646 leaves 20: the magic and 7 of
  // the 12 header bytes.
  cases.push_back({"truncated header", std::vector<uint8_t>(good.begin(), good.end() - 1641 - 5)});
  {
    std::vector<uint8_t> b = good;
    // The count reads 65535 with a length of 0, and no record follows.
    const uint8_t head[12] = {'s', 'o', 'u', 'n', 'd', 0, 0xff, 0xff, 0, 0, 0, 0};
    b.insert(b.end(), head, head + 12);
    cases.push_back({"count overruns", b});
  }
  {
    std::vector<uint8_t> b = good;
    // The length bytes F0 FF FF FF read as -16. The tag is unknown, so the length is all a reader
    // has to skip by.
    const uint8_t head[12] = {'z', 'z', 0, 0, 0, 0, 0, 0, 0xf0, 0xff, 0xff, 0xff};
    b.insert(b.end(), head, head + 12);
    cases.push_back({"negative length", b});
  }
  {
    std::vector<uint8_t> b = Magic();
    // The fixed seed makes the bytes the same on each run.
    Random rnd(7);
    for (int i = 0; i < 3000; ++i) b.push_back(static_cast<uint8_t>(rnd.NextU32()));
    cases.push_back({"random bytes after the magic", b});
  }
  for (const auto& [what, bytes] : cases) {
    MapGame t;
    // A good map first, so leftovers would show.
    WriteMap(t.dir, "data/maps/training/good.map", RingMap(2));
    ASSERT_TRUE(t.Read("data\\maps\\training\\good.map"));
    ASSERT_GT(t.SolidCells(), 0);
    WriteMapBytes(t.dir, kTrainingFile, bytes);
    EXPECT_FALSE(t.Read(kTraining)) << what;
    EXPECT_TRUE(t.ConsoleHas("Damaged map")) << what;
    // A failed read must not bring back the earlier map or keep sections read before the damage.
    // The walls of the overrun and negative length cases are intact, yet they are cleared too.
    EXPECT_EQ(t.SolidCells(), 0) << what;
    // Not even the default texture is left, in contrast to a map that holds only the magic.
    EXPECT_TRUE(t.g.mission.map.textures.empty()) << what;
    EXPECT_FALSE(t.g.mission.players.p[1].present) << what;
    // The raw file cells are checked as well, since arena cells can be rebuilt from them.
    for (const FileCell& f : t.g.mission.map.file_cells) EXPECT_EQ(f, FileCell{}) << what;
  }
}

TEST(ReadMap, ListsPastWhatTheArenaCanUseAreCutAndReported) {
  MapGame t;
  MapFileData d = RingMap(2);
  // The limit is 221, the number of arena cells (17 * 13), so each list holds 226 entries, five
  // too many.
  const size_t over = kMaxMapListSize + 5;
  for (size_t i = 0; i < over; ++i) {
    Waypoint w;
    // 100 / 48 = 2, a cell inside the ring of walls, so no waypoint goes because of where it
    // stands.
    w.x = w.y = 100;
    w.links[0] = static_cast<int16_t>(i + 1 < over ? i + 1 : 0);  // a ring through the cut part
    d.waypoints.push_back(w);
    SceneryItem it;
    it.repeat_x = 255;
    it.repeat_y = 3;
    d.scenery.push_back(it);
    d.triggers.push_back(TriggerZone{});
    d.script_zones.push_back(ScriptZone{});
    d.sound_points.push_back(SoundPointRecord{});
  }
  // One texture more than is kept: 33 records for 32 places.
  for (size_t i = 0; i < kMaxMapTextures + 1; ++i)
    d.textures.push_back(TextureRecord{"default.bmp", 0, 128, 128, 128, 128});
  WriteMap(t.dir, kTrainingFile, d);
  // Too many entries are not damage; the read succeeds with the front of each list.
  ASSERT_TRUE(t.Read(kTraining));
  const MapGrid& m = t.g.mission.map;
  EXPECT_EQ(m.textures.size(), kMaxMapTextures);
  EXPECT_EQ(m.scenery.size(), kMaxMapListSize);
  EXPECT_EQ(m.triggers.size(), kMaxMapListSize);
  EXPECT_EQ(m.script_zones.size(), kMaxMapListSize);
  EXPECT_EQ(m.sound_points.size(), kMaxMapListSize);
  // 255 repeats are cut to the width of the arena, while the 3 rows below already fit and stay.
  EXPECT_EQ(m.scenery[0].repeat_x, kMapColumns);
  EXPECT_EQ(m.scenery[0].repeat_y, 3);
  // The last kept waypoint linked into the cut part: it goes, and so does the chain behind it.
  EXPECT_TRUE(m.waypoints.empty());
  for (const char* what :
       {"waypoints, only the first 221", "scenery items, only the first 221", "textures, only the first 32",
        "trigger zones", "script zones", "sound points", "repeat their picture beyond the arena"})
    EXPECT_TRUE(t.ConsoleHas(what)) << what;
}

TEST(ReadMap, FileBiggerThanAnyMapIsRefused) {
  MapGame t;
  std::vector<uint8_t> b = EncodeMapFile(RingMap(2));
  // One byte over the limit is enough, and the padding starts after a complete, valid walls
  // section.
  b.resize(kMaxMapFileBytes + 1, 0);  // a huge unknown section would follow
  EXPECT_FALSE(ReadMapBytes(t.g, b, kTraining));
  // The message matters here, since the read could also fail over the padding; only the text shows
  // that the size was the reason.
  EXPECT_TRUE(t.ConsoleHas("more than any map can use"));
}
