#pragma once
#include <memory>
#include <string>

#include "engine/render_backend.h"

struct SDL_Window;

// Renders the 800x600 picture and stretches it over the window at Present.
// On a GPU it draws through an SDL renderer into a target texture; without one
// (or with window == nullptr, offscreen) through our own software rasterizer
// into the window's surface. `driver`: "auto" (a GPU unless it is a software
// GL), "software" (ours), or an SDL render driver name.
std::unique_ptr<RenderBackend> MakeSdlBackend(SDL_Window* window, const std::string& driver);
