#pragma once
// Our rasterizer behind the backend interface, drawing into its own buffer:
// the frames of the headless runner, its screenshots and the benchmarks, with
// no window and no SDL. The window-surface presenter derives from it and shows
// the buffer at Present.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/raster/recorded_frame.h"
#include "engine/raster/soft_raster.h"
#include "engine/render_backend.h"

class RasterBackend : public RenderBackend {
 public:
  RasterBackend() = default;
  ~RasterBackend() override;

  bool Initialize(bool vsync, std::string& error) override;
  void Finalize() override;
  int CreateTexture(int width, int height, const uint32_t* argb) override;
  void DestroyTexture(int texture) override;
  void Clear(Colour colour) override { frame_.Clear(colour); }
  void BeginScene() override {}
  void EndScene() override;
  void Present() override;
  void SetClip(const Rect* rect) override { frame_.SetClip(rect); }
  void SetSmooth(bool smooth) override { frame_.SetSmooth(smooth); }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) override {
    frame_.DrawTriangles(texture, v, count, blend);
  }
  bool ReadPixels(std::vector<uint32_t>& argb) override;
  std::string Describe() const override;
  int MaxTextureSize() const override { return kMaxTexture; }
  int CreateLayer() override;
  void CaptureLayer(int layer) override { frame_.Capture(layer); }
  uint64_t LayerCaptures(int layer) const override { return raster_ != nullptr ? raster_->LayerCaptures(layer) : 0; }

  // The last drawn picture as a PNG file; false when there is none or it could not be written.
  bool SaveScreenshot(const std::string& path);

 protected:
  // Once per frame that differs from the last, or when the place it is shown in
  // changed (OutputChanged); offscreen the picture stays in the buffer.
  virtual void ShowFrame() {}
  // True when the picture must be shown again though it is the same: a window
  // that was resized holds none of it yet.
  virtual bool OutputChanged() const { return false; }
  virtual bool offscreen() const { return true; }
  const SoftRaster* raster() const { return raster_.get(); }

 private:
  static constexpr int kMaxTexture = 16384;
  std::unique_ptr<SoftRaster> raster_;
  RecordedFrame frame_;
  std::string name_;
};

std::unique_ptr<RasterBackend> MakeRasterBackend();

// Writes 0xAARRGGBB pixels as a PNG (alpha left out), whole or not at all. False on failure.
bool WriteScreenshotPng(const std::string& path, const std::vector<uint32_t>& argb, int width, int height);
