/*
 * Wraps a raster backend and leaves out clears, scene brackets, triangles, presents and layer
 * captures while `draw` is false. Textures, layers, clip and smoothing still go through, so
 * handles and state are right when drawing resumes. A layer captured earlier gets no new content
 * during skipped frames.
 */
#pragma once
// Lets the rasterizer skip the frames nobody looks at. The game still runs its
// whole frame, so what it counts and draws from stays the same.
#include <memory>
#include <string>
#include <vector>

#include "engine/raster/raster_backend.h"

class FrameGate : public RenderBackend {
 public:
  // Takes ownership; the pointer must not be null, since calls are forwarded without a check.
  explicit FrameGate(std::unique_ptr<RasterBackend> inner) : inner_(std::move(inner)) {}
  RasterBackend& inner() { return *inner_; }
  // Change it between frames: a flip from true to false after BeginScene would leave the inner
  // backend with a scene begun and not ended.
  bool draw = true;

  bool Initialize(bool vsync, std::string& error) override { return inner_->Initialize(vsync, error); }
  void Finalize() override { inner_->Finalize(); }
  int CreateTexture(int width, int height, const uint32_t* argb) override {
    return inner_->CreateTexture(width, height, argb);
  }
  void DestroyTexture(int texture) override { inner_->DestroyTexture(texture); }
  void Clear(Colour colour) override {
    if (draw) inner_->Clear(colour);
  }
  void BeginScene() override {
    if (draw) inner_->BeginScene();
  }
  void EndScene() override {
    if (draw) inner_->EndScene();
  }
  void Present() override {
    if (draw) inner_->Present();
  }
  void SetClip(const Rect* rect) override { inner_->SetClip(rect); }
  void SetSmooth(bool smooth) override { inner_->SetSmooth(smooth); }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) override {
    if (draw) inner_->DrawTriangles(texture, v, count, blend);
  }
  bool ReadPixels(std::vector<uint32_t>& argb) override { return inner_->ReadPixels(argb); }
  int CreateLayer() override { return inner_->CreateLayer(); }
  void CaptureLayer(int layer) override {
    if (draw) inner_->CaptureLayer(layer);
  }
  uint64_t LayerCaptures(int layer) const override { return inner_->LayerCaptures(layer); }
  std::string Describe() const override { return inner_->Describe(); }
  int MaxTextureSize() const override { return inner_->MaxTextureSize(); }

 private:
  std::unique_ptr<RasterBackend> inner_;
};
