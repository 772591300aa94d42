// MineLayer: never chases anyone; it patrols and now and then lays a mine where
// it stands.
#include "monsters/hunter_ai.h"

namespace {

bool MaybeLaysAMine(Game& g, Monster& m, const Senses&) {
  if (g.rng.random(5) != 0) return false;
  if (g.mission.map.cell(m.column, m.row).object_mark) return false;  // one mine per cell
  StartAttack(m);
  return true;
}

void Lay(Game& g, Monster& m) { LayMine(g, static_cast<int>(m.direction), m.column, m.row, m.y, m.x); }

}  // namespace

// clang-format off
const HunterTraits kMineLayerTraits = {
  .kind = MonsterKind::MineLayer,
  .sprite_x = 24, .sprite_y = 24,
  .last_walk_pattern = 20, .walk_delay = {2, 1, 1},
  .chase_range = {-1, -1, -1}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = false,
  .never_idle = false, .tinted = true, .frost_shift = 0,
  .corpse = ParticleKind::MineLayerCorpse, .blood_kind = static_cast<int>(ParticleKind::SlimeStain),
  .frost_dx = 10, .frost_dy = 10, .hit_flash = false, .drop_draw = 0,
  .start_attack = MaybeLaysAMine,
  .attack = {.last_pattern = 14, .delay = {3, 3, 3}, .hold_pattern = 4, .hold_ticks = 50, .action_pattern = 5,
             .sound_pattern = -1, .action = Lay, .sound = nullptr},
  .each_tick = nullptr,
};
// clang-format on
