/*
 * Checks which differences between two games change StateChecksum and which leave it alone.
 * Populate puts live records into the pools, each entry of kChanges alters one detail of such a
 * game, and the result is compared with the checksum of an unaltered one. The last test goes the
 * other way and alters slots that are not active.
 */
#include "app/state_checksum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "test_support.h"

namespace {

// The label is printed when a change goes unnoticed, since the loop runs them all in one test.
struct Change {
  const char* what;
  std::function<void(Game&)> apply;
};

// Each change is something a replay must notice; the pools get one live record first.
const Change kChanges[] = {
    {"player x by the smallest step",
     [](Game& g) { g.mission.players.p[1].x = std::nextafter(g.mission.players.p[1].x, 1e9); }},
    {"player 2 haste", [](Game& g) { g.mission.players.p[2].haste_timer = 1; }},
    {"bomb countdown", [](Game& g) { g.mission.bombs.slots[3].countdown += 1; }},
    {"blast life", [](Game& g) { g.mission.blasts.slots[7].life -= 1; }},
    {"particle timer", [](Game& g) { g.mission.particles->list()[0].timer += 1; }},
    {"particle kind", [](Game& g) { g.mission.particles->list()[0].kind = ParticleKind::SmallSmoke; }},
    {"one more particle", [](Game& g) { g.mission.particles->list().push_back(g.mission.particles->list()[0]); }},
    {"worm angle", [](Game& g) { g.mission.worms.slots[2].angle += 1; }},
    {"dropping stay", [](Game& g) { g.mission.droppings.slots[0].stay += 1; }},
    {"danger mark", [](Game& g) { g.mission.map.cell(4, 5).danger = true; }},
    {"play generator", [](Game& g) { g.rng.NextU32(); }},
    {"looks generator", [](Game& g) { g.fx_rng.NextU32(); }},
    {"score", [](Game& g) { g.mission.score.Score += 5; }},
    {"screen", [](Game& g) { g.state.screen = GameScreen::Mission; }},
    {"pause menu", [](Game& g) { g.esc_menu.open = true; }},
};

// The slot numbers must match those in kChanges: bomb 3, blast 7, worm 2, dropping 0 and the first
// particle. A change aimed at an inactive slot would not show in the checksum.
void Populate(Game& g) {
  g.mission.bombs.slots[3].active = true;
  g.mission.bombs.slots[3].countdown = 9;
  g.mission.blasts.slots[7].active = true;
  g.mission.blasts.slots[7].life = 20;
  g.mission.worms.slots[2].active = true;
  g.mission.droppings.slots[0].active = true;
  g.mission.particles = std::make_unique<CParticleEngine>();
  g.mission.particles->list().push_back(Particle{.kind = ParticleKind::Smoke, .x = 100, .y = 60, .timer = 3});
}

TEST(StateChecksum, EveryChangeOfTheSimulationShows) {
  TestGame base;
  Populate(base.g);
  const uint64_t before = StateChecksum(base.g);
  for (const Change& c : kChanges) {
    TestGame t;
    Populate(t.g);
    // Two games built separately must agree first, random generators included. Otherwise the
    // difference checked below would prove nothing about the change.
    EXPECT_EQ(StateChecksum(t.g), before) << "fresh games differ";
    c.apply(t.g);
    EXPECT_NE(StateChecksum(t.g), before) << c.what;
  }
}

TEST(StateChecksum, FreeSlotsLeftoversDoNotCount) {
  TestGame a, b;
  b.g.mission.bombs.slots[5].countdown = 77;  // not active: what a freed slot keeps is not state
  b.g.mission.blasts.slots[9].life = 4;
  b.g.mission.worms.slots[1].angle = 90;
  EXPECT_EQ(StateChecksum(a.g), StateChecksum(b.g));
}

}  // namespace
