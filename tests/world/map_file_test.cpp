/*
 * Checks the map file codec on plain, unscrambled bytes. A file is a 13-byte magic followed by
 * sections, each with a 12-byte header (six-byte tag, 16-bit count, 32-bit length, low byte first)
 * and its payload. Some tests encode a full map and decode it again, while others assemble bytes
 * from Magic and AppendHeader to reach shapes the encoder would not write. Most round trips are
 * compared as bytes, which also pins section order and sizes. The last test unscrambles the maps
 * in the data folder and puts them through the same round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "map_fixture.h"

namespace {

// A map with one record of every kind and every field away from its default.
MapFileData FullMap() {
  // The base map already brings walls and a player start. Scenery, waypoint and texture refer to
  // index 0, which exists in this map.
  MapFileData d = RingMap(2);
  d.header.title2 = "second";
  d.header.background = "bg_sand.jpg";
  d.header.tile_set = "tiles_sand.tga";
  d.header.rain_allowed = 1;
  d.header.fog_allowed = 1;
  d.cell(17, 13) = FileCell{1, 2, 3, 4, 5, 6};  // the spare column and row survive a round trip
  d.has_bonus = true;
  d.bonus_at(3, 4).lay = 1;
  d.bonus_at(3, 4).allowed[20] = 1;
  d.has_devel = true;
  d.devel.bytes[0] = 1;
  d.devel.bytes[2] = 1;
  d.textures.push_back(TextureRecord{"rock.tga", 0, 256, 256, 64, 64});
  SceneryItem s;
  s.texture = 0;
  s.layer = 3;
  s.angle = 17;
  s.x = -5;
  s.dy = 9;
  s.cycle_colours[9] = 0x123456;
  // 300 needs more than one byte and -4 needs a sign, so a field read too narrow or as unsigned
  // shows up as a difference.
  s.src_y_channel = AnimChannel{1, 2, 0, 300, -4, 7};
  // 1.5 and -2.25 have exact binary forms, so plain equality still holds after the round trip.
  s.corners[3] = SceneryCorner{1.5f, -2.25f, 0xff00ff00u};
  s.repeat_y = 3;
  d.scenery.push_back(s);
  d.script_zones.push_back(ScriptZone{1, 0, 48, 96, 48, 48, "intro.txt", "start", 500, 0});
  Waypoint w;
  w.x = 100;
  w.y = 120;
  w.links[0] = 0;
  d.waypoints.push_back(w);
  d.triggers.push_back(
      TriggerZone{1, 700, 500, 48, 48, 0, 0, "end_mission 'Well done' 'data\\maps\\single\\Map_002.map'"});
  d.sound_points.push_back(SoundPointRecord{200, 300, "wind.wav", 3, 0, 0, 0});
  d.starts = {VersusStart{1, 1}, VersusStart{15, 11}};
  return d;
}

std::vector<uint8_t> Magic() {
  std::vector<uint8_t> b(kMapMagic, kMapMagic + 12);
  b.push_back(0);
  return b;
}

// Takes count and length as given, without checking them against the payload, so that damaged
// headers can be built. 40000 is 0x9C40 and goes out as 40 9C; a length of -12 goes out as F4 FF
// FF FF.
void AppendHeader(std::vector<uint8_t>& b, const char* tag, uint16_t count, int32_t length) {
  char t[6] = {};
  // The loop stops at the end of a short tag and leaves zeros as padding; a sixth character would
  // leave no room for a terminator.
  for (int i = 0; i < 6 && tag[i] != 0; ++i) t[i] = tag[i];
  b.insert(b.end(), t, t + 6);
  b.push_back(static_cast<uint8_t>(count));
  b.push_back(static_cast<uint8_t>(count >> 8));
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i)));
}

}  // namespace

TEST(MapFile, RecordSizesAndRoundTrip) {
  const MapFileData d = FullMap();
  const std::vector<uint8_t> bytes = EncodeMapFile(d);
  // Each bracket is a section header plus its payload: one record each, except for the two starts
  // of two bytes. With the magic this comes to 8429 bytes.
  const size_t expected = 13 + (12 + 1641) + (12 + 5544) + (12 + 73) + (12 + 253) + (12 + 148) + (12 + 32) +
                          (12 + 281) + (12 + 280) + (12 + 2 * 2) + (12 + 40);
  EXPECT_EQ(bytes.size(), expected);
  MapFileData back;
  const MapDecodeStatus st = DecodeMapFile(bytes, back);
  ASSERT_EQ(st.result, MapDecodeResult::Ok) << st.error;
  EXPECT_EQ(back, d);
  // Encoding again catches a value that both the decoder and the comparison above would miss.
  EXPECT_EQ(EncodeMapFile(back), bytes);
}

TEST(MapFile, UnknownSectionSkippedAndEmptyListAddsNothing) {
  std::vector<uint8_t> b = Magic();
  // The count of 3 says nothing about the size of an unknown record, so only the length of 10 can
  // carry the reader to the next section.
  AppendHeader(b, "extra", 3, 10);
  b.insert(b.end(), 10, 0xAB);
  AppendHeader(b, "scenr", 0, 0);
  const std::vector<uint8_t> tex = EncodeMapFile(FullMap());
  // Borrow the texture section of a full map (walls, bonus, then textu).
  const size_t at = 13 + 12 + 1641 + 12 + 5544;
  // The slice starts at offset 7222 and takes the 12-byte header together with the single 73-byte
  // record.
  b.insert(b.end(), tex.begin() + static_cast<long>(at), tex.begin() + static_cast<long>(at + 12 + 73));
  MapFileData d;
  const MapDecodeStatus st = DecodeMapFile(b, d);
  ASSERT_EQ(st.result, MapDecodeResult::Ok) << st.error;
  // Only the extra section counts as unknown; the empty scenery list is known and merely adds no
  // items.
  EXPECT_EQ(d.unknown_sections, 1);
  EXPECT_TRUE(d.scenery.empty());
  ASSERT_EQ(d.textures.size(), 1u);
  EXPECT_EQ(d.textures[0].name, "rock.tga");
}

TEST(MapFile, DamagedInputStopsAtTheDamage) {
  const std::vector<uint8_t> full = EncodeMapFile(FullMap());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Keeps 1000 of the 1641 payload bytes.
  cases.push_back({"walls payload cut short", std::vector<uint8_t>(full.begin(), full.begin() + 13 + 12 + 1000)});
  cases.push_back({"section header cut short", std::vector<uint8_t>(full.begin(), full.begin() + 13 + 7)});
  {
    std::vector<uint8_t> b = Magic();
    // 40000 records of 281 bytes would need over 11 million bytes and only one record follows. The
    // length of 0 gives no hint of that, so the count has to be checked against the bytes left.
    AppendHeader(b, "trigg", 40000, 0);
    b.insert(b.end(), 281, 0);
    cases.push_back({"count overruns the file", b});
  }
  {
    std::vector<uint8_t> b = Magic();
    // A reader that simply added this length would step back over the 12 header bytes and meet the
    // same section again without end.
    AppendHeader(b, "junk", 0, -12);
    b.insert(b.end(), 100, 0);
    cases.push_back({"negative length", b});
  }
  {
    std::vector<uint8_t> b = Magic();
    // Adding this length to an offset in a signed 32-bit number would overflow before any
    // comparison with the file size.
    AppendHeader(b, "junk", 0, 0x7fffffff);
    cases.push_back({"length past the end", b});
  }
  {
    std::vector<uint8_t> b = Magic();
    AppendHeader(b, "bonus", 1, 5544);
    b.insert(b.end(), 5543, 1);
    cases.push_back({"bonus one byte short", b});
  }
  for (const Case& c : cases) {
    MapFileData d;
    const MapDecodeStatus st = DecodeMapFile(c.bytes, d);
    EXPECT_EQ(st.result, MapDecodeResult::Damaged) << c.what;
    EXPECT_FALSE(st.error.empty()) << c.what;
  }
}

TEST(MapFile, MagicIsCheckedUpToItsNul) {
  std::vector<uint8_t> b = Magic();
  EXPECT_TRUE(HasMapMagic(b));
  b[12] = 'X';  // the 13th byte is not part of the text
  EXPECT_TRUE(HasMapMagic(b));
  b[3] = 'x';
  EXPECT_FALSE(HasMapMagic(b));
  // Twelve bytes hold the whole text, but a file shorter than the 13-byte magic is still refused.
  EXPECT_FALSE(HasMapMagic(std::vector<uint8_t>(b.begin(), b.begin() + 12)));
}

TEST(MapFile, OverlongStringLengthIsCutToTheField) {
  std::vector<uint8_t> b = EncodeMapFile(FullMap());
  // The title's length byte sits after the section header, 2 reserved bytes and the kind.
  b[13 + 12 + 3] = 200;
  MapFileData d;
  ASSERT_EQ(DecodeMapFile(b, d).result, MapDecodeResult::Ok);
  // The length byte claims 200 characters. Without the cut to the 30 that the field holds, the
  // title would run on into the fields behind it.
  EXPECT_EQ(d.header.title.size(), 30u);
  EXPECT_EQ(d.header.title.substr(0, 4), "Ring");
}

// Every byte of every record kind, not only the fields a test thought of, goes
// through a read and a write unchanged. Texts hold a length that fits and zeros
// after it, since those are the only bytes the format drops.
TEST(MapFile, EveryRecordKindReadsAndWritesBackByteForByte) {
  // A text field by the offset of its length byte and the number of characters it can hold. The
  // characters follow directly, so the next field can start at + 1 + length, as 3 and 34 do in the
  // walls.
  struct Text {
    size_t at;
    int length;
  };
  struct Case {
    const char* tag;
    uint16_t count;
    int size;
    std::vector<Text> texts;
  };
  const Case cases[] = {
      {"walls", 1, kWallsPayloadSize, {{3, 30}, {34, 30}, {65, 30}, {96, 30}}},
      {"bonus", 1, kBonusPayloadSize, {}},
      {"textu", 2, kTextureRecordSize, {{0, 60}}},
      {"scenr", 2, kSceneryItemSize, {}},
      {"scrip", 2, kScriptZoneSize, {{18, 60}, {79, 60}}},
      {"waypo", 2, kWaypointSize, {}},
      {"trigg", 2, kTriggerZoneSize, {{25, 255}}},
      {"sound", 2, kSoundPointSize, {{8, 255}}},
      {"devel", 1, kDevelPayloadSize, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    std::vector<uint8_t> payload;
    for (int r = 0; r < c.count; ++r) {
      std::vector<uint8_t> rec(static_cast<size_t>(c.size));
      // 131 is odd, so 256 neighbouring bytes all differ, and the step of 29 sets the two records
      // apart. A swapped or dropped field therefore changes the output. Record 0 starts 7, 138,
      // 13.
      for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(i * 131 + 7 + r * 29);
      for (const Text& t : c.texts) {
        // Brings the pattern byte into the range of the field. For the first walls text, 3 * 131 +
        // 7 = 400 is stored as 144, and 144 % 31 gives 20 characters with 10 zeros after them.
        const uint8_t length = static_cast<uint8_t>(rec[t.at] % (t.length + 1));
        rec[t.at] = length;
        std::fill(rec.begin() + static_cast<long>(t.at + 1 + length),
                  rec.begin() + static_cast<long>(t.at + 1 + static_cast<size_t>(t.length)), 0);
      }
      payload.insert(payload.end(), rec.begin(), rec.end());
    }
    // The writer always starts with a walls section; lead with a known one unless walls is the case.
    std::vector<uint8_t> bytes = Magic();
    std::vector<uint8_t> walls = EncodeMapFile(FullMap());
    // Walls is the first section, so cutting here leaves the magic and one complete walls section.
    walls.resize(13 + 12 + kWallsPayloadSize);
    if (std::string(c.tag) != "walls") bytes.assign(walls.begin(), walls.end());
    AppendHeader(bytes, c.tag, c.count, static_cast<int32_t>(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    MapFileData d;
    const MapDecodeStatus st = DecodeMapFile(bytes, d);
    ASSERT_EQ(st.result, MapDecodeResult::Ok) << st.error;
    EXPECT_EQ(d.unknown_sections, 0);
    // Holds only if the writer leaves out the sections that were not read.
    EXPECT_EQ(EncodeMapFile(d), bytes);
  }
}

// The maps the game ships, as compiled into the data folder, read and write back unchanged.
TEST(MapFile, CompiledMapsReadAndWriteBackByteForByte) {
  int maps = 0;
  const std::filesystem::path folder = std::filesystem::path(FERRODUNE_TEST_DATA) / "maps";
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.path().extension() != ".map") continue;
    SCOPED_TRACE(e.path().string());
    ++maps;
    std::ifstream in(e.path(), std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Must come before decoding, because the magic is scrambled along with the rest.
    UnscrambleBytes(bytes, scramble_keys::kMap);
    MapFileData d;
    ASSERT_EQ(DecodeMapFile(bytes, d).result, MapDecodeResult::Ok);
    EXPECT_EQ(EncodeMapFile(d), bytes);
  }
  // Without this an empty folder would pass, as the loop would have checked nothing.
  EXPECT_GE(maps, 4);
}
