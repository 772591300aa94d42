/*
 * Tests the spaceship flight from steering and asteroid hits to its two ends: a wreck, which
 * restarts the flight, and a landing, which starts the first map. The fixture skips the intro, and
 * Step polls the input before each game tick. Some tests call the particle step or DamageShip
 * directly, to get a hit without waiting for a random asteroid. Either end shows as an active
 * transition, whose target tells which one it was.
 */
#include <gtest/gtest.h>

#include "interlude_fixture.h"

namespace {

struct Flight : Interlude {
  Flight() : Interlude(GameScreen::Minigame1) {
    // Has to run first, because the lines below overwrite the state it sets up.
    StartMinigame1(g);
    // Past the intro: full health, the player in control.
    g.minigame1.intro = false;
    g.minigame1.hud_slide = 100;
    g.minigame1.ship.health = 170;
  }
  // Polls before every tick, so key changes made between calls are seen by the first tick that
  // follows.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      g.input.PollInput();
      Minigame1Step(g);
    }
  }
};

TEST(Steering, TheLatestHeldKeyOfEachAxisSteers) {
  // Each row: a key change, then the direction the keys ask for.
  struct Row {
    int key;
    bool down;
    int dx, dy;
  };
  const Row rows[] = {
      {kLeft, true, -1, 0},     // left alone
      {kRight, true, 1, 0},     // right pressed later wins
      {kUp, true, 1, -1},       // the vertical axis is read on its own
      {kRight, false, -1, -1},  // released: left, still held, steers again
      {kDown, true, -1, 1},    {kDown, false, -1, -1}, {kLeft, false, 0, -1}, {kUp, false, 0, 0},
  };
  // One flight serves the whole table: keys pressed in earlier rows stay held, so the order of the
  // rows matters.
  Flight t;
  for (const Row& r : rows) {
    t.Key(r.key, r.down);
    const SteerAsk ask = ReadSteeringKeys(t.g, t.g.minigame1.steer);
    EXPECT_EQ(ask.dx, r.dx) << "after key " << r.key << (r.down ? " down" : " up");
    EXPECT_EQ(ask.dy, r.dy) << "after key " << r.key << (r.down ? " down" : " up");
  }
}

TEST(Flight, AnAsteroidOnTheShipCostsFortyAndBursts) {
  Flight t;
  Game& g = t.g;
  // A reference to the live ship, so the health read below already includes the hit.
  const Spaceship& s = g.minigame1.ship;
  SpawnInterludeParticle(g, ParticleKind::Asteroid, s.x + s.width / 2.0, s.y + s.height / 2.0 - 20);
  ASSERT_EQ(t.Count(ParticleKind::Asteroid), 1);
  StepInterludeParticles(g, CraftProbe{s.x + s.width / 2.0, s.y + s.height / 2.0, s.radius, true});
  EXPECT_EQ(s.health, 130);
  EXPECT_EQ(t.Count(ParticleKind::Asteroid), 0);
  EXPECT_EQ(t.Count(ParticleKind::AsteroidChunk), 21);
  EXPECT_EQ(t.Count(ParticleKind::ExplosionFlash), 6);

  // Out of reach, or while landing, it falls past.
  SpawnInterludeParticle(g, ParticleKind::Asteroid, s.x + s.width / 2.0, s.y - 200);
  StepInterludeParticles(g, CraftProbe{s.x + s.width / 2.0, s.y + s.height / 2.0, s.radius, true});
  SpawnInterludeParticle(g, ParticleKind::Asteroid, s.x + s.width / 2.0, s.y + s.height / 2.0);
  // The last field is false here: even an asteroid right on the ship does no harm and is not used
  // up.
  StepInterludeParticles(g, CraftProbe{s.x + s.width / 2.0, s.y + s.height / 2.0, s.radius, false});
  EXPECT_EQ(t.Count(ParticleKind::Asteroid), 2);
  EXPECT_EQ(s.health, 130);
}

TEST(Flight, FiveHitsDestroyTheShipAndTheFlightStartsAgain) {
  Flight t;
  Game& g = t.g;
  // Four hits take 170 down to 10, and the fifth uses up the rest.
  for (int hit = 1; hit <= 4; ++hit) DamageShip(g, 40);
  EXPECT_EQ(g.minigame1.ship.health, 10);
  EXPECT_FALSE(g.minigame1.ship.destroyed);
  DamageShip(g, 40);
  EXPECT_TRUE(g.minigame1.ship.destroyed);
  EXPECT_TRUE(g.minigame1.skip_hint);
  // The restart is requested on the 100th tick after the wreck, so 99 ticks must still leave the
  // transition off.
  t.Step(99);
  EXPECT_FALSE(g.state.transition_active);
  t.Step(1);
  ASSERT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMinigame1);
}

TEST(Flight, F1DuringTheWreckCountdownStillStartsTheFirstMap) {
  Flight t;
  Game& g = t.g;
  // More than the full 170, so a single hit wrecks the ship and starts the countdown.
  DamageShip(g, 200);
  t.Step(50);
  t.Key(kF1, true);
  Minigame1Step(g);
  ASSERT_TRUE(g.state.transition_active);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
  EXPECT_EQ(g.state.map_file, "data\\maps\\single\\Map_001.map");
  t.Key(kF1, false);
  // 50 + 1 + 60 makes 111 ticks, past the 100 at which the wreck would ask for a new flight.
  t.Step(60);  // the countdown ends meanwhile; the first request stands
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
}

TEST(Flight, AfterTheFlightTheShipLandsAndTheFirstMapStarts) {
  Flight t;
  Game& g = t.g;
  SpaceshipMinigame& m = g.minigame1;
  // Jumps to the edge of the landing: the first step must not start it, the second must.
  m.flight_ticks = 4499;
  t.Step(1);
  EXPECT_FALSE(m.arriving);
  t.Step(1);
  EXPECT_TRUE(m.arriving);
  int ticks = 0;
  // The limit of 2000 keeps a landing that never finishes from hanging the test.
  while (!g.state.transition_active && ticks < 2000) {
    g.mission.particles->RemoveKind(ParticleKind::Asteroid);  // nothing may end the landing early
    t.Step(1);
    ++ticks;
  }
  // The ship shrinks by 0.001 a tick until it is half its size.
  EXPECT_NEAR(ticks, 500, 2);
  EXPECT_EQ(g.state.transition_target, TransitionTarget::ToMission);
  EXPECT_EQ(g.state.map_file, "data\\maps\\single\\Map_001.map");
  EXPECT_FALSE(m.ship.destroyed);
  EXPECT_GT(m.mars_y, -600);
}

TEST(Flight, NightmareSendsAlmostThreeTimesTheAsteroids) {
  auto asteroids = [](Difficulty d) {
    Flight t;
    t.g.state.chosen_difficulty = d;
    // Set again after each step, so that all 4000 run at the same point of the flight and only the
    // difficulty differs.
    t.g.minigame1.flight_ticks = 151;
    int born = 0;
    for (int i = 0; i < 4000; ++i) {
      t.g.minigame1.ship.health = 170;  // keep the ship flying
      t.Step(1);
      // Takes asteroids at y -190 or further up as the newly born ones, before they fall into
      // view.
      for (const Particle& p : t.g.mission.particles->list())
        if (p.kind == ParticleKind::Asteroid && p.y <= -190) ++born;
      t.g.minigame1.flight_ticks = 151;
    }
    return born;
  };
  const int normal = asteroids(Difficulty::Normal), nightmare = asteroids(Difficulty::Nightmare);
  // A handful of asteroids would make the ratio below meaningless. The bounds of two and four
  // times leave room for chance: with 100 on Normal, 201 to 399 on Nightmare pass.
  ASSERT_GT(normal, 20);
  EXPECT_GT(nightmare, 2 * normal);
  EXPECT_LT(nightmare, 4 * normal);
}

TEST(Flight, TheShipStaysInsideTheScreen) {
  Flight t;
  Game& g = t.g;
  Spaceship& s = g.minigame1.ship;
  t.Key(kLeft, true);
  t.Key(kUp, true);
  for (int i = 0; i < 800; ++i) {
    // Hits would wreck the ship before it reached the corner, so the asteroids go before each
    // step.
    g.mission.particles->RemoveKind(ParticleKind::Asteroid);
    t.Step(1);
  }
  // The limits are -10 and 810 across, 10 and 590 down; the larger ones apply to the far edges, x
  // + width and y + height.
  EXPECT_EQ(s.x, -10);
  EXPECT_EQ(s.y, 10);
  t.Key(kLeft, false);
  t.Key(kUp, false);
  t.Key(kRight, true);
  t.Key(kDown, true);
  // More steps than before, as the ship now starts from the opposite corner.
  for (int i = 0; i < 1200; ++i) {
    g.mission.particles->RemoveKind(ParticleKind::Asteroid);
    t.Step(1);
  }
  EXPECT_EQ(s.x + s.width, 810);
  EXPECT_EQ(s.y + s.height, 590);
}

}  // namespace
