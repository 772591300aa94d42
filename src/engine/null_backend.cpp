#include "engine/engine.h"

namespace {

// Draws nothing; every texture creation succeeds so loads behave as on a real device.
class NullBackend final : public RenderBackend {
 public:
  bool Initialize(bool, std::string&) override { return true; }
  void Finalize() override {}
  int CreateTexture(int, int, const uint32_t*) override { return ++next_; }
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
  int next_ = 0;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeNullBackend() { return std::make_unique<NullBackend>(); }
