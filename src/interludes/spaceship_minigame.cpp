/*
 * Runs the opening flight: a steered ship dodges asteroids until a tick limit, then glides down
 * while shrinking, and the first mission map is requested. Each step scrolls and spawns, moves the
 * ship, then moves the particles and tests them against its new position; a hit comes back through
 * DamageShip. Losing all health leaves a wreck that requests this minigame again after a pause.
 * The intro, landing and wreck flags decide which parts of the ship's step run. The key reading
 * here also serves the canyon stage.
 */
#include "interludes/spaceship_minigame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/sound.h"
#include "engine/scancodes.h"
#include "frontend/main_menu.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "interludes/interlude_particles.h"
#include "resources/image_loading.h"

namespace {

using K = ParticleKind;
constexpr int kFlightTicks = 4500;
constexpr int kFullHealth = 170;
constexpr int kScanF1 = 59;
constexpr const char* kFirstMap = "data\\maps\\single\\Map_001.map";

constexpr int kHelpFont = 6;
constexpr int kStoryFont = 3;

SpaceshipMinigame& Mg(Game& g) { return g.minigame1; }

// Names player 1's steering keys as bound: "Arrow keys" while they are the arrows.
std::string SteeringHelp(const Game& g) {
  const PlayerKeys& k = g.keys.p1;
  const bool arrows = k.go_left == 203 && k.go_right == 205 && k.go_up == 200 && k.go_down == 208;
  const std::string keys =
      arrows ? "\"Arrow keys\""
             : KeyName(k.go_up) + ", " + KeyName(k.go_left) + ", " + KeyName(k.go_down) + " and " + KeyName(k.go_right);
  return "Use your " + keys + " or mouse^&to navigate your spaceship!";
}

int Thrust(const Steering& s, int side) { return s.thrust[side]; }
// A held key adds 2 while the momentum loop takes 1 off, so thrust builds by 1 a tick up to the
// cap of 24.
void Push(Steering& s, int side, int by) { s.thrust[side] = static_cast<uint8_t>(std::min(24, s.thrust[side] + by)); }

void DestroyShip(Game& g) {
  SpaceshipMinigame& m = Mg(g);
  // Several rocks can hit in one tick, since the craft probe is built once before they are all
  // tested. This keeps the second from setting off another explosion.
  if (m.ship.destroyed) return;
  const double cx = m.ship.x + m.ship.width / 2.0, cy = m.ship.y + m.ship.height / 2.0;
  for (int i = 0; i < 16; ++i)
    SpawnInterludeParticle(g, K::ExplosionFlash, cx + g.fx_rng.random(101) - 50, cy + g.fx_rng.random(101) - 50);
  SilenceAll(g);  // the engine loop dies with the ship
  PlaySound(g, SoundId::Explosion);
  m.ship.destroyed = true;
  m.skip_hint = true;
}

void ShipStep(Game& g) {
  SpaceshipMinigame& m = Mg(g);
  Spaceship& s = m.ship;
  Steering& st = m.steer;
  // The shown value chases the real one: a hit of 40 drains from the bar over 40 ticks. Rising in
  // fours it can overshoot, from 168 to 172 for a health of 170, and then falls back by ones.
  if (s.shown_health < s.health)
    s.shown_health += 4;
  else if (s.shown_health > s.health)
    s.shown_health -= 1;

  // A wreck neither steers nor smokes; from its hundredth tick it asks for the minigame to start
  // over.
  if (s.destroyed) {
    if (++m.wreck_counter >= 100) RequestTransition(g, TransitionTarget::ToMinigame1);
    return;
  }

  // Exhaust: while landing it trails from all over the shrinking hull.
  if (m.arriving) {
    const double size = 1.0 - m.shrink;
    const double fx = s.x + g.fx_rng.random(static_cast<int>(s.width * size));
    const double fy = s.y + g.fx_rng.random(static_cast<int>(s.height * size));
    SpawnInterludeParticle(g, K::ShipExhaust, fx, fy);
    if (g.fx_rng.random(10) == 0) SpawnInterludeParticle(g, K::ExplosionFlash, fx, fy);
    SpawnInterludeParticle(g, K::Smoke, fx, fy + 10);
  } else {
    // The two exhaust trails start 50 pixels apart. Left thrust shifts the left one inwards, right
    // thrust the right one, by up to 11 pixels, to follow the banking hull.
    SpawnInterludeParticle(g, K::ShipExhaust, s.x + 39 + Thrust(st, 0) / 2, s.y + 114);
    SpawnInterludeParticle(g, K::ShipExhaust, s.x + 89 - Thrust(st, 1) / 2, s.y + 114);
  }

  // Out of fuel: near the end the engine coughs and throws the ship aside.
  if (m.flight_ticks > 4000 && g.rng.random(10) == 0) {
    SpawnInterludeParticle(g, K::ShipExhaust, s.x + 64, s.y + 114);
    SpawnInterludeParticle(g, K::Smoke, s.x + 64, s.y + 120);
    // The side doubles as the thrust index, 0 for left and 1 for right. A push of 6 is three times
    // that of a held key, so the ship swerves for several ticks.
    const int side = g.rng.random(2);
    s.x += side == 0 ? -2 : 2;
    Push(st, side, 6);
  }

  if (m.arriving) {
    // Bank into the glide like the keys do; the glide itself sets the pace.
    if (s.x < 350) ++s.x, Push(st, 1, 2);
    if (s.x > 350) --s.x, Push(st, 0, 2);
    if (s.y < 150) ++s.y, Push(st, 3, 2);
    if (s.y > 150) --s.y, Push(st, 2, 2);
    // At 0.001 a tick the landing takes about 500 ticks, and the ship ends at half its size.
    m.shrink += 0.001;
    if (m.shrink > 0.5) {
      g.state.map_file = kFirstMap;
      RequestTransition(g, TransitionTarget::ToMission);
    }
  }

  // Returns before the limits below, because the ship starts under them: with the default height
  // of 128 it starts at 562, and 77 intro ticks bring it to 408, above the lowest allowed 462.
  if (m.intro) {
    s.y -= 2;
    return;
  }

  // Read even while landing, when the answer is ignored, so that the key order stays up to date.
  const SteerAsk ask = ReadSteeringKeys(g, st);
  const bool key_acted = (ask.dx != 0 || ask.dy != 0) && !m.arriving;
  if (!m.arriving) {
    if (ask.dx < 0) --s.x, Push(st, 0, 2);
    if (ask.dx > 0) ++s.x, Push(st, 1, 2);
    if (ask.dy < 0) --s.y, Push(st, 2, 2);
    if (ask.dy > 0) ++s.y, Push(st, 3, 2);
  }
  // The mouse steers only when no key does; otherwise the two would pull against each other.
  if (!key_acted && !m.arriving && g.input_mode.mouse_mode) {
    const int tx = g.state.mouse_x - 59, ty = g.state.mouse_y - 50;
    if (std::abs(s.x - tx) > 5) {
      if (s.x < tx)
        ++s.x, Push(st, 1, 2);
      else
        --s.x, Push(st, 0, 2);
    }
    if (std::abs(s.y - ty) > 5) {
      if (s.y < ty)
        ++s.y, Push(st, 3, 2);
      else
        --s.y, Push(st, 2, 2);
    }
  }

  // Momentum: left, right, up, down.
  for (int side = 0; side < 4; ++side) {
    const int t = st.thrust[side];
    if (t == 0) continue;
    st.thrust[side] = static_cast<uint8_t>(t - 1);
    // Sideways momentum is stronger: at the cap it gives 23 / 6 = 3 extra pixels against 23 / 8 =
    // 2 up or down. With the direct pixel, a held key reaches 4 and 3 a tick.
    const int by = side < 2 ? (t - 1) / 6 : (t - 1) / 8;
    if (side == 0) s.x -= by;
    if (side == 1) s.x += by;
    if (side == 2) s.y -= by;
    if (side == 3) s.y += by;
  }
  // The limits come last so that direct steps, coughs and momentum are all held in. Sideways the
  // ship may stick out of the 800-pixel screen by 10.
  s.x = std::max(s.x, -10);
  s.x = std::min(s.x, 810 - s.width);
  s.y = std::min(s.y, 590 - s.height);
  s.y = std::max(s.y, 10);
}

}  // namespace

SteerAsk ReadSteeringKeys(Game& g, Steering& s) {
  const PlayerKeys& k = g.keys.p1;
  const int keys[4] = {k.go_left, k.go_right, k.go_up, k.go_down};
  auto to_front = [&s](int key) {
    // Erasing first keeps a key from standing in the list twice.
    std::erase(s.key_order, key);
    s.key_order.insert(s.key_order.begin(), key);
  };
  for (int key : keys)
    if (g.input.WasKeyPressed(key)) to_front(key);
  // Catches keys already held when the minigame began, for which no press is seen.
  for (int key : keys)
    if (g.input.IsKeyDown(key) && std::find(s.key_order.begin(), s.key_order.end(), key) == s.key_order.end())
      to_front(key);
  SteerAsk ask;
  bool got_x = false, got_y = false;
  // Released keys stay in the list and are skipped. With left held, pressing right turns the ship
  // right, and letting go of right brings left back without a new press.
  for (int key : s.key_order) {
    if (!g.input.IsKeyDown(key)) continue;
    if (!got_x && (key == keys[0] || key == keys[1])) {
      ask.dx = key == keys[0] ? -1 : 1;
      got_x = true;
    } else if (!got_y && (key == keys[2] || key == keys[3])) {
      ask.dy = key == keys[2] ? -1 : 1;
      got_y = true;
    }
  }
  return ask;
}

void StartMinigame1(Game& g) {
  SpaceshipMinigame& m = Mg(g);
  // The reset must come first, as it also restores the default size, which stays in use when no
  // ship picture is loaded.
  m = SpaceshipMinigame{};
  const SpriteImage& ship = g.images.mg1_ship;
  if (ship.pattern_width > 0) m.ship.width = ship.pattern_width, m.ship.height = ship.pattern_height;
  m.ship.x = 400 - m.ship.width / 2;
  m.ship.y = 690 - m.ship.height;
  PlaySound(g, SoundId::ShipEngine);
}

// Called from the particle step on a hit. From a full 170, hits of 40 leave 130, 90, 50 and 10, so
// the fifth destroys the ship.
void DamageShip(Game& g, int n) {
  Spaceship& s = Mg(g).ship;
  s.health -= n;
  if (s.health <= 0) DestroyShip(g);
}

void Minigame1Step(Game& g) {
  SpaceshipMinigame& m = Mg(g);
  InputModeState& im = g.input_mode;
  im.icon_alpha = im.mouse_mode ? std::min(255, im.icon_alpha + 5) : std::max(0, im.icon_alpha - 5);

  if (g.input.WasKeyPressed(kScanF1) && !g.state.transition_active) {
    g.state.map_file = kFirstMap;
    RequestTransition(g, TransitionTarget::ToMission);
  }

  m.scroll += 10;
  // The scroll moves in tens and so meets 300 exactly, returning to 0. That is one tile height, so
  // the picture does not jump.
  if (m.scroll >= 300) m.scroll = 300 - m.scroll;

  if (g.fx_rng.random(10) == 0) SpawnInterludeParticle(g, K::SpaceDust, g.fx_rng.random(800), -200);
  // The wait outlasts the 77-tick intro, during which health is still filling up from 0.
  if (m.flight_ticks > 150) {
    // Difficulty 0, 1 and 2 give one chance in 65, 45 and 25 per tick. The value must stay at 3 or
    // below, or the odds would no longer be positive.
    const int odds = 65 - 20 * static_cast<int>(g.state.chosen_difficulty);
    if (g.rng.random(odds) == 0) SpawnInterludeParticle(g, K::Asteroid, g.rng.random(800), -200);
  }
  if (g.fx_rng.random(60) == 0) SpawnInterludeParticle(g, K::FarObject1, g.fx_rng.random(800), -200);
  if (g.fx_rng.random(60) == 0) SpawnInterludeParticle(g, K::FarObject2, g.fx_rng.random(800), -200);

  ShipStep(g);
  if (g.mission.particles) g.mission.particles->UpdateParticles(g);
  const Spaceship& s = m.ship;
  // Built after the ship has moved, so hits count at its new place. Rocks pass through a wreck and
  // through a ship that is landing.
  StepInterludeParticles(g,
                         CraftProbe{s.x + s.width / 2.0, s.y + s.height / 2.0, s.radius, !s.destroyed && !m.arriving});

  if (++m.flight_ticks > kFlightTicks) m.arriving = true;
  if (m.arriving) ++m.mars_y;

  // The panels slide in first, for 34 ticks; only then does the health fill, and a full bar ends
  // the intro and starts the GO! text.
  if (m.hud_slide < 100) {
    m.hud_slide += 3;
  } else if (m.intro) {
    m.ship.health = std::min(kFullHealth, m.ship.health + 4);
    if (m.ship.health >= kFullHealth) {
      m.intro = false;
      m.go_on = true;
    }
  }
  if (m.go_on) {
    // Runs for 62 ticks, until the alpha count reaches 248; the scale is then 25.8, which the
    // drawing turns into a factor of about 1.5.
    m.go_scale += 0.4f;
    m.go_alpha = std::min(255, m.go_alpha + 4);
    if (m.go_alpha > 244) m.go_on = false;
  }

  if (!m.help_hidden) {
    int a = ColourAlpha(m.help_colour);
    // The help text rises to alpha 244 and sinks back to 1, about 490 ticks in all, and then stays
    // hidden.
    if (m.help_fading_in) {
      if (++a > 243) m.help_fading_in = false;
    } else if (--a <= 1) {
      m.help_hidden = true;
    }
    m.help_colour = WithAlpha(m.help_colour, a);
  }
}

void DrawMinigame1(Game& g) {
  SpaceshipMinigame& m = Mg(g);
  EngineDevice& d = g.device;
  const Images& im = g.images;
  const Spaceship& s = m.ship;

  for (int row = -1; row <= 1; ++row)
    for (int col = 0; col < 3; ++col)
      d.DrawSprite(im.mg1_space_bmp, static_cast<float>(300 * col), static_cast<float>(300 * row + m.scroll), 0, 0);
  DrawInterludeParticles(g, K::SpaceDust);
  DrawInterludeParticles(g, K::FarObject1);
  DrawInterludeParticles(g, K::FarObject2);
  if (m.arriving) d.DrawSpriteScaled(im.mg1_mars, 150, static_cast<float>(m.mars_y), 0, 2.0f, 4);

  if (!s.destroyed) {
    // Picture 12 is level flight. Thrust after a step is at most 23, so full right gives 11 + 12 =
    // 23 and full left gives 1.
    const int pattern = m.steer.thrust[1] / 2 - m.steer.thrust[0] / 2 + 12;
    d.DrawSpriteScaled(im.mg1_ship, static_cast<float>(s.x), static_cast<float>(s.y), pattern,
                       static_cast<float>(1.0 - m.shrink), 4);
  }
  for (K k : {K::ShipExhaust, K::Asteroid, K::AsteroidChunk, K::ExplosionFlash}) DrawInterludeParticles(g, k);

  const float slide = static_cast<float>(m.hud_slide);
  if (!s.destroyed) {
    // One pixel stands for one point of health, so a full bar is 170 wide.
    const int w = std::max(0, s.shown_health);
    const Rect bar{static_cast<int>(660 - slide / 2), static_cast<int>(648 - slide),
                   static_cast<int>(660 - slide / 2) + w, static_cast<int>(668 - slide)};
    d.FillRectGradient(bar, 0xc00000ff, 0xc000ffff, 0xc000ffff, 0xc00000ff, 4);
    d.DrawSprite(im.mg1_ship_hud, 601 - slide / 2, 605 - slide, 0, 4);
  }
  const Rect gauge{static_cast<int>(810 - slide / 2), static_cast<int>(140 - slide), static_cast<int>(830 - slide / 2),
                   static_cast<int>(350 - slide)};
  d.FillRect(gauge, 0x600000ff, 4);
  d.DrawSpriteScaled(im.mg1_mars, 800 - slide / 2, 20, 0, 0.16f, 4);
  // The small ship climbs the gauge one pixel every 25 ticks, from 230 to 50 over the 4500 ticks
  // of flight.
  d.DrawSpriteScaled(im.mg1_ship, 800 - slide / 2, static_cast<float>(230 - m.flight_ticks / 25), 12, 0.3f, 4);

  if (m.go_on) {
    // The big display face drawn smaller than it is, so it stays smooth as it grows and fades.
    const Colour c = WithAlpha(0xff40ff40, 255 - m.go_alpha);
    const float scale = 0.25f + 0.05f * (m.go_scale - 1.0f);
    const float w = static_cast<float>(d.TextWidth(kBigDisplayFont, "GO!")) * scale;
    const Font* f = d.GetFont(kBigDisplayFont);
    const float h = static_cast<float>(f != nullptr ? f->metrics.line_height : 96) * scale;
    d.TextOutScaled(kBigDisplayFont, "GO!", 400 - w / 2, 330 - h / 2, scale, c, 4);
  }

  if (!m.help_hidden) {
    const Colour c = m.help_colour;
    // Labels beside what they name, the story above the ship's path, the controls
    // above their pictures: nothing drawn over another.
    d.TextOut(kHelpFont, "Health bar", 560 - slide / 2, 586 - slide, c, 4);
    d.DrawLine(605 - slide / 2, 602 - slide, 640 - slide / 2, 645 - slide, c, c, 4);
    d.TextOut(kHelpFont, "Distance to Mars", 640 - slide / 2, 160, c, 4);
    d.DrawLine(760 - slide / 2, 168, 805 - slide / 2, 168, c, c, 4);
    d.TextOut(kHelpFont, SteeringHelp(g), 20, 555 - slide, c, 4);
    // One line at a time: the face is taller than the markup's line step.
    d.TextOutAligned(kStoryFont, "Our spaceship is out of fuel.", {100, 150, 600, 172}, 3, 0, c, 4);
    d.TextOutAligned(kStoryFont, "We must get to the nearest planet!", {100, 174, 600, 196}, 3, 0, c, 4);
  }
  // F1 works from the first tick: the hint is there from the first tick too.
  d.TextOutOutlined(kHelpFont, "Press F1 to skip minigame.", 15, 15, 0xff40ff40, 4);

  // Fades with flight time and is gone by tick 510; the clamp keeps the alpha from going negative
  // after that.
  d.DrawSpriteColored(im.arrow_hint, 70, 600 - slide, 0, WithAlpha(0xffffffff, std::max(0, 255 - m.flight_ticks / 2)),
                      5);
  DrawInterludeParticles(g, K::Smoke);
  const int ia = g.input_mode.icon_alpha;
  if (g.input_mode.mouse_mode)
    d.DrawSpriteColored(im.ico_mouse, 15, 545, 0, WithAlpha(0xffffffff, ia), 5);
  else
    d.DrawSpriteColored(im.ico_keys, 10, 555, 0, WithAlpha(0xffffffff, 255 - ia), 5);
  DrawCursor(g);
}
