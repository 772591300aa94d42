// Broodling: the brood mother's young. Quick, turns at random and keeps going for a
// while, and leaves worms behind.
#include "monsters/hunter_ai.h"

namespace {

void LeaveWorm(Game& g, Monster& m) {
  if (g.rng.random(800) != 0) return;
  const int cx = RoundHalfEven(m.x) + 24, cy = RoundHalfEven(m.y) + 24;
  const int dx = g.rng.random(6) - g.rng.random(6);
  const int dy = g.rng.random(6) - g.rng.random(6);
  AddWorm(g, cx + dx, cy + dy, 7000 + g.rng.random(1000));
}

}  // namespace

// clang-format off
const HunterTraits kBroodlingTraits = {
  .kind = MonsterKind::Broodling,
  .sprite_x = 8, .sprite_y = 8,
  .last_walk_pattern = 12, .walk_delay = {2, 2, 1},
  .chase_range = {9, 9, 9}, .step_limit = 20, .flee_radius = 10, .turn_hold = 10,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = true,
  .never_idle = false, .tinted = true, .frost_shift = 18,
  .corpse = ParticleKind::BroodlingCorpse, .blood_kind = -1, .frost_dx = 5, .frost_dy = 5,
  .hit_flash = false, .drop_draw = 0,
  .start_attack = nullptr, .attack = {}, .each_tick = LeaveWorm,
};
// clang-format on
