// Files that are not what they seem: a FIFO, a device or a huge file in place
// of a data file must neither hang the game nor swallow its memory.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "formats/file_io.h"
#include "progression/gamedata_save_load.h"
#include "shell/paths.h"
#include "test_support.h"
#include "world/map_file.h"
#include "world/map_save_load.h"

namespace {

// Uses EXPECT_EQ because the ASSERT macros return without a value and cannot be used in a function
// that returns a string. Nothing ever opens the FIFO for writing, so a plain blocking open for
// reading would hang the test.
std::string MakeFifo(const TempDir& d, const std::string& name) {
  const std::string p = d.path() + "/" + name;
  EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
  return p;
}

}  // namespace

TEST(SpecialFiles, OnlyRegularFilesWithinTheirCapAreRead) {
  TempDir d;
  struct Case {
    std::string path;
    size_t cap;
    bool prefix;
    FileReadStatus want;
    size_t bytes;
  };
  // The link is followed, so the type of its target decides; /dev/zero never ends, and reading it
  // to the end would not finish.
  std::filesystem::create_symlink("/dev/zero", d.path() + "/zero");
  const std::string fifo = MakeFifo(d, "fifo");
  const std::string small = d.Write("small", "0123456789");
  // The cap is inclusive: the ten-byte file passes at 10 and is too large at 9. With prefix set, a
  // longer file is cut instead, so a cap of 4 gives 0123 and a cap of 0 gives an empty success.
  const Case cases[] = {
      {fifo, 100, false, FileReadStatus::NotRegular, 0},
      {d.path() + "/zero", 100, false, FileReadStatus::NotRegular, 0},
      {d.path() + "/zero", 100, true, FileReadStatus::NotRegular, 0},
      {d.path(), 100, false, FileReadStatus::NotRegular, 0},
      {d.path() + "/none", 100, false, FileReadStatus::Missing, 0},
      {small, 10, false, FileReadStatus::Ok, 10},
      {small, 9, false, FileReadStatus::TooLarge, 0},
      {small, 4, true, FileReadStatus::Ok, 4},
      {small, 0, true, FileReadStatus::Ok, 0},
  };
  for (const Case& c : cases) {
    // The marker text shows that a refused read leaves the caller's string as it was.
    std::string out = "untouched";
    EXPECT_EQ(ReadRegularFile(c.path, c.cap, out, c.prefix), c.want) << c.path << " cap " << c.cap;
    if (c.want == FileReadStatus::Ok)
      EXPECT_EQ(out, std::string("0123456789").substr(0, c.bytes));
    else
      EXPECT_EQ(out, "untouched");
  }
  EXPECT_THROW(ReadFileBytes(fifo), std::runtime_error);
  EXPECT_THROW(ReadFileBytes(small, 5), std::runtime_error);
  std::string text;
  EXPECT_FALSE(ReadWholeFile(fifo, text));
}

TEST(SpecialFiles, ProgressFileReadsOnlyItsRecord) {
  struct Case {
    const char* what;
    int kind;  // 0 FIFO, 1 link to /dev/zero, 2 oversized file
    uint8_t rank;
  };
  for (const Case& c : {Case{"fifo", 0, 0}, Case{"/dev/zero", 1, 0}, Case{"oversized", 2, 5}}) {
    TestGame t;
    t.g.state.profile_name = "ann";
    const std::string path = t.g.Path(ProgressFilePath("ann"));
    if (c.kind == 0) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (c.kind == 1) {
      std::filesystem::create_symlink("/dev/zero", path);
    } else {
      std::string bytes(kProgressRecordSize + 5000, '\x07');
      // Only the first byte is 5 and the rest are 7, so rank 5 together with a last byte of 7
      // proves that the record was filled to its end and the 5000 extra bytes were ignored.
      bytes[0] = 5;
      t.dir.Write("data/gdata.bin.ann", bytes);
    }
    LoadProgress(t.g);
    // For the FIFO and the device, the progress must stay at zero from the rank to the last byte.
    EXPECT_EQ(t.g.progress.rank_level(), c.rank) << c.what;
    EXPECT_EQ(t.g.progress.bytes.back(), c.kind == 2 ? 7 : 0) << c.what;
  }
}

TEST(SpecialFiles, MapListSkipsAFifoNamedLikeAMap) {
  TestGame t;
  std::filesystem::create_directories(t.dir.path() + "/data/maps/single");
  const std::string fifo = t.dir.path() + "/data/maps/single/Map_009.map";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  MapHeader header;
  // The name is that of an ordinary map, so both readers have to refuse the file for what it is,
  // and without waiting on it.
  EXPECT_FALSE(ReadMapHeader(t.g, "data\\maps\\single\\Map_009.map", header));
  EXPECT_FALSE(ReadMapFile(t.g, "data\\maps\\single\\Map_009.map"));
}
