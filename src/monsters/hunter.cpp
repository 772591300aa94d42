// Hunter: a plain hunter in two tempers. The cautious one minds danger first;
// the bold one keeps hunting through a bomb's cross.
#include "monsters/hunter_ai.h"

// clang-format off
const HunterTraits kHunterTraits = {
  .kind = MonsterKind::Hunter,
  .sprite_x = 0, .sprite_y = 0,
  .last_walk_pattern = 25, .walk_delay = {0, 0, 0},
  .chase_range = {4, 6, 10}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = true, .danger_only_at_base_speed = false,
  .never_idle = true, .tinted = false, .frost_shift = 0,
  .corpse = ParticleKind::HunterCorpse, .blood_kind = static_cast<int>(ParticleKind::SlimeStain),
  .frost_dx = 8, .frost_dy = 8, .hit_flash = false, .drop_draw = 0,
  .start_attack = nullptr, .attack = {}, .each_tick = nullptr,
};
// clang-format on
