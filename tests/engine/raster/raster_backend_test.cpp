/*
 * Runs the raster backend behind a real EngineDevice and reads the finished picture back, from
 * memory and from a saved PNG. Each test draws whole frames through the device, from BeginScene to
 * Present, before it looks at pixels. Colours go in through MakeColour and come back as
 * 0xAARRGGBB.
 */
#include "engine/raster/raster_backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/colour.h"
#include "engine/device.h"
#include "engine/rect.h"
#include "engine/screen_size.h"
#include "formats/bitmap.h"
#include "formats/temp_dir.h"

namespace {

class RasterBackendTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    auto backend = MakeRasterBackend();
    // The plain pointer has to be taken before the move, which empties `backend`. The device owns
    // the object from then on, so raster_ is valid only as long as device_ lives.
    raster_ = backend.get();
    device_ = std::make_unique<EngineDevice>(std::move(backend));
    ASSERT_TRUE(device_->Initialize());
  }
  // One frame: the whole buffer in `background`, a square of `square` at 10..20.
  void DrawFrame(Colour background, Colour square) {
    device_->BeginScene();
    device_->Clear(background);
    device_->FillRect({10, 10, 20, 20}, square, 0);
    device_->EndScene();
    device_->Present();
  }
  uint32_t PixelAt(int x, int y) {
    std::vector<uint32_t> argb;
    EXPECT_TRUE(raster_->ReadPixels(argb));
    // Rows follow each other from the top. If the read delivers too few pixels, at() throws
    // instead of reading past the end.
    return argb.at(static_cast<size_t>(y) * kScreenWidth + x);
  }

  RasterBackend* raster_ = nullptr;
  std::unique_ptr<EngineDevice> device_;
};

TEST_F(RasterBackendTest, DrawsFramesAndRepeatsTheLastOneUnchanged) {
  DrawFrame(MakeColour(0, 0, 255), MakeColour(255, 0, 0));
  EXPECT_EQ(PixelAt(0, 0), 0xff0000ffu);    // 0xAARRGGBB: blue
  EXPECT_EQ(PixelAt(15, 15), 0xffff0000u);  // red
  // The same frame again is skipped, and the picture stays.
  DrawFrame(MakeColour(0, 0, 255), MakeColour(255, 0, 0));
  EXPECT_EQ(PixelAt(15, 15), 0xffff0000u);
  DrawFrame(MakeColour(0, 0, 255), MakeColour(0, 255, 0));
  EXPECT_EQ(PixelAt(15, 15), 0xff00ff00u);
}

TEST_F(RasterBackendTest, ScreenshotHoldsThePictureInItsColours) {
  DrawFrame(MakeColour(10, 20, 30), MakeColour(200, 100, 50));
  ASSERT_TRUE(raster_->SaveScreenshot(Path("shot.png")));
  TBitmapExAJPG shot;
  shot.LoadFromFile(Path("shot.png"));
  ASSERT_EQ(shot.width, kScreenWidth);
  ASSERT_EQ(shot.height, kScreenHeight);
  // 10, 20, 30 is 0a, 14, 1e in hex, so swapped red and blue would show here.
  EXPECT_EQ(shot.At(0, 0), 0xff0a141eu);
  EXPECT_EQ(shot.At(15, 15), 0xffc86432u);
  EXPECT_FALSE(raster_->SaveScreenshot(Path("no such folder/shot.png")));
}

}  // namespace
