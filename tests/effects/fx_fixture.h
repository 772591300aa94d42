#pragma once
// An open arena with a fresh particle engine, for the particle, bonus and
// floor-pool tests. Players are placed by hand so only the records under test move.
#include <gtest/gtest.h>

#include <memory>

#include "game/game.h"
#include "test_support.h"

class FxTest : public ::testing::Test {
 protected:
  TestGame t;
  Game& g = t.g;

  void SetUp() override {
    for (int c = 0; c < kMapColumns; ++c)
      for (int r = 0; r < kMapRows; ++r) {
        MapCell& cell = g.mission.map.cell(c, r);
        cell = MapCell{};
        cell.screen_rect = CellScreenRect(c, r, 0);
        cell.bomb_slot = kNoBomb;
      }
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.state.screen = GameScreen::Mission;
    g.state.mode = GameMode::Training;
    g.rng.Seed(7);
    g.fx_rng.Seed(8);
  }

  CParticleEngine& E() { return *g.mission.particles; }
  void Solid(int c, int r) { g.mission.map.cell(c, r).solid = true; }

  // Puts player i, alive, with its top-left at world (x, y).
  Player& PutPlayer(int i, double x, double y) {
    Player& p = g.mission.players.p[static_cast<size_t>(i)];
    p.present = true;
    p.health = 3;
    p.x = x;
    p.y = y;
    const int sx = static_cast<int>(x) - kArenaOffsetX, sy = static_cast<int>(y) - kArenaOffsetY;
    p.body_rect = Rect{sx, sy, sx + 48, sy + 48};
    p.core_rect = Rect{sx + 9, sy + 9, sx + 39, sy + 39};
    return p;
  }

  void Update(int n = 1) {
    for (int k = 0; k < n; ++k) E().UpdateParticles(g);
  }
  int Count(ParticleKind kind) const { return g.mission.particles->CountKind(kind); }
};
