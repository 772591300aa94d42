#pragma once
// A game standing on one interlude screen, without the fade that leads there.
#include <memory>

#include "interludes/interlude_particles.h"
#include "test_support.h"

inline constexpr int kLeft = 203, kRight = 205, kUp = 200, kDown = 208, kF1 = 59, kEscape = 1;

struct Interlude : TestGame {
  explicit Interlude(GameScreen screen) {
    g.state.screen = screen;
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.input_mode.mouse_mode = false;  // steered by keys unless a case says otherwise
  }
  void Key(int scan, bool down) {
    g.input.SetKey(scan, down);
    g.input.PollInput();
  }
  int Count(ParticleKind k) const { return g.mission.particles->CountKind(k); }
};
