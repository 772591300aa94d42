// SalivaSpitter: spits slowing saliva down any clear line at a player. It shares its
// list and its nerves with the ember spitter: in danger it often just wanders.
#include "monsters/hunter_ai.h"

bool SpitsAtAPlayer(Game& g, Monster& m, const Senses&) {
  if (!SeesPlayer(g, 1, m.column, m.row, 100, m.direction) && !SeesPlayer(g, 2, m.column, m.row, 100, m.direction))
    return false;
  StartAttack(m);
  return true;
}

void Spit(Game& g, Monster& m) {
  PlaySoundFrom(g, m, 15 + g.fx_rng.random(2), 30);  // BugSplit_1 or _2
  LaunchSpit(g, m.direction, m.variant, m.y, m.x);
}

// clang-format off
const HunterTraits kSalivaSpitterTraits = {
  .kind = MonsterKind::SalivaSpitter,
  .sprite_x = 8, .sprite_y = 8,
  .last_walk_pattern = 17, .walk_delay = {3, 3, 3},
  .chase_range = {6, 6, 6}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::MostlyWander, .bold_first = false, .danger_only_at_base_speed = false,
  .never_idle = false, .tinted = false, .frost_shift = 0,
  .corpse = ParticleKind::SalivaSpitterCorpse, .blood_kind = static_cast<int>(ParticleKind::SlimeStain),
  .frost_dx = 0, .frost_dy = 0, .hit_flash = false, .drop_draw = 1,
  .start_attack = SpitsAtAPlayer,
  .attack = {.last_pattern = 12, .delay = {6, 4, 3}, .hold_pattern = 7, .hold_ticks = 10, .action_pattern = 8,
             .sound_pattern = -1, .action = Spit, .sound = nullptr},
  .each_tick = nullptr,
};

// clang-format on
