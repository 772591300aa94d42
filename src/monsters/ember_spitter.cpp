// EmberSpitter: spits burning embers; otherwise the saliva spitter, in whose list it lives.
#include "monsters/hunter_ai.h"

// clang-format off
const HunterTraits kEmberSpitterTraits = {
  .kind = MonsterKind::EmberSpitter,
  .sprite_x = 8, .sprite_y = 8,
  .last_walk_pattern = 17, .walk_delay = {3, 3, 3},
  .chase_range = {6, 6, 6}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::MostlyWander, .bold_first = false, .danger_only_at_base_speed = false,
  .never_idle = false, .tinted = false, .frost_shift = 0,
  .corpse = ParticleKind::EmberSpitterCorpse, .blood_kind = static_cast<int>(ParticleKind::SlimeStain),
  .frost_dx = 0, .frost_dy = 0, .hit_flash = false, .drop_draw = 0,
  .start_attack = SpitsAtAPlayer,
  .attack = {.last_pattern = 11, .delay = {6, 4, 3}, .hold_pattern = 7, .hold_ticks = 10, .action_pattern = 8,
             .sound_pattern = -1, .action = Spit, .sound = nullptr},
  .each_tick = nullptr,
};

// clang-format on
