// ToughHunter: the plain hunter every other member is told against; takes three hits.
#include "monsters/hunter_ai.h"

// clang-format off
const HunterTraits kToughHunterTraits = {
  .kind = MonsterKind::ToughHunter,
  .sprite_x = 24, .sprite_y = 24,
  .last_walk_pattern = 16, .walk_delay = {2, 2, 2},
  .chase_range = {9, 9, 9}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = false,
  .never_idle = false, .tinted = false, .frost_shift = 0,
  .corpse = ParticleKind::ToughHunterCorpse, .blood_kind = -1, .frost_dx = 8, .frost_dy = 8,
  .hit_flash = true, .drop_draw = 0,
  .start_attack = nullptr, .attack = {}, .each_tick = nullptr,
};
// clang-format on
