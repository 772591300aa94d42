#pragma once
#include <memory>

#include "engine/render_backend.h"

struct SDL_Window;

// Our own rasterizer drawing each frame, copied into the window's own pixels
// at Present; for machines without a GPU, where it is faster than any GL.
std::unique_ptr<RenderBackend> MakeSdlSurfaceBackend(SDL_Window* window);
