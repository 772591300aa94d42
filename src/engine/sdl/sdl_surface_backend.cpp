#include "engine/sdl/sdl_surface_backend.h"

#include <SDL.h>

#include "engine/raster/raster_backend.h"
#include "engine/screen_size.h"
#include "engine/sdl/presentation.h"

namespace {

class SdlSurfaceBackend final : public RasterBackend {
 public:
  SdlSurfaceBackend(SDL_Window* window, Presentation* presentation) : window_(window), presentation_(presentation) {}
  ~SdlSurfaceBackend() override { SdlSurfaceBackend::Finalize(); }

  void Finalize() override {
    RasterBackend::Finalize();
    if (frame_ != nullptr) SDL_FreeSurface(frame_);
    frame_ = nullptr;
  }

 protected:
  bool offscreen() const override { return false; }

  // The finished picture goes straight into the window's own pixels, scaled
  // into its place when the window is not 800x600; the rest stays black.
  // A resize (or a new place from the platform) leaves the window's pixels
  // blank or cut: the same picture goes up again at once, not when it next changes.
  bool OutputChanged() const override {
    if (presentation_ == nullptr) return false;
    if (presentation_->out_w == 0 || presentation_->out_h == 0) return true;
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return w != presentation_->out_w || h != presentation_->out_h;
  }

  void ShowFrame() override {
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen == nullptr) return;
    if (frame_ == nullptr) {
      // Seen as XRGB: the same bytes, and the format a window surface has, which the smooth stretch needs.
      frame_ = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(raster()->pixels()), kScreenWidth,
                                                  kScreenHeight, 32, kScreenWidth * 4, SDL_PIXELFORMAT_RGB888);
      if (frame_ == nullptr) return;
      SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    const ScaleFilter filter = presentation_ != nullptr ? presentation_->filter : ScaleFilter::Smooth;
    const Viewport v = FitPicture(screen->w, screen->h, filter);
    if (presentation_ != nullptr) {
      presentation_->viewport = v;
      presentation_->out_w = screen->w;
      presentation_->out_h = screen->h;
    }
    SDL_Rect dst{v.x, v.y, v.w, v.h};
    if (v.w != screen->w || v.h != screen->h) SDL_FillRect(screen, nullptr, 0);  // the bars
    if (v.w == kScreenWidth && v.h == kScreenHeight) {
      SDL_BlitSurface(frame_, nullptr, screen, &dst);
    } else if (filter == ScaleFilter::Smooth && screen->format->format == frame_->format->format) {
      SDL_SoftStretchLinear(frame_, nullptr, screen, &dst);
    } else {
      SDL_BlitScaled(frame_, nullptr, screen, &dst);  // nearest: whole multiples stay sharp
    }
    SDL_UpdateWindowSurface(window_);
  }

 private:
  SDL_Window* window_;
  Presentation* presentation_;
  SDL_Surface* frame_ = nullptr;  // the raster's pixels, as SDL sees them
};

}  // namespace

std::unique_ptr<RenderBackend> MakeSdlSurfaceBackend(SDL_Window* window, Presentation* presentation) {
  return std::make_unique<SdlSurfaceBackend>(window, presentation);
}
