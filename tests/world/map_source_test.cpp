/*
 * Checks that a map survives the trip between its binary form and its TOML source text, and that
 * the parser names the place of a mistake. The round trips go from MapFileData through
 * WriteMapSource and ParseMapSource and are judged on the bytes of EncodeMapFile, so a field lost
 * on the way shows up without comparing structures. The error tests start from text the writer
 * produced, spoil it and look for a fragment of the MapSourceError message, so they depend on the
 * writer's exact layout.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "map_fixture.h"
#include "mapsource/map_source.h"

namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::string s;
  ReadWholeFile(p.string(), s);
  return s;
}

// Every record kind, with values away from the defaults.
MapFileData Everything() {
  MapFileData d = RingMap(1);
  d.has_bonus = true;
  d.has_devel = true;
  d.devel.bytes[0] = 1;
  d.devel.bytes[2] = 7;
  d.header.title2 = "kept";
  d.header.rain_allowed = 1;
  d.cell(4, 4) = FileCell{1, 9, 0, 0, 1, 0};   // invisible wall
  d.cell(5, 4) = FileCell{1, 21, 0, 1, 0, 0};  // decoration
  d.cell(6, 4) = FileCell{0, 0, 0, 0, 1, 21};  // solid without a tile, breakable wall
  d.cell(7, 7).object_code = 40;               // a code without a letter
  d.bonus_at(8, 8).lay = 1;
  d.bonus_at(8, 8).allowed[3] = 1;
  d.bonus_at(8, 8).allowed[14] = 1;
  d.bonus_at(9, 8).allowed[0] = 1;  // permission without a bonus at start
  d.textures.push_back(TextureRecord{"flag.tga", 0, 256, 512, 64, 96});
  SceneryItem s;
  s.layer = 6;
  s.x = -3;
  s.cycle = 1;
  s.cycle_count = 2;
  s.cycle_colours[1] = 0xABCDEF;
  s.dx_channel = AnimChannel{1, 4, 0, 0, 0, 3};
  s.free_quad = 1;
  // Both coordinates are exact in binary, so the text cannot change them by rounding. The colour
  // has its top bit set and would turn negative in a signed 32-bit number.
  s.corners[2] = SceneryCorner{10.25f, -7.5f, 0x80FFFFFFu};
  d.scenery.push_back(s);
  d.script_zones.push_back(ScriptZone{0, 0, 5, 6, 70, 80, "talk.txt", "hello", 300, 0});
  Waypoint w;
  w.x = 72;
  w.y = 72;
  w.links[0] = 1;
  w.links[3] = 0;
  d.waypoints.push_back(w);
  d.triggers.push_back(TriggerZone{1, 96, 96, 48, 96, 3000, 0, "show_tip 'It\\'s here'\r\nexit_to_menu"});
  // A lone CR and a lone LF: a writer that turned line breaks into CR LF would change these bytes.
  d.triggers.push_back(TriggerZone{1, 0, 0, 48, 48, 0, 0, "one\rodd\nbreaks"});
  d.sound_points.push_back(SoundPointRecord{10, 20, "wind.wav", -2, 0, 0, 0});
  return d;
}

}  // namespace

TEST(MapSource, EveryRecordSurvivesDecompileAndCompile) {
  const MapFileData d = Everything();
  std::vector<std::string> dropped;
  const std::string text = WriteMapSource(d, &dropped);
  EXPECT_TRUE(dropped.empty());
  const MapFileData back = ParseMapSource(text, "everything.toml");
  EXPECT_EQ(EncodeMapFile(back), EncodeMapFile(d));
  // Writing the parsed map again must give the same text, so repeated conversions cannot drift.
  EXPECT_EQ(WriteMapSource(back), text);
}

TEST(MapSource, ShippedMapsRoundTrip) {
  int maps = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(FERRODUNE_MAP_SOURCES)) {
    if (e.path().extension() != ".toml") continue;
    ++maps;
    const MapFileData d = ParseMapSource(ReadText(e.path()), e.path().string());
    const std::vector<uint8_t> bytes = EncodeMapFile(d);
    MapFileData decoded;
    // The steps below read the decoded map, so a failed decode ends the test here.
    ASSERT_EQ(DecodeMapFile(bytes, decoded).result, MapDecodeResult::Ok) << e.path();
    std::vector<std::string> dropped;
    const MapFileData again = ParseMapSource(WriteMapSource(decoded, &dropped), "decompiled");
    EXPECT_TRUE(dropped.empty()) << e.path();
    EXPECT_EQ(EncodeMapFile(again), bytes) << e.path();
    if (d.header.kind == kVersusMapKind) {
      EXPECT_GE(d.starts.size(), 2u) << e.path();  // versus pilots start with a bomb of their own
      continue;
    }
    // Every map leaves player 1 a bomb to pick up: the limit starts at 0.
    bool p1 = false, free_bomb = false;
    for (int c = 0; c < 17; ++c)
      for (int r = 0; r < 13; ++r) {
        p1 = p1 || d.cell(c, r).object_code == 1;
        // A laid bonus of kind 0 counts unless the cell also holds object 4, a destructible wall,
        // or object 21. The permission without lay is not enough.
        free_bomb = free_bomb || (d.bonus_at(c, r).lay && d.bonus_at(c, r).allowed[0] &&
                                  d.cell(c, r).object_code != 4 && d.cell(c, r).object_code != 21);
      }
    EXPECT_TRUE(p1) << e.path();
    EXPECT_TRUE(free_bomb) << e.path();
  }
  // Without this floor the test would pass on an empty folder, where the loop body never runs.
  EXPECT_GE(maps, 4);
}

TEST(MapSource, MistakesNameTheirPlace) {
  const std::string good = WriteMapSource(RingMap(2));
  struct Case {
    const char* what;
    std::string from, to, message;
  };
  // The short row is matched together with the closing bracket, because the top row of the ring
  // reads the same. It loses one of its 17 cells, and the error counts rows from 0, so the bottom
  // row is row 12.
  const std::vector<Case> cases = {
      {"unknown key", "[map]\n", "[map]\ncolour = 1\n", "unknown key 'colour'"},
      {"bad kind", "kind = \"training\"", "kind = \"arcade\"", "kind must be"},
      {"short row", "\"#.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #..\",\n]",
       "\"#.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #.. #..\",\n]", "row 12: needs 17 cells"},
      {"unknown tile", "\"#.. ... .1.", "\"#.. Q.. .1.", "tile 'Q' is not in [tiles]"},
      {"unknown object", ".1.", ".Z.", "unknown object 'Z'"},
      {"long title", "title = \"Ring\"", "title = \"" + std::string(31, 'x') + "\"", "longer than 30"},
      {"broken toml", "[map]", "[map", "decompiled.toml:3:"},  // line of the header
  };
  for (const Case& c : cases) {
    std::string text = good;
    const size_t at = text.find(c.from);
    // If the writer's layout changes, the edit finds nothing to replace; stop here instead of
    // parsing an unspoiled map.
    ASSERT_NE(at, std::string::npos) << c.what;
    text.replace(at, c.from.size(), c.to);
    try {
      ParseMapSource(text, "decompiled.toml");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const MapSourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
  // A trigger text over 255 bytes once its line breaks are CR LF.
  std::string text = good + "\n[[trigger]]\ncells = [1, 1, 1, 1]\ntext = '''\n" + std::string(200, 'a') + "\n" +
                     std::string(53, 'b') + "\n'''\n";
  // The letters and two line breaks come to 200 + 53 + 2 = 255 bytes with LF, but 257 with CR LF,
  // so the limit has to be applied after the conversion.
  EXPECT_THROW(ParseMapSource(text, "t.toml"), MapSourceError);
}

TEST(MapSource, VersusStartsReadBackAndTheirMistakesAreNamed) {
  std::string versus = WriteMapSource(RingMap(2));
  // 17 is the length of the replaced text, quotes included.
  versus.replace(versus.find("kind = \"training\""), 17, "kind = \"versus\"");
  // Appends one start table per cell to a copy of the base text. List order becomes start order,
  // and messages count the starts from 1.
  auto with = [&](const std::string& base, std::initializer_list<const char*> cells) {
    std::string t = base;
    for (const char* c : cells) t += std::string("\n[[start]]\ncell = ") + c + "\n";
    return t;
  };
  const MapFileData d = ParseMapSource(with(versus, {"[1, 1]", "[15, 11]", "[1, 11]"}), "v.toml");
  ASSERT_EQ(d.starts.size(), 3u);
  EXPECT_EQ(d.starts[1], (VersusStart{15, 11}));
  EXPECT_EQ(ParseMapSource(WriteMapSource(d), "again.toml").starts, d.starts);
  struct Case {
    const char* what;
    std::string text, message;
  };
  // One and five starts lie just outside the permitted 2 to 4, and row 13 is the first one past
  // the 13 rows of the grid.
  const std::vector<Case> cases = {
      {"starts on a training map", with(WriteMapSource(RingMap(2)), {"[1, 1]", "[2, 1]"}), "only versus maps"},
      {"one start", with(versus, {"[1, 1]"}), "needs 2 to 4 starts"},
      {"five starts", with(versus, {"[1, 1]", "[2, 1]", "[3, 1]", "[4, 1]", "[5, 1]"}), "needs 2 to 4 starts"},
      {"row outside", with(versus, {"[1, 1]", "[1, 13]"}), "row must lie in 0..12"},
      {"shared cell", with(versus, {"[1, 1]", "[1, 1]"}), "shares its cell with start 1"},
  };
  for (const Case& c : cases) {
    try {
      ParseMapSource(c.text, "v.toml");
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const MapSourceError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
  }
}
