#pragma once
#include <memory>
#include <string>

#include "engine/render_backend.h"

struct SDL_Renderer;
struct Presentation;

// Draws each frame through `renderer` (on the GPU, or SDL's own software
// renderer) into a target texture and scales it into the window at Present, as
// `presentation` asks. Takes the renderer over; with none, Initialize fails with `failure`.
std::unique_ptr<RenderBackend> MakeSdlGpuBackend(SDL_Renderer* renderer, Presentation* presentation,
                                                 const std::string& failure);
