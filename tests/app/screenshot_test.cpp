#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/game_window.h"
#include "engine/scancodes.h"
#include "formats/bitmap.h"
#include "test_support.h"

namespace {

// A device whose picture is one colour, as a window's would be read back.
class PictureBackend final : public NullBackend {
 public:
  bool ReadPixels(std::vector<uint32_t>& argb) override {
    argb.assign(static_cast<size_t>(800) * 600, 0xff336699);
    argb[0] = 0xff000000;  // a corner that differs, so rows are not read upside down
    return true;
  }
};

std::vector<std::filesystem::path> Shots(const std::string& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) found.push_back(e.path());
  return found;
}

}  // namespace

TEST(Screenshot, F12SavesThePictureOncePerPressAndSaysWhere) {
  TempDir dir;
  EngineDevice device{std::make_unique<PictureBackend>()};
  NullPlatform platform;
  Game g{device, platform};
  g.roots.program_dir = g.roots.user_dir = dir.path();
  g.roots.data_dir = dir.path() + "/data";
  device.Initialize();

  FormKeyDown(g, scan::kF12, false, false);
  FormKeyDown(g, scan::kF12, false, false);  // the window system's key repeat: no second shot
  FormKeyUp(g, scan::kF12);
  const auto shots = Shots(dir.path() + "/screenshots");
  ASSERT_EQ(shots.size(), 1u);
  ASSERT_FALSE(g.console.output.empty());
  EXPECT_EQ(g.console.output[0], "Screenshot saved to " + shots[0].string());
  // And on screen, where the player is looking, by its file name.
  EXPECT_EQ(g.note, "Screenshot saved: " + shots[0].filename().string());
  EXPECT_GT(g.note_until_ms, platform.TickCountMs());

  std::ifstream in(shots[0], std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  TBitmapExAJPG picture;
  picture.LoadFromMemory(bytes.data(), bytes.size(), ".png");
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 600);
  EXPECT_EQ(picture.At(0, 0), 0xff000000u);
  EXPECT_EQ(picture.At(799, 599), 0xff336699u);

  // Pressed again within the same second: a second file beside the first.
  FormKeyDown(g, scan::kF12, false, false);
  EXPECT_EQ(Shots(dir.path() + "/screenshots").size(), 2u);
}

TEST(Screenshot, ADeviceThatCannotReadBackSaysSoAndWritesNothing) {
  TestGame t;
  t.g.roots.user_dir = t.dir.path();
  FormKeyDown(t.g, scan::kF12, false, false);
  EXPECT_TRUE(Shots(t.dir.path() + "/screenshots").empty());
  ASSERT_FALSE(t.g.console.output.empty());
  EXPECT_NE(t.g.console.output[0].find("cannot read its picture back"), std::string::npos);
}
