/*
 * Records a frame's draw calls in frame_, rasterizes them at EndScene if the frame needs drawing,
 * and passes the result to ShowFrame at Present. EndScene has to come before Present, because it
 * settles whether the picture is new. The rasterizer lives from Initialize to Finalize; without
 * it, creating a texture returns 0 and ReadPixels returns false.
 */
#include "engine/raster/raster_backend.h"

#include <cstdlib>
#include <exception>

#include "engine/screen_size.h"
#include "formats/bitmap.h"
#include "formats/file_io.h"

RasterBackend::~RasterBackend() { RasterBackend::Finalize(); }

bool RasterBackend::Initialize(bool, std::string&) {
  // FERRODUNE_RASTER_THREADS=1 draws on the game thread alone, for profiling.
  const char* threads = std::getenv("FERRODUNE_RASTER_THREADS");
  // 0 lets SoftRaster choose the thread count; atoi also yields 0 for text that is no number.
  raster_ = std::make_unique<SoftRaster>(kScreenWidth, kScreenHeight, threads != nullptr ? std::atoi(threads) : 0);
  name_ = std::string("own software rasterizer (") + raster_->span_kind() + ", " + std::to_string(raster_->threads()) +
          (raster_->threads() == 1 ? " thread" : " threads") + (offscreen() ? ", offscreen)" : ")");
  return true;
}

void RasterBackend::Finalize() { raster_.reset(); }

int RasterBackend::CreateTexture(int width, int height, const uint32_t* argb) {
  if (raster_ == nullptr) return 0;
  frame_.TexturesChanged();
  return raster_->CreateTexture(width, height, argb);
}

int RasterBackend::CreateLayer() {
  if (raster_ == nullptr) return 0;
  frame_.TexturesChanged();
  return raster_->CreateLayer();
}

void RasterBackend::DestroyTexture(int texture) {
  if (raster_ == nullptr) return;
  raster_->DestroyTexture(texture);
  // The next frame may still name this handle and so hash like the last, though that draw now does
  // nothing.
  frame_.TexturesChanged();
}

void RasterBackend::EndScene() {
  // NeedsDrawing stands first so that its bookkeeping runs even without a rasterizer.
  if (frame_.NeedsDrawing() && raster_ != nullptr)
    raster_->Render(frame_.ops().data(), frame_.ops().size(), frame_.vertices().data());
  // Needed for skipped frames too, or the next frame's steps would be added to these.
  frame_.Forget();
}

void RasterBackend::Present() {
  // Taking the flag also resets it, so a second Present with no EndScene in between shows the
  // picture again.
  const bool new_picture = frame_.TakeNeedsPresent();
  if ((new_picture || OutputChanged()) && raster_ != nullptr) ShowFrame();
}

bool RasterBackend::ReadPixels(std::vector<uint32_t>& argb) {
  if (raster_ == nullptr) return false;
  argb.assign(raster_->pixels(), raster_->pixels() + static_cast<size_t>(kScreenWidth) * kScreenHeight);
  return true;
}

std::string RasterBackend::Describe() const {
  return "renderer " + name_ + ", max texture " + std::to_string(kMaxTexture);
}

bool RasterBackend::SaveScreenshot(const std::string& path) {
  std::vector<uint32_t> argb;
  return ReadPixels(argb) && WriteScreenshotPng(path, argb, kScreenWidth, kScreenHeight);
}

std::unique_ptr<RasterBackend> MakeRasterBackend() { return std::make_unique<RasterBackend>(); }

bool WriteScreenshotPng(const std::string& path, const std::vector<uint32_t>& argb, int width, int height) {
  // Widened before multiplying, so large sizes don't overflow int. A longer buffer is accepted and
  // its tail ignored.
  if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height) return false;
  TBitmapExAJPG picture;
  picture.width = width;
  picture.height = height;
  picture.bits = 24;  // the buffer's alpha means nothing
  picture.pixels.assign(argb.begin(), argb.begin() + static_cast<std::ptrdiff_t>(width) * height);
  try {
    WriteFileAtomic(path, EncodePng(picture));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}
