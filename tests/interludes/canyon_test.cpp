#include <gtest/gtest.h>

#include "interlude_fixture.h"

namespace {

struct Canyon : Interlude {
  Canyon() : Interlude(GameScreen::Minigame2) { StartMinigame2(g); }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      g.input.PollInput();
      Minigame2Step(g);
    }
  }
};

TEST(Canyon, TheRunEndsAtTick5000InMap22WhateverThePlayerDoes) {
  Canyon t;
  Game& g = t.g;
  t.Key(kLeft, true);
  t.Step(4999);
  EXPECT_FALSE(g.state.transition_active);
  t.Step(1);
  ASSERT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
  EXPECT_EQ(g.state.map_file, "data\\maps\\single\\map_022.map");
}

TEST(Canyon, AStoneBurstsOnTheFigureAndLeavesItUnharmed) {
  Canyon t;
  Game& g = t.g;
  const Runner& r = g.minigame2.runner;
  const CraftProbe figure{r.x + r.width / 2.0, r.y + r.height / 2.0, r.radius, true};
  SpawnInterludeParticle(g, ParticleKind::FallingStone, figure.cx, figure.cy - 10);
  StepInterludeParticles(g, figure);
  EXPECT_EQ(t.Count(ParticleKind::FallingStone), 0);
  EXPECT_EQ(t.Count(ParticleKind::StoneChip), 21);
  EXPECT_EQ(t.Count(ParticleKind::ExplosionFlash), 3);
  // Chips shrink away; the run goes on.
  for (int i = 0; i < 90; ++i) StepInterludeParticles(g, figure);  // at most 0.88 by 0.01 a tick
  EXPECT_EQ(t.Count(ParticleKind::StoneChip), 0);
  EXPECT_FALSE(g.state.transition_active);
}

TEST(Canyon, TheWallsHoldTheFigureWithAPuffOfDust) {
  struct Row {
    int x;
    int lo, hi;  // where it may be after the tick (it trembles by a pixel)
    bool dust;
  };
  const Row rows[] = {
      {100, 189, 191, true},  {184, 189, 191, true},
      {300, 299, 301, false}, {560, 545, 547, true},  // 560 + 64 passes 615
      {551, 550, 552, false},
  };
  for (const Row& row : rows) {
    Canyon t;
    Game& g = t.g;
    g.minigame2.intro = false;
    g.minigame2.hud_slide = 100;
    g.minigame2.runner.x = row.x;
    g.mission.particles->list().clear();
    t.Step(1);
    EXPECT_GE(g.minigame2.runner.x, row.lo) << "from x " << row.x;
    EXPECT_LE(g.minigame2.runner.x, row.hi) << "from x " << row.x;
    // A puff also rises at random as the figure runs; only the wall's one is sure.
    if (row.dust) {
      EXPECT_GE(t.Count(ParticleKind::Smoke), 1) << "from x " << row.x;
    }
  }
}

}  // namespace
