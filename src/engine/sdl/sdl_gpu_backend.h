#pragma once
#include <memory>
#include <string>

#include "engine/render_backend.h"

struct SDL_Renderer;

// Draws each frame through `renderer` (on the GPU, or SDL's own software
// renderer) into a target texture and stretches it over the window at Present.
// Takes the renderer over; with none, Initialize fails with `failure`.
std::unique_ptr<RenderBackend> MakeSdlGpuBackend(SDL_Renderer* renderer, const std::string& failure);
