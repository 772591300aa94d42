#pragma once
#include <memory>

#include "engine/render_backend.h"

struct SDL_Window;
struct Presentation;

// Our own rasterizer drawing each frame, copied into the window's own pixels
// at Present; for machines without a GPU, where it is faster than any GL.
// Placed in the window as `presentation` asks.
std::unique_ptr<RenderBackend> MakeSdlSurfaceBackend(SDL_Window* window, Presentation* presentation);
