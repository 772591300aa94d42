#include "engine/sdl/sdl_backend.h"

#include <SDL.h>
#include <dirent.h>

#include <cstring>
#include <vector>

#include "engine/sdl/presentation.h"
#include "engine/sdl/sdl_gpu_backend.h"
#include "engine/sdl/sdl_surface_backend.h"

namespace {

// Without a GPU device node every GL is a CPU rasterizer.
bool HasGpuNode() {
  DIR* d = opendir("/dev/dri");
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(d))
    if (std::strncmp(e->d_name, "card", 4) == 0 || std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
  closedir(d);
  return found;
}

bool IsSoftwareRasterizer(SDL_Renderer* r) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get == nullptr) return false;
  const unsigned char* name = get(0x1F01);  // GL_RENDERER
  if (name == nullptr) return false;
  const std::string s(reinterpret_cast<const char*>(name));
  return s.find("llvmpipe") != std::string::npos || s.find("softpipe") != std::string::npos ||
         s.find("Software") != std::string::npos;
}

// The one place the window's backend is chosen.
std::unique_ptr<RenderBackend> ChooseBackend(SDL_Window* window, const std::string& driver, bool vsync,
                                             Presentation* presentation) {
  const Uint32 flags = SDL_RENDERER_TARGETTEXTURE | (vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
  if (driver != "software" && driver != "auto" && !driver.empty()) {
    // Asked for by name: a failure is reported, not papered over.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, driver.c_str());
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    return MakeSdlGpuBackend(renderer, presentation, std::string("no renderer: ") + SDL_GetError());
  }
  // "auto" skips a GL without a GPU without loading it, which would cost
  // start-up time and tens of megabytes.
  if (driver != "software" && HasGpuNode()) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    // A CPU-emulated GPU is several times slower than our own rasterizer.
    if (renderer != nullptr && !IsSoftwareRasterizer(renderer)) return MakeSdlGpuBackend(renderer, presentation, "");
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  }
  // Otherwise SDL would put the window's pixels through a renderer of its own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window) != nullptr) return MakeSdlSurfaceBackend(window, presentation);
  // A window system without a pixel surface still gets a picture from SDL's
  // own software renderer.
  const std::string why = SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  return MakeSdlGpuBackend(renderer, presentation,
                           "no window surface (" + why + ") and no renderer: " + SDL_GetError());
}

// Holds the chosen backend and passes every call on to it.
class WindowBackend final : public RenderBackend {
 public:
  WindowBackend(SDL_Window* window, std::string driver, Presentation* presentation)
      : window_(window), driver_(std::move(driver)), presentation_(presentation) {}

  bool Initialize(bool vsync, std::string& error) override {
    chosen_ = ChooseBackend(window_, driver_, vsync, presentation_);
    return chosen_->Initialize(vsync, error);
  }
  void Finalize() override {
    if (chosen_ != nullptr) chosen_->Finalize();
    chosen_.reset();
  }
  int CreateTexture(int width, int height, const uint32_t* argb) override {
    return chosen_ != nullptr ? chosen_->CreateTexture(width, height, argb) : 0;
  }
  void DestroyTexture(int texture) override {
    if (chosen_ != nullptr) chosen_->DestroyTexture(texture);
  }
  void Clear(Colour colour) override { chosen_->Clear(colour); }
  void BeginScene() override { chosen_->BeginScene(); }
  void EndScene() override { chosen_->EndScene(); }
  void Present() override { chosen_->Present(); }
  void SetClip(const Rect* rect) override { chosen_->SetClip(rect); }
  void SetSmooth(bool smooth) override { chosen_->SetSmooth(smooth); }
  void DrawTriangles(int texture, const Vertex* v, int count, BlendState blend) override {
    chosen_->DrawTriangles(texture, v, count, blend);
  }
  bool ReadPixels(std::vector<uint32_t>& argb) override { return chosen_ != nullptr && chosen_->ReadPixels(argb); }
  std::string Describe() const override { return chosen_ != nullptr ? chosen_->Describe() : "renderer not started"; }
  int MaxTextureSize() const override { return chosen_ != nullptr ? chosen_->MaxTextureSize() : 16384; }

 private:
  SDL_Window* window_;
  std::string driver_;
  Presentation* presentation_;
  std::unique_ptr<RenderBackend> chosen_;
};

}  // namespace

std::unique_ptr<RenderBackend> MakeSdlBackend(SDL_Window* window, const std::string& driver,
                                              Presentation* presentation) {
  return std::make_unique<WindowBackend>(window, driver, presentation);
}
