// FireRayHunter: fires a ray down its line at any player it sees. It hunts by mood:
// weak players and its own aggression draw it in, fear holds it back.
#include <algorithm>
#include <cmath>

#include "monsters/hunter_ai.h"

namespace {

// Keeps every mood value between 0 and 1, so the thresholds below stay meaningful.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

bool RaysAPlayer(Game& g, Monster& m, const Senses&) {
  // Sight is tested along the facing direction only, and seeing either player is enough to start
  // the attack.
  const int code = SightCode(m.direction);
  if (!SeesPlayer(g, 1, m.column, m.row, 100, code) && !SeesPlayer(g, 2, m.column, m.row, 100, code)) return false;
  StartAttack(m);
  return true;
}

// The traits put this sound at pattern 1 and the ray at pattern 19, so it is heard as a warning.
void PreFire(Game& g, Monster& m) { PlaySoundFrom(g, m, 17, 80); }

void FireRay(Game& g, Monster& m) {
  PlaySoundFrom(g, m, 18, 80);
  // A monster without a direction passes 5, which AddRayEffect rejects, so no beam is drawn.
  const int dir = m.direction == Direction::None ? 5 : static_cast<int>(m.direction);
  g.mission.path.line_damage_switch = true;  // the ray is the line's only caller
  const int length = FlameLine(g, m.column, m.row, dir);
  AddRayEffect(g, m.column, m.row, length, dir);
  // Each shot makes the hunter bolder: until a clamp bites, aggression minus fear grows by 0.2.
  m.aggression = Clamp01(m.aggression + 0.1f);
  m.fear = Clamp01(m.fear - 0.1f);
}

}  // namespace

// Must run before FearFlees and FearHunts, which read the values stored here. The pack bonus
// counts this hunter too, so one alone adds 0.2.
void UpdateFearModel(Game& g, Monster& m, const Senses& s) {
  const float others = 0.2f * static_cast<float>(g.mission.monsters.list(MonsterKind::FireRayHunter).size());
  m.closeness1 = Clamp01(std::fabs(1.0f - static_cast<float>(s.d1) / 10.0f));
  m.closeness2 = Clamp01(std::fabs(1.0f - static_cast<float>(s.d2) / 10.0f));
  // With one hunter alive, a player at health 1 scores 2 / 5 + 0.2 = 0.6, and one at health 3
  // scores 0.2.
  m.weakness1 = Clamp01(static_cast<float>(3 - g.mission.players.p[1].health) / 5.0f + others);
  m.weakness2 = Clamp01(static_cast<float>(3 - g.mission.players.p[2].health) / 5.0f + others);
  m.fear = Clamp01(m.fear);
  m.aggression = Clamp01(m.aggression);
}

bool FearFlees(const Monster& m, const Senses& s) {
  // Danger on its own cell makes it flee whatever its mood.
  return s.own_danger || (m.weakness1 - m.fear < 0 && m.closeness1 > 0.5f);
}

bool FearHunts(const Monster& m, int distance, int player) {
  // Up to six cells away mood is ignored.
  if (distance <= 6) return true;
  const float weakness = player == 2 ? m.weakness2 : m.weakness1;
  const float closeness = player == 2 ? m.closeness2 : m.closeness1;
  // Farther off, both tests must pass. With weakness 0.2 and no fear, aggression has to reach
  // about 0.6.
  return !(weakness + m.aggression - m.fear < 0.8f || closeness <= 0.2f);
}

// clang-format off
const HunterTraits kFireRayHunterTraits = {
  .kind = MonsterKind::FireRayHunter,
  .sprite_x = 8, .sprite_y = 20,
  .last_walk_pattern = 31, .walk_delay = {1, 1, 1},
  .chase_range = {6, 6, 6}, .step_limit = 20, .flee_radius = 8, .turn_hold = 0,
  .danger_rule = DangerRule::Flee, .bold_first = false, .danger_only_at_base_speed = false,
  .never_idle = false, .tinted = false, .frost_shift = 0,
  .corpse = ParticleKind::FireRayHunterCorpse, .blood_kind = -1, .frost_dx = 0, .frost_dy = 0,
  .hit_flash = false, .drop_draw = 0,
  .start_attack = RaysAPlayer,
  .attack = {.last_pattern = 27, .delay = {4, 2, 2}, .hold_pattern = -1, .hold_ticks = 0, .action_pattern = 19,
             .sound_pattern = 1, .action = FireRay, .sound = PreFire},
  .each_tick = nullptr,
};
// clang-format on
