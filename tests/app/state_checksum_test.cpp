#include "app/state_checksum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "test_support.h"

namespace {

struct Change {
  const char* what;
  std::function<void(Game&)> apply;
};

// Each change is something a replay must notice; the pools get one live record first.
const Change kChanges[] = {
    {"player x by the smallest step", [](Game& g) { g.players.p[1].x = std::nextafter(g.players.p[1].x, 1e9); }},
    {"player 2 haste", [](Game& g) { g.players.p[2].haste_timer = 1; }},
    {"bomb countdown", [](Game& g) { g.bombs.slots[3].countdown += 1; }},
    {"blast life", [](Game& g) { g.blasts.slots[7].life -= 1; }},
    {"particle timer", [](Game& g) { g.particles->list()[0].timer += 1; }},
    {"particle kind", [](Game& g) { g.particles->list()[0].kind = ParticleKind::SmallSmoke; }},
    {"one more particle", [](Game& g) { g.particles->list().push_back(g.particles->list()[0]); }},
    {"worm angle", [](Game& g) { g.worms.slots[2].angle += 1; }},
    {"dropping stay", [](Game& g) { g.droppings.slots[0].stay += 1; }},
    {"danger mark", [](Game& g) { g.map.cell(4, 5).danger = true; }},
    {"play generator", [](Game& g) { g.rng.NextU32(); }},
    {"looks generator", [](Game& g) { g.fx_rng.NextU32(); }},
    {"score", [](Game& g) { g.score.Score += 5; }},
    {"screen", [](Game& g) { g.state.screen = GameScreen::Mission; }},
    {"pause menu", [](Game& g) { g.esc_menu.open = true; }},
};

void Populate(Game& g) {
  g.bombs.slots[3].active = true;
  g.bombs.slots[3].countdown = 9;
  g.blasts.slots[7].active = true;
  g.blasts.slots[7].life = 20;
  g.worms.slots[2].active = true;
  g.droppings.slots[0].active = true;
  g.particles = std::make_unique<CParticleEngine>();
  g.particles->list().push_back(Particle{.kind = ParticleKind::Smoke, .x = 100, .y = 60, .timer = 3});
}

TEST(StateChecksum, EveryChangeOfTheSimulationShows) {
  TestGame base;
  Populate(base.g);
  const uint64_t before = StateChecksum(base.g);
  for (const Change& c : kChanges) {
    TestGame t;
    Populate(t.g);
    EXPECT_EQ(StateChecksum(t.g), before) << "fresh games differ";
    c.apply(t.g);
    EXPECT_NE(StateChecksum(t.g), before) << c.what;
  }
}

TEST(StateChecksum, FreeSlotsLeftoversDoNotCount) {
  TestGame a, b;
  b.g.bombs.slots[5].countdown = 77;  // not active: what a freed slot keeps is not state
  b.g.blasts.slots[9].life = 4;
  b.g.worms.slots[1].angle = 90;
  EXPECT_EQ(StateChecksum(a.g), StateChecksum(b.g));
}

}  // namespace
