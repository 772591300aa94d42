#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render_backend.h"

// The null device: no window, draws do nothing, loads succeed with empty
// images. Tests derive from it to watch what is drawn.
class NullBackend : public RenderBackend {
 public:
  bool Initialize(bool, std::string&) override { return true; }
  void Finalize() override {}
  int CreateTexture(int, int, const uint32_t*) override { return ++next_texture_; }
  void DestroyTexture(int) override {}
  void Clear(Colour) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void Present() override {}
  void SetClip(const Rect*) override {}
  void SetSmooth(bool) override {}
  void DrawTriangles(int, const Vertex*, int, BlendState) override {}
  bool ReadPixels(std::vector<uint32_t>&) override { return false; }
  std::string Describe() const override { return "null device"; }
  int MaxTextureSize() const override { return 16384; }

 private:
  int next_texture_ = 0;
};
std::unique_ptr<RenderBackend> MakeNullBackend();
