// FlameCaster: casts a flame jet at a player it sees less than four cells away.
#include "monsters/hunter_ai.h"

namespace {

// Sight and distance must hold for the same player: seeing player 1 six cells away while player 2
// hides two cells away starts nothing. Exactly four cells is already too far.
bool CastsAtACloseOne(Game& g, Monster& m, const Senses& s) {
  const bool p1 = SeesPlayer(g, 1, m.column, m.row, 100, m.direction) && s.d1 < 4;
  // Player 2 is looked at only when player 1 doesn't qualify, so one attack starts at most.
  if (!p1 && !(SeesPlayer(g, 2, m.column, m.row, 100, m.direction) && s.d2 < 4)) return false;
  StartAttack(m);
  return true;
}

// CastFlame takes y before x; both are doubles, so swapping them would still compile and misplace
// the jet.
void Cast(Game& g, Monster& m) { CastFlame(g, m.direction, m.y, m.x); }

}  // namespace

// clang-format off
const HunterTraits kFlameCasterTraits = {
  .kind = MonsterKind::FlameCaster,
  .sprite_x = 24, .sprite_y = 24,
  .last_walk_pattern = 15, .walk_delay = {4, 3, 2},
  .chase_range = {6, 6, 6}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = false,
  .never_idle = false, .tinted = false, .frost_shift = 0,
  .corpse = ParticleKind::FlameCasterCorpse, .blood_kind = static_cast<int>(ParticleKind::SlimeStain),
  .frost_dx = 15, .frost_dy = 15, .hit_flash = false, .drop_draw = 0,
  .start_attack = CastsAtACloseOne,
  .attack = {.last_pattern = 17, .delay = {6, 4, 3}, .hold_pattern = 14, .hold_ticks = 30, .action_pattern = 14,
             .sound_pattern = -1, .action = Cast, .sound = nullptr},
  .each_tick = nullptr,
};
// clang-format on
