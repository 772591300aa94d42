// A virtual pad through SDL's own controller layer, for tests of what a plugged-in
// pad does without one on the test machine.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/game_window.h"
#include "arena_fixture.h"
#include "engine/sdl/sdl_platform.h"

// A button or axis set on `joystick_` reaches the game only through `Pump`, so tests set the
// state, call `Pump`, and then `Tick`.
class VirtualPadTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform_ = std::make_unique<SdlPlatform>();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // SDL treats a joystick as a controller only if it has a mapping for its GUID. The loops build
    // one that pairs each name with its own index, such as "a:b0," and "leftx:a0,".
    if (SDL_IsGameController(index) != SDL_TRUE) {
      // The layout a virtual pad reports: axes and buttons in SDL's own order.
      char guid[64];
      SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
      std::string mapping = std::string(guid) + ",Virtual pad,";
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        mapping += std::string(SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b))) + ":b" +
                   std::to_string(b) + ",";
      for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
        mapping += std::string(SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a))) + ":a" +
                   std::to_string(a) + ",";
      ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    }
    joystick_ = SDL_JoystickOpen(index);
    ASSERT_NE(joystick_, nullptr) << SDL_GetError();
    // Delivers the event for the newly attached pad, so the game already knows it when the test
    // body starts.
    Pump();
  }
  void TearDown() override {
    // A test that unplugs the pad itself closes the joystick and sets the pointer to null, which
    // prevents a second close here.
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(0);
    platform_.reset();
  }
  void Pump() {
    // Turns the virtual pad's state into queued SDL events; without it `PumpEvents` could find
    // nothing new to hand on.
    SDL_JoystickUpdate();
    GameWindowEvents events(g);
    platform_->PumpEvents(events);
  }

  std::unique_ptr<SdlPlatform> platform_;
  SDL_Joystick* joystick_ = nullptr;
};
