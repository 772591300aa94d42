/*
 * Runs a vertically scrolling stage in which a steered figure meets falling stones for a fixed
 * number of ticks, then asks for the next mission map. Starting it resets the whole state; each
 * step then advances the scroll targets, the figure and the particles. Drawing eases the shown
 * scroll towards those targets, so it changes state too and is not a pure read. Keys and mouse
 * both feed the thrust values, which carry the figure on and tilt its sprite.
 */
#include "interludes/canyon_minigame.h"

#include <algorithm>
#include <cmath>

#include "audio/sound.h"
#include "frontend/main_menu.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "interludes/interlude_particles.h"

namespace {

using K = ParticleKind;
constexpr const char* kNextMap = "data\\maps\\single\\map_022.map";

CanyonMinigame& Mg(Game& g) { return g.minigame2; }

// The momentum loop takes 1 off each tick, so a held direction gains 1 net. At the cap of 24 it
// adds 23 / 8 = 2 pixels to the direct one, 3 a tick in all.
void Push(Steering& s, int side) { s.thrust[side] = static_cast<uint8_t>(std::min(24, s.thrust[side] + 2)); }

void Dust(Game& g, double x, double y) { SpawnInterludeParticle(g, K::Smoke, x, y); }

void RunnerStep(Game& g) {
  CanyonMinigame& m = Mg(g);
  Runner& r = m.runner;
  Steering& st = m.steer;
  if (g.fx_rng.random(12) == 0) Dust(g, r.x + 30, r.y + 35);
  // The figure starts below the lower limit set further down, so the intro must return before the
  // clamp. With the default height of 96 it starts at 594, and 59 intro ticks lift it to 476,
  // inside the limit of 494.
  if (m.intro) {
    r.y -= 2;
    return;
  }
  const SteerAsk ask = ReadSteeringKeys(g, st);
  if (ask.dx < 0) --r.x, Push(st, 0);
  if (ask.dx > 0) ++r.x, Push(st, 1);
  if (ask.dy < 0) --r.y, Push(st, 2);
  if (ask.dy > 0) ++r.y, Push(st, 3);
  if (ask.dx == 0 && ask.dy == 0 && g.input_mode.mouse_mode) {
    const int tx = g.state.mouse_x - 39, ty = g.state.mouse_y - 50;
    // Without this dead zone the figure would step back and forth around the pointer.
    if (std::abs(r.x - tx) > 5) {
      if (r.x < tx)
        ++r.x, Push(st, 1);
      else
        --r.x, Push(st, 0);
    }
    if (std::abs(r.y - ty) > 5) {
      if (r.y < ty)
        ++r.y, Push(st, 3);
      else
        --r.y, Push(st, 2);
    }
  }
  for (int side = 0; side < 4; ++side) {
    const int t = st.thrust[side];
    if (t == 0) continue;
    st.thrust[side] = static_cast<uint8_t>(t - 1);
    const int by = (t - 1) / 8;
    if (side == 0) r.x -= by;
    if (side == 1) r.x += by;
    if (side == 2) r.y -= by;
    if (side == 3) r.y += by;
  }
  // The canyon walls push back with a puff of dust.
  if (r.x < 185) {
    r.x = 190;
    Dust(g, 200, r.y + 25);
  }
  if (r.x + r.width > 615) {
    r.x = 610 - r.width;
    Dust(g, 665 - r.width, r.y + 25);
  }
  r.y = std::clamp(r.y, 10, 590 - r.height);
  // The jitter comes after the limits, so the figure may stand slightly outside them until the
  // next tick.
  if (g.rng.random(2) == 0) {
    r.y += g.rng.random(2) - g.rng.random(2);
    r.x += g.rng.random(2) - g.rng.random(2);
  }
}

// Eases a scroll towards its target, a frame at a time; the picture repeats every `wrap` pixels.
void Ease(double& target, double& shown, double d, double wrap) {
  shown += (target - shown) / d;
  // Both values drop by the same amount, which keeps their gap, so the easing goes on without a
  // jump.
  if (shown >= wrap) {
    shown -= wrap;
    target -= wrap;
  }
}

}  // namespace

void StartMinigame2(Game& g) {
  CanyonMinigame& m = Mg(g);
  m = CanyonMinigame{};
  const SpriteImage& pic = g.images.mg2_player;
  if (pic.pattern_width > 0) m.runner.width = pic.pattern_width, m.runner.height = pic.pattern_height;
  m.runner.x = 400 - m.runner.width / 2;
  m.runner.y = 690 - m.runner.height;
  PlaySound(g, SoundId::MinigameLoop);
}

void Minigame2Step(Game& g) {
  CanyonMinigame& m = Mg(g);
  InputModeState& im = g.input_mode;
  im.icon_alpha = im.mouse_mode ? std::min(255, im.icon_alpha + 5) : std::max(0, im.icon_alpha - 5);
  m.ground_target += 6;
  m.walls_target += 6;
  // The cooldown must run out before the dice roll again, so two stones are at least 26 ticks
  // apart.
  if (m.stone_cooldown > 0) {
    --m.stone_cooldown;
  } else if (m.ticks > 150 && g.rng.random(28) == 0) {
    SpawnInterludeParticle(g, K::FallingStone, 270 + g.rng.random(260), -200);
    m.stone_cooldown = 25;
  }
  RunnerStep(g);
  if (g.mission.particles) g.mission.particles->UpdateParticles(g);
  const Runner& r = m.runner;
  // The figure is always in reach: stones burst on it but never harm it.
  StepInterludeParticles(g, CraftProbe{r.x + r.width / 2.0, r.y + r.height / 2.0, r.radius, true});
  // The count runs on past the limit; testing for equality asks for the switch just once.
  if (++m.ticks == kCanyonRunTicks) {
    SilenceAll(g);
    g.state.map_file = kNextMap;
    RequestTransition(g, TransitionTarget::ToMission);
  }
  if (m.hud_slide < 100) {
    m.hud_slide += 3;
  } else if (m.intro) {
    m.runner.health += 4;
    if (m.runner.health >= 100) m.intro = false;
  }
}

void DrawMinigame2(Game& g) {
  CanyonMinigame& m = Mg(g);
  EngineDevice& d = g.device;
  const Images& im = g.images;
  // More frames a second mean a smaller share of the gap per frame: 180 gives 180 / 18 = 10, while
  // 60 gives 3 and is raised to 5.
  const double ease =
      std::clamp(static_cast<double>(static_cast<int>(std::nearbyint(g.state.smoothed_fps)) / 18), 5.0, 300.0);
  Ease(m.ground_target, m.ground_shown, ease, 512);
  Ease(m.walls_target, m.walls_shown, ease, 256);

  const int gh = im.mg2_ground_jpg.pattern_height > 0 ? im.mg2_ground_jpg.pattern_height : 512;
  const int gw = im.mg2_ground_jpg.pattern_width > 0 ? im.mg2_ground_jpg.pattern_width : 512;
  const int ground = static_cast<int>(std::nearbyint(m.ground_shown));
  for (int row = -1; row <= 1; ++row)
    for (int col = 0; col < 2; ++col)
      d.DrawSprite(im.mg2_ground_jpg, static_cast<float>(col * gw), static_cast<float>(ground + row * gh), 0, 0);
  const int wh = im.mg2_ground.pattern_height > 0 ? im.mg2_ground.pattern_height : 256;
  const int ww = im.mg2_ground.pattern_width > 0 ? im.mg2_ground.pattern_width : 256;
  const int walls = static_cast<int>(std::nearbyint(m.walls_shown));
  // Four rows of 256 reach down to at least 768; with three, a small scroll offset would leave the
  // bottom of the 600-pixel screen bare.
  for (int row = -1; row <= 2; ++row) {
    const float y = static_cast<float>(walls + row * wh);
    d.DrawSprite(im.mg2_ground, 0, y, 0, 4);
    d.DrawSprite(im.mg2_ground, static_cast<float>(800 - ww), y, 1, 4);
  }

  DrawInterludeParticles(g, K::Smoke);
  const Runner& r = m.runner;
  const int angle = m.steer.thrust[1] / 2 - m.steer.thrust[0] / 2;
  const float fx = static_cast<float>(r.x), fy = static_cast<float>(r.y);
  // Two faint copies, nine and ten pixels down and to the left, go first so that the figure covers
  // them.
  d.DrawSpriteRotatedColored(im.mg2_player, fx + 24, fy + 57, angle, 1.0f, 0, 0x20ffffff, 37);
  d.DrawSpriteRotatedColored(im.mg2_player, fx + 23, fy + 58, angle, 1.0f, 0, 0x20ffffff, 37);
  d.DrawSpriteRotated(im.mg2_player, fx + 33, fy + 48, angle, 1.0f, 0, 4);
  for (K k : {K::StoneChip, K::FallingStone, K::ExplosionFlash}) DrawInterludeParticles(g, k);

  const int ia = g.input_mode.icon_alpha;
  if (g.input_mode.mouse_mode)
    d.DrawSpriteColored(im.ico_mouse, 15, 545, 0, WithAlpha(0xffffffff, ia), 5);
  else
    d.DrawSpriteColored(im.ico_keys, 10, 555, 0, WithAlpha(0xffffffff, 255 - ia), 5);
  DrawCursor(g);
}
