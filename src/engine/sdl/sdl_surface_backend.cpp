#include "engine/sdl/sdl_surface_backend.h"

#include <SDL.h>

#include "engine/raster/raster_backend.h"
#include "engine/screen_size.h"

namespace {

class SdlSurfaceBackend final : public RasterBackend {
 public:
  explicit SdlSurfaceBackend(SDL_Window* window) : window_(window) {}
  ~SdlSurfaceBackend() override { SdlSurfaceBackend::Finalize(); }

  void Finalize() override {
    RasterBackend::Finalize();
    if (frame_ != nullptr) SDL_FreeSurface(frame_);
    frame_ = nullptr;
  }

 protected:
  bool offscreen() const override { return false; }

  // The finished picture goes straight into the window's own pixels,
  // stretched when the window is not 800x600 (the full-screen window).
  void ShowFrame() override {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return;
    if (frame_ == nullptr) {
      frame_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(raster()->pixels()), kScreenWidth,
                                                  kScreenHeight, 32, kScreenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
      if (frame_ == nullptr) return;
      SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    if (screen->w == kScreenWidth && screen->h == kScreenHeight)
      SDL_BlitSurface(frame_, nullptr, screen, nullptr);
    else
      SDL_BlitScaled(frame_, nullptr, screen, nullptr);
    SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_;
  SDL_Surface* frame_ = nullptr;  // the raster's pixels, as SDL sees them
};

}  // namespace

std::unique_ptr<RenderBackend> MakeSdlSurfaceBackend(SDL_Window* window) {
  return std::make_unique<SdlSurfaceBackend>(window);
}
