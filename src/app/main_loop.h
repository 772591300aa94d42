#pragma once
// The game window's loop, shared by the game and the window layer's tests.
#include <cstdint>
#include <functional>

struct Game;
class SdlPlatform;

// Runs until the game quits, or `before_pass` (called after each batch of
// events, before the frame and the ticks) returns false. `window_created_us`
// times the first main-menu frame for the log.
void RunMainLoop(Game& g, SdlPlatform& platform, int64_t window_created_us,
                 const std::function<bool()>& before_pass = {});
