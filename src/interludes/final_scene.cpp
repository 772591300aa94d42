/*
 * Plays a closing scene in which a shrinking ship drifts over stars, asteroids and a fading
 * message, until Escape asks for the main menu. Starting it loads the images and scatters the
 * objects; the step moves ship and stars by ticks. Asteroid paths, the glow and the ship's picture
 * follow the clock in now_ms instead, so they do not depend on the tick count. Drawing only reads
 * the state.
 */
#include "interludes/final_scene.h"

#include <algorithm>
#include <cmath>

#include "audio/music_player.h"
#include "audio/sound.h"
#include "frontend/screen_requests.h"
#include "game/game.h"

namespace {

constexpr int kScanEscape = 1;
constexpr double kDeg = M_PI / 180.0;

void RestartStar(Game& g, ShootingStar& s, int from_above) {
  s.x = g.fx_rng.random(500);
  s.y = -g.fx_rng.random(from_above);
  // The 90 added wherever the heading is used turns 290 into 380, the same as 20 degrees: at speed
  // 1 the star moves 0.34 right and 0.94 down, so it is sure to pass the bottom and restart.
  s.heading = g.fx_rng.random(20) + 290;
  s.speed = g.fx_rng.random(3) + 1;
}

}  // namespace

void StartFinalScene(Game& g) {
  SilenceAll(g);
  // Without the titles track the music is left as it is.
  if (FileExists(g.Path("data\\music\\titles.ogg"))) {
    StopAllMusic(g);
    PlayTitlesMusic(g);
  }
  LoadFinalSceneImages(g);
  FinalSceneState& f = g.final_scene;
  f = FinalSceneState{};
  Random& r = g.fx_rng;
  for (DriftingAsteroid& a : f.asteroids) {
    a.cx = 400 + r.random(400) - r.random(400);
    a.cy = 300 + r.random(300) - r.random(300);
    a.radius = r.random(80) + 10;
    a.angle = r.random(360);
    a.pattern = r.random(4);
  }
  for (ShootingStar& s : f.stars) RestartStar(g, s, 100);
}

void FinalSceneStep(Game& g) {
  FinalSceneState& f = g.final_scene;
  // Once a switch is under way, further presses must not ask for it again.
  if (g.input.WasKeyPressed(kScanEscape) && !g.state.transition_active) {
    // With every theme stopped, the switch back starts the menu music afresh.
    SilenceAll(g);
    StopAllMusic(g);
    RequestTransition(g, TransitionTarget::ToMainMenu);
  }
  FinalShip& ship = f.ship;
  // The ship moves one pixel every 36 ticks: 35 to count down and one to step. At 0.004 a step the
  // scale needs about 250 steps to vanish and may end just below zero, which the drawing clamps.
  if (ship.step_timer > 0) {
    --ship.step_timer;
  } else {
    --ship.y;
    ++ship.x;
    if (ship.scale > 0) ship.scale -= 0.004;
    ship.step_timer = 35;
  }
  for (DriftingAsteroid& a : f.asteroids)
    if (g.fx_rng.random(2) == 0) ++a.angle;
  for (ShootingStar& s : f.stars) {
    s.x += s.speed * std::sin((s.heading + 90) * kDeg);
    s.y += s.speed * std::cos((s.heading + 90) * kDeg);
    if (s.y > 700) RestartStar(g, s, 50);
  }
  // The message stays whole for 600 ticks, then loses one alpha level a tick and is gone at tick
  // 855.
  if (++f.ticks > 600) f.closing_fade = std::min(255, f.closing_fade + 1);
  ship.pattern = static_cast<int>(std::nearbyint(std::sin(static_cast<double>(g.state.now_ms) / 2000) * 5 + 5));
}

void DrawFinalScene(Game& g) {
  const FinalSceneState& f = g.final_scene;
  EngineDevice& d = g.device;
  const Images& im = g.images;
  const double t = static_cast<double>(g.state.now_ms);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) d.DrawSprite(im.final_stars, 256.0f * i, 256.0f * j, 0, 0);
  d.DrawSprite(im.final_mars, 0, 88, 0, 4);
  // Swings between 16 and 136, so the glow never goes out entirely.
  const int glow = 16 + static_cast<int>(std::nearbyint(std::sin(t / 1300) * 60 + 60));
  d.DrawSpriteColored(im.final_blur, 0, 88, 0, WithAlpha(0xffffffff, glow), 7);
  d.DrawSprite(im.final_planet, 498, 14, 0, 4);
  for (const DriftingAsteroid& a : f.asteroids) {
    // The differing divisors for x and y make the path a shifting loop instead of a circle. All
    // asteroids share the phase and differ by centre and radius.
    const float x = static_cast<float>(a.cx + std::nearbyint(std::sin(t / 5300) * a.radius + 60));
    const float y = static_cast<float>(a.cy + std::nearbyint(std::cos(t / 2400) * a.radius + 10));
    // Angles count in degrees here; the engine turns 256 units a circle.
    d.DrawSpriteRotated(im.final_asteroids, x, y, a.angle * 256 / 360, 1.0f, a.pattern, 4);
  }
  for (const ShootingStar& s : f.stars) {
    const float tx = static_cast<float>(s.x - 20 * std::sin((s.heading + 90) * kDeg));
    const float ty = static_cast<float>(s.y - 20 * std::cos((s.heading + 90) * kDeg));
    d.DrawLine(tx, ty, static_cast<float>(s.x), static_cast<float>(s.y), 0xffffffff, 0x00ffffff, 6);
  }
  d.DrawSpriteScaled(im.final_ship, static_cast<float>(f.ship.x), static_cast<float>(f.ship.y), f.ship.pattern,
                     static_cast<float>(std::max(0.0, f.ship.scale)), 4);
  const int a = 255 - f.closing_fade;
  const Colour top = WithAlpha(0xff00ff00, a), bottom = WithAlpha(0xff6060f0, a);
  d.TextOutGradient(3, "Congratulations!", 300, 220, top, bottom, 15, 4);
  d.TextOutGradient(3, "You have successfully left this planet!", 150, 250, top, bottom, 15, 4);
}
