#pragma once
// The simulation's records field by field, for the state checksum: one
// VisitFields per record names every field once, in the order the checksum
// takes them. `v(field)` counts the field; `v.Skip(field)` names one the
// checksum leaves out, with the reason beside it.
//
// Beside each list a size check stops the build when a field is added to the
// record and not to its list: add the field to the list (counted, or skipped
// with its reason), then the record's new size. tests/app/state_fields_tripwire.sh
// shows the check failing on a field added to Player and to Monster.
#include <cstddef>
#include <type_traits>

#include "game/game.h"

// The sizes on x86-64 with the project's compiler; a change means the record changed.
#define FERRODUNE_FIELD_LIST_SIZE(Record, size)                                                                      \
  static_assert(sizeof(Record) == (size), "a field of " #Record " changed: give it its line in VisitFields(" #Record \
                                          ") in app/state_fields.h, then the new size here")

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, GameState>
void VisitFields(V& v, R& s) {
  v(s.screen), v(s.transition_active), v(s.fading_in), v(s.overlay_colour), v(s.transition_target);
  v(s.loading_frame), v(s.paused), v(s.game_ending), v(s.mode), v(s.previous_mode);
  v(s.difficulty), v(s.chosen_difficulty), v(s.map_file), v(s.restart_same_map);
  v.Skip(s.start_as_from_menu);  // not counted yet: read only on the way into a mission
  v(s.profile_name);
  v(s.mouse_x), v(s.mouse_y), v(s.left_down), v(s.right_down), v(s.middle_down), v(s.left_clicked);
  v(s.wheel_up), v(s.wheel_down), v(s.double_click), v(s.tick_parity), v(s.cycle60);
  v.Skip(s.paused_mouse_x), v.Skip(s.paused_mouse_y);  // input waiting to act, like a key not yet polled
  v.Skip(s.smoothed_fps);                              // follows the frame timer, not the simulation
  v(s.now_ms);
  v(s.freeze_timer), v(s.pulse_colour), v(s.pulse_rising), v(s.arrow_hint), v(s.space_hint);
  v(s.title_timer), v(s.rare_slide), v(s.rare_rising), v(s.leaving_screen);
}
FERRODUNE_FIELD_LIST_SIZE(GameState, 176);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Player>
void VisitFields(V& v, R& p) {
  v(p.x), v(p.y), v(p.draw_dx), v(p.draw_dy), v(p.body_rect), v(p.core_rect), v(p.moving), v(p.colour);
  v(p.sprite), v(p.present), v(p.frame), v(p.frame_delay), v(p.health), v(p.speed);
  v(p.key_up), v(p.key_down), v(p.key_left), v(p.key_right), v(p.key_bomb), v(p.key_detonate);
  v(p.key_inventory), v(p.bomb_cooldown), v(p.bomb_power), v(p.bomb_limit), v(p.remote_stock);
  v(p.can_push), v(p.lives), v(p.slow_timer), v(p.slow_factor), v(p.invulnerable), v(p.blink_alpha);
  v(p.stop_timer), v(p.line_timer), v(p.haste_timer);
}
FERRODUNE_FIELD_LIST_SIZE(Player, 120);

// Pool slots: the pool counts only live slots, so `active` is its filter, not a field.
template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Bomb>
void VisitFields(V& v, R& b) {
  v(b.x), v(b.y), v(b.draw_offset), v(b.hit_rect), v(b.animated), v(b.colour), v(b.image);
  v.Skip(b.active);
  v(b.frame), v(b.countdown), v(b.power), v(b.owner), v(b.remote);
}
FERRODUNE_FIELD_LIST_SIZE(Bomb, 56);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Blast>
void VisitFields(V& v, R& b) {
  v.Skip(b.active);
  v(b.column), v(b.row), v(b.pattern), v(b.hit_rect), v(b.life), v(b.angle), v(b.colour);
  v(b.owner), v(b.from_wall);
}
FERRODUNE_FIELD_LIST_SIZE(Blast, 40);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Particle>
void VisitFields(V& v, R& p) {
  v(p.kind), v(p.x), v(p.y), v(p.vx), v(p.vy), v(p.image), v(p.pattern), v(p.colour), v(p.spin);
  v(p.scale), v(p.heading), v(p.life), v(p.timer), v(p.speed), v(p.aux1), v(p.aux2);
  v(p.cell_col), v(p.cell_row), v(p.step_delay), v(p.flag);
}
FERRODUNE_FIELD_LIST_SIZE(Particle, 76);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Dropping>
void VisitFields(V& v, R& d) {
  v.Skip(d.active);
  v(d.x), v(d.y), v(d.dx), v(d.dy), v(d.variant), v(d.tilt), v(d.colour), v(d.stay);
}
FERRODUNE_FIELD_LIST_SIZE(Dropping, 40);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Worm>
void VisitFields(V& v, R& w) {
  v.Skip(w.active);
  v(w.x), v(w.y), v(w.dx), v(w.dy), v(w.frame), v(w.frame_delay), v(w.animated), v(w.life);
  v(w.colour), v(w.angle), v(w.squashed);
}
FERRODUNE_FIELD_LIST_SIZE(Worm, 48);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Monster>
void VisitFields(V& v, R& m) {
  v(m.kind), v(m.x), v(m.y), v(m.health), v(m.hit_cooldown), v(m.column), v(m.row), v(m.speed);
  v.Skip(m.base_speed);  // set once at the spawn from the kind's row
  v(m.target_column), v(m.target_row), v(m.waypoint), v(m.frame), v(m.frame_delay), v(m.draw_rect);
  v(m.hit_rect), v(m.direction), v(m.idle), v(m.image), v(m.freeze_pattern), v(m.last_column), v(m.last_row);
  v(m.mode), v(m.variant), v(m.decision_hold), v(m.fear), v(m.aggression);
  // Not counted yet: the fire-ray hunter works them out again before each decision from the senses.
  v.Skip(m.closeness1), v.Skip(m.closeness2), v.Skip(m.weakness1), v.Skip(m.weakness2);
  v(m.named), v(m.tint);
  // The bomber's and the giant's own: the other kinds never set them.
  if (m.kind == MonsterKind::Bomber || m.kind == MonsterKind::RevivingGiant) {
    v(m.has_target), v(m.target_mode), v(m.wall_column), v(m.wall_row), v(m.bomb_count), v(m.bomb_power);
    v(m.immune), v(m.returning);
  }
}
FERRODUNE_FIELD_LIST_SIZE(Monster, 140);

// The crawler counts the head's walking fields only; its body follows the head.
template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Crawler>
void VisitFields(V& v, R& c) {
  const auto& m = c.head;
  v(m.x), v(m.y), v(m.column), v(m.row), v(m.target_column), v(m.target_row), v(m.frame), v(m.frame_delay);
  v(m.hit_rect), v(m.direction), v(m.mode), v(c.angle), v(c.target_angle);
  for (auto& s : c.segments) v(s.x), v(s.y), v(s.angle), v(s.pattern);
  for (auto& p : c.trail) v(p.x), v(p.y), v(p.angle);
}
FERRODUNE_FIELD_LIST_SIZE(Crawler, 4068);
FERRODUNE_FIELD_LIST_SIZE(CrawlerSegment, 16);
FERRODUNE_FIELD_LIST_SIZE(CrawlerTrailPoint, 12);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Spawner>
void VisitFields(V& v, R& s) {
  v(s.x), v(s.y), v(s.column), v(s.row), v(s.ticks), v(s.brood), v(s.heavy), v(s.released);
}
FERRODUNE_FIELD_LIST_SIZE(Spawner, 24);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, WandererSlot>
void VisitFields(V& v, R& s) {
  v(s.x), v(s.y);
  v.Skip(s.draw_offset_y), v.Skip(s.draw_rect);  // drawing only
  v(s.hit_rect), v(s.moving), v(s.tint), v(s.image);
  v.Skip(s.active);
  v(s.frame), v(s.frame_delay);
  v(s.speed), v(s.direction), v(s.pause), v(s.turn_cooldown), v(s.freeze_pattern), v(s.named);
}
FERRODUNE_FIELD_LIST_SIZE(WandererSlot, 88);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, RobotSlot>
void VisitFields(V& v, R& s) {
  v(s.x), v(s.y), v(s.target_column), v(s.target_row);
  v.Skip(s.sprite_dx), v.Skip(s.sprite_dy), v.Skip(s.draw_rect);  // drawing only
  v(s.hit_rect), v(s.moving), v(s.image);
  v.Skip(s.active);
  v(s.frame), v(s.frame_delay), v(s.speed), v(ClockwiseIndex(s.heading));
  v.Skip(s.pause);  // not counted yet
  v(s.turn_cooldown), v(s.shot_cooldown), v(s.waypoint), v(s.freeze_pattern);
}
FERRODUNE_FIELD_LIST_SIZE(RobotSlot, 88);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, SpitProjectile>
void VisitFields(V& v, R& s) {
  v(s.x), v(s.y);
  v.Skip(s.speed);  // the same for every spit of a variant
  v(s.variant), v(s.heading);
  v.Skip(s.draw_rect);  // drawing only
  v(s.hit_rect), v(s.age);
}
FERRODUNE_FIELD_LIST_SIZE(SpitProjectile, 56);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, FlameJet>
void VisitFields(V& v, R& f) {
  v(f.x), v(f.y), v(f.direction);
  v.Skip(f.draw_rect);  // drawing only
  v(f.hit_rect), v(f.spent), v(f.frame);
  v.Skip(f.frame_delay), v.Skip(f.age);  // not counted yet
  v(f.colour);
}
FERRODUNE_FIELD_LIST_SIZE(FlameJet, 56);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, RayEffect>
void VisitFields(V& v, R& r) {
  v(r.column), v(r.row), v(r.direction), v(r.length);
  v.Skip(r.wave_length), v.Skip(r.amplitude), v.Skip(r.phase);  // looks only
  v(r.fade0);
  v.Skip(r.fade1), v.Skip(r.fade2);  // looks only
}
FERRODUNE_FIELD_LIST_SIZE(RayEffect, 48);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Mine>
void VisitFields(V& v, R& m) {
  v(m.x), v(m.y), v(m.column), v(m.row), v(m.direction);
  v.Skip(m.draw_rect);  // drawing only
  v(m.hit_rect);
}
FERRODUNE_FIELD_LIST_SIZE(Mine, 44);

// The map: its header names, the cells, and the lists play changes.
template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, MapCell>
void VisitFields(V& v, R& c) {
  v(c.pattern), v(c.screen_rect), v(c.inset), v(c.has_tile), v(c.solid), v(c.visible), v(c.bomb_slot);
  v(c.destructible), v(c.has_bomb), v(c.danger), v(c.blast), v(c.object_mark), v(c.occupied);
}
FERRODUNE_FIELD_LIST_SIZE(MapCell, 32);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, DestructibleWall>
void VisitFields(V& v, R& w) { v(w.column), v(w.row), v(w.frame), v(w.kind); }
FERRODUNE_FIELD_LIST_SIZE(DestructibleWall, 12);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, TriggerZone>
void VisitFields(V& v, R& t) {
  v(t.active);
  v.Skip(t.x, t.y, t.width, t.height, t.rearm_delay, t.text);  // as the map file gave them
  v(t.rearm_countdown);
}
FERRODUNE_FIELD_LIST_SIZE(TriggerZone, 64);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, ScriptZone>
void VisitFields(V& v, R& z) {
  v(z.active);
  v.Skip(z.reserved, z.x, z.y, z.width, z.height, z.script, z.rearm_delay);  // as the map file gave them
  v(z.rearm_countdown), v(z.start_block);
}
FERRODUNE_FIELD_LIST_SIZE(ScriptZone, 96);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, MapGrid>
void VisitFields(V& v, R& m) {
  v(m.title), v(m.kind);
  for (auto& c : m.cells) VisitFields(v, c);
  v(m.dest_walls.size());
  for (auto& w : m.dest_walls) VisitFields(v, w);
  v(m.triggers.size());
  for (auto& t : m.triggers) VisitFields(v, t);
  v(m.script_zones.size());
  for (auto& z : m.script_zones) VisitFields(v, z);
  // As the map file gave them, or pictures: the cells and lists above are what play changes.
  v.Skip(m.file_cells, m.bonus, m.title2, m.background_name, m.tile_set_name, m.rain_allowed, m.fog_allowed);
  v.Skip(m.online_allowed, m.pathfinder, m.textures, m.scenery, m.waypoints, m.sound_points);
  v.Skip(m.background, m.tile_set);
  v.Skip(m.starts);  // taken with a versus match
}
FERRODUNE_FIELD_LIST_SIZE(MapGrid, 14432);

// Dialogs and tips: what the panel shows, the script's variables, the tip box.
template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, DialogState>
void VisitFields(V& v, R& d) {
  v.Skip(d.open);  // taken earlier, beside the other panels' open flags
  v(d.zone), v(d.block), v(d.text), v(d.input_time), v(d.highlighted);
  for (size_t i = 0; i < d.answer_text.size(); ++i) v(d.answer_text[i]), v(d.answer_command[i]);
  for (auto& [name, value] : d.variables) v(name), v(value);
  v.Skip(d.player, d.script, d.lines);  // not counted yet
}
FERRODUNE_FIELD_LIST_SIZE(DialogState, 560);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, TipState>
void VisitFields(V& v, R& t) { v(t.text), v(t.caption), v(t.timer), v(t.delay), v(t.alpha); }
FERRODUNE_FIELD_LIST_SIZE(TipState, 80);

// A versus match: its setup and standing; each pilot's tally goes beside the pilot's hands.
template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, VersusSeat>
void VisitFields(V& v, R& s) { v(s.kind), v(s.pad), v(s.skill), v(s.name), v(s.colour); }
FERRODUNE_FIELD_LIST_SIZE(VersusSeat, 48);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, VersusSetup>
void VisitFields(V& v, R& s) {
  for (auto& seat : s.seats) VisitFields(v, seat);
  v(s.arena), v(s.arena_seed), v(s.rounds_to_win), v(s.round_seconds);
  for (const bool on : s.items) v(on);
}
FERRODUNE_FIELD_LIST_SIZE(VersusSetup, 264);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, PilotTally>
void VisitFields(V& v, R& t) { v(t.wins), v(t.kills), v(t.self_kills), v(t.deaths), v(t.items); }
FERRODUNE_FIELD_LIST_SIZE(PilotTally, 20);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, VersusMatch>
void VisitFields(V& v, R& m) {
  VisitFields(v, m.setup);
  v(m.phase), v(m.round), v(m.round_ticks), v(m.rings_closed), v(m.beat_ticks);
  v(m.round_winner), v(m.match_winner), v(m.draws);
  v.Skip(m.alive, m.tally);                 // pilot by pilot, beside each pilot's hands
  v.Skip(m.remote_held, m.remote_pressed);  // the network's input: the hands it gives are hashed
}
FERRODUNE_FIELD_LIST_SIZE(VersusMatch, 416);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, BotMind>
void VisitFields(V& v, R& m) {
  v(m.on), v(m.skill), v(m.think_in), v(m.intent), v(m.goal_column), v(m.goal_row), v(m.next_column);
  v(m.next_row), v(m.lay_bomb), v(m.detonate), v(m.held);
}
FERRODUNE_FIELD_LIST_SIZE(BotMind, 16);

// The interludes, taken only while one runs.
template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Steering>
void VisitFields(V& v, R& s) {
  for (const uint8_t t : s.thrust) v(t);
  v(s.key_order.size());
  for (const int k : s.key_order) v(k);
}
FERRODUNE_FIELD_LIST_SIZE(Steering, 32);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Spaceship>
void VisitFields(V& v, R& s) {
  v(s.x), v(s.y);
  v.Skip(s.width, s.height);  // fixed
  v(s.health), v(s.shown_health);
  v.Skip(s.radius);  // fixed
  v(s.destroyed);
}
FERRODUNE_FIELD_LIST_SIZE(Spaceship, 28);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, SpaceshipMinigame>
void VisitFields(V& v, R& a) {
  VisitFields(v, a.ship), VisitFields(v, a.steer);
  v(a.hud_slide), v(a.flight_ticks), v(a.intro), v(a.go_scale), v(a.go_alpha), v(a.go_on), v(a.arriving);
  v(a.mars_y), v(a.shrink), v(a.wreck_counter), v(a.help_colour);
  v.Skip(a.help_fading_in);  // not counted yet
  v(a.help_hidden), v(a.scroll), v(a.skip_hint);
}
FERRODUNE_FIELD_LIST_SIZE(SpaceshipMinigame, 128);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, Runner>
void VisitFields(V& v, R& r) {
  v(r.x), v(r.y);
  v.Skip(r.width, r.height, r.radius);  // fixed
  v(r.health);
}
FERRODUNE_FIELD_LIST_SIZE(Runner, 24);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, CanyonMinigame>
void VisitFields(V& v, R& b) {
  VisitFields(v, b.runner), VisitFields(v, b.steer);
  v(b.ticks), v(b.hud_slide), v(b.intro), v(b.stone_cooldown);
  v.Skip(b.ground_target, b.ground_shown, b.walls_target, b.walls_shown);  // not counted yet
}
FERRODUNE_FIELD_LIST_SIZE(CanyonMinigame, 104);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, FinalShip>
void VisitFields(V& v, R& s) {
  v(s.x), v(s.y), v(s.scale);
  v.Skip(s.pattern);  // not counted yet
  v(s.step_timer);
}
FERRODUNE_FIELD_LIST_SIZE(FinalShip, 24);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, DriftingAsteroid>
void VisitFields(V& v, R& r) {
  v.Skip(r.cx, r.cy, r.radius, r.pattern);  // fixed for the scene
  v(r.angle);
}
FERRODUNE_FIELD_LIST_SIZE(DriftingAsteroid, 20);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, ShootingStar>
void VisitFields(V& v, R& s) { v(s.x), v(s.y), v(s.heading), v(s.speed); }
FERRODUNE_FIELD_LIST_SIZE(ShootingStar, 32);

template <typename V, typename R>
requires std::is_same_v<std::remove_const_t<R>, FinalSceneState>
void VisitFields(V& v, R& c) {
  VisitFields(v, c.ship);
  v(c.ticks), v(c.closing_fade);
  for (auto& r : c.asteroids) VisitFields(v, r);
  for (auto& s : c.stars) VisitFields(v, s);
}
FERRODUNE_FIELD_LIST_SIZE(FinalSceneState, 584);
