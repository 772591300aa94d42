// Our rasterizer presenting into the window's own pixels: a resize shows the
// picture at its new size at once, even when the frame drawn next is the same.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/sdl/sdl_platform.h"
#include "engine/sdl/sdl_surface_backend.h"
#include "engine/window_events.h"

namespace {

struct IgnoreEvents : WindowEventSink {
  void OnKeyDown(int, bool, bool) override {}
  void OnKeyUp(int) override {}
  void OnKeyPress(char) override {}
  void OnMouseMove(int, int) override {}
  void OnMouseDown(int) override {}
  void OnMouseUp(int) override {}
  void OnWheel(bool) override {}
  void OnDoubleClick() override {}
  void OnActivate(bool) override {}
  void OnCloseRequest() override {}
};

uint32_t PixelAt(SDL_Window* window, int x, int y) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (s == nullptr || x >= s->w || y >= s->h) return 0;
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  uint32_t v = 0;
  SDL_memcpy(&v, row + static_cast<ptrdiff_t>(x) * s->format->BytesPerPixel, sizeof v);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(v, s->format, &r, &g, &b);
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

}  // namespace

TEST(WindowSurface, AResizeShowsTheSamePictureAtOnceAtTheNewSize) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SdlPlatform platform;
  std::string error;
  ASSERT_TRUE(platform.CreateGameWindow("resize", error)) << error;
  std::unique_ptr<RenderBackend> backend = MakeSdlSurfaceBackend(platform.window(), platform.presentation());
  ASSERT_TRUE(backend->Initialize(false, error)) << error;
  IgnoreEvents events;
  auto frame = [&] {
    backend->BeginScene();
    backend->Clear(0xff0000ffu);  // opaque red, the same every frame
    backend->EndScene();
    backend->Present();
  };
  frame();
  EXPECT_EQ(PixelAt(platform.window(), 400, 300), 0xff0000u);

  struct Size {
    int w, h;
  };
  // Grown to one and a half times, then shrunk to half: the picture fills the window either way.
  for (const Size size : {Size{1200, 900}, Size{400, 300}}) {
    SDL_SetWindowSize(platform.window(), size.w, size.h);
    platform.PumpEvents(events);
    frame();
    SDL_Surface* s = SDL_GetWindowSurface(platform.window());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, size.w);
    for (const auto& [x, y] : {std::pair{size.w - 2, size.h - 2}, std::pair{size.w / 2, size.h / 2}, std::pair{1, 1}})
      EXPECT_EQ(PixelAt(platform.window(), x, y), 0xff0000u) << size.w << "x" << size.h << " at " << x << "," << y;
  }
  backend->Finalize();
}
