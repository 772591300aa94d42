/*
 * Gives the bomb and blast tests a 17 by 13 board, direct access to its cells and players, and
 * counters for what lies on it. A test places walls, players and bombs, holds keys if needed, and
 * calls Tick to let the game act on them.
 */
#pragma once
// A hand-built arena: an open floor inside a ring of walls, a mission screen,
// and ticks run through the real frame loop.
#include <gtest/gtest.h>

#include <memory>

#include "app/frame_loop.h"
#include "engine/scancodes.h"
#include "test_support.h"

class ArenaTest : public ::testing::Test {
 protected:
  TestGame t;
  // Declared after t, because members are initialised in order and this refers into it.
  Game& g = t.g;

  void SetUp() override {
    ClearMap(g);
    ClearArsenal(g);
    for (int c = 0; c < 17; ++c)
      for (int r = 0; r < 13; ++r) {
        FileCell& f = g.mission.map.file_cell(c, r);
        f = FileCell{};
        // The outer ring is set in the file cell before BuildCell, which makes the live cell from
        // it. Wall below changes the live cell directly.
        if (c == 0 || r == 0 || c == 16 || r == 12) f.has_tile = f.solid = f.visible = 1;
        BuildCell(g, c, r);
      }
    g.mission.particles = std::make_unique<CParticleEngine>();
    g.state.screen = GameScreen::Mission;
    g.state.mode = GameMode::Training;
    g.input_mode.mouse_mode = false;
  }

  void Wall(int c, int r) {
    MapCell& cell = g.mission.map.cell(c, r);
    cell.has_tile = cell.solid = cell.visible = true;
  }
  void Place(int i, int c, int r) { PlacePlayer(g, i, c, r); }
  Player& P(int i) { return g.mission.players.p[i]; }
  MapCell& Cell(int c, int r) { return g.mission.map.cell(c, r); }

  // One logic tick of the real loop.
  void Tick(int n = 1) {
    for (int k = 0; k < n; ++k) AsphyreTimer1Process(g);
  }
  // The key stays down through every following Tick until Release.
  void Hold(int scan) { g.input.SetKey(scan, true); }
  void Release(int scan) { g.input.SetKey(scan, false); }

  int BlastsAt(int c, int r) const {
    int n = 0;
    for (const Blast& b : g.mission.blasts.slots)
      if (b.active && b.column == c && b.row == r) ++n;
    return n;
  }
  int SlidingBombs() const {
    int n = 0;
    for (const Particle& p : g.mission.particles->list()) n += IsSlidingBomb(p) ? 1 : 0;
    return n;
  }
  // Use the pointer before the next Tick, which may end the slide and remove the particle.
  const Particle* FirstSliding() const {
    for (const Particle& p : g.mission.particles->list())
      if (IsSlidingBomb(p)) return &p;
    return nullptr;
  }
  int LiveBombs() const {
    int n = 0;
    for (const Bomb& b : g.mission.bombs.slots) n += b.active ? 1 : 0;
    return n;
  }
};
