#pragma once
// What a device must do; everything else is built on these in EngineDevice.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/blend_mode.h"
#include "engine/colour.h"
#include "engine/rect.h"

struct Vertex {
  float x = 0, y = 0;  // back-buffer pixels
  float u = 0, v = 0;  // texture pixels
  Colour colour = 0xffffffff;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual bool Initialize(bool vsync, std::string& error) = 0;
  virtual void Finalize() = 0;
  // Pixels are 32-bit 0xAARRGGBB (bytes B, G, R, A), rows top first. 0 means failure.
  virtual int CreateTexture(int width, int height, const uint32_t* argb) = 0;
  virtual void DestroyTexture(int texture) = 0;
  virtual void Clear(Colour colour) = 0;
  virtual void BeginScene() = 0;
  virtual void EndScene() = 0;
  virtual void Present() = 0;
  virtual void SetClip(const Rect* rect) = 0;  // nullptr: whole buffer
  virtual void SetSmooth(bool smooth) = 0;
  // Triangles in `vertices` (a multiple of 3). texture 0 draws untextured.
  virtual void DrawTriangles(int texture, const Vertex* vertices, int count, BlendState blend) = 0;
  // The last presented (or current) back buffer as 0xAARRGGBB, 800x600; false if unsupported.
  virtual bool ReadPixels(std::vector<uint32_t>& argb) = 0;
  virtual std::string Describe() const = 0;  // renderer name and limits, for the console
  virtual int MaxTextureSize() const = 0;

  // Layers: opaque 800x600 textures that keep a picture drawn once (the arena's
  // ground and walls) to be copied into later frames. 0: this backend keeps
  // none, and the caller draws everything every frame.
  virtual int CreateLayer() { return 0; }
  // Copies the back buffer as drawn so far in this frame into the layer.
  virtual void CaptureLayer(int /*layer*/) {}
  // How many captures reached the layer: a frame that is never drawn captures nothing.
  virtual uint64_t LayerCaptures(int /*layer*/) const { return 0; }
};
