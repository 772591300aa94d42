#pragma once
#include <memory>
#include <string>

#include "engine/render_backend.h"

struct SDL_Window;
struct Presentation;

// The window's backend, picked when the device starts (only then is vsync
// known): `driver` "software" is our own rasterizer presenting into the
// window's surface; "auto" the GPU through SDL, unless there is none or it is a
// software GL, then ours; any other name that SDL render driver. Each present
// places the picture as `presentation` (owned by the platform) asks.
std::unique_ptr<RenderBackend> MakeSdlBackend(SDL_Window* window, const std::string& driver,
                                              Presentation* presentation);
