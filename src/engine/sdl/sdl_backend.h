#pragma once
#include <memory>
#include <string>

#include "engine/engine.h"

struct SDL_Window;

// Renders into an 800x600 target texture; Present stretches it over the window.
// With window == nullptr it renders offscreen through SDL's software renderer.
// `driver` "auto" picks a hardware renderer unless it is a software GL
// rasterizer, in which case SDL's own software renderer is faster.
std::unique_ptr<RenderBackend> MakeSdlBackend(SDL_Window* window, const std::string& driver);

// Writes 0xAARRGGBB pixels as a PNG (alpha forced opaque). False on failure.
bool WriteScreenshotPng(const std::string& path, const std::vector<uint32_t>& argb, int width, int height);
