#include "app/state_checksum.h"

#include <bit>
#include <string>
#include <type_traits>

#include "game/game.h"

namespace {

// FNV-1a over 64-bit words; every value is widened first so its type can change freely.
class Fnv {
 public:
  template <typename T>
  void operator()(T v) {
    if constexpr (std::is_same_v<T, double>) {
      Word(std::bit_cast<uint64_t>(v));
    } else if constexpr (std::is_same_v<T, float>) {
      Word(std::bit_cast<uint32_t>(v));
    } else if constexpr (std::is_enum_v<T>) {
      Word(static_cast<uint64_t>(static_cast<std::underlying_type_t<T>>(v)));
    } else {
      static_assert(std::is_integral_v<T>);
      Word(static_cast<uint64_t>(v));
    }
  }
  void operator()(const std::string& s) {
    Word(s.size());
    for (const char c : s) Word(static_cast<uint8_t>(c));
  }
  void operator()(const Rect& r) {
    Word(static_cast<uint64_t>(r.left));
    Word(static_cast<uint64_t>(r.top));
    Word(static_cast<uint64_t>(r.right));
    Word(static_cast<uint64_t>(r.bottom));
  }
  uint64_t value() const { return h_; }

 private:
  void Word(uint64_t w) {
    for (int i = 0; i < 8; ++i) {
      h_ ^= (w >> (8 * i)) & 0xff;
      h_ *= 0x100000001b3ULL;
    }
  }
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

void HashState(Fnv& h, const GameState& s) {
  // smoothed_fps is left out: it follows the frame timer, not the simulation.
  h(s.screen), h(s.transition_active), h(s.fading_in), h(s.overlay_colour), h(s.transition_target);
  h(s.loading_frame), h(s.paused), h(s.game_ending), h(s.mode), h(s.previous_mode);
  h(s.difficulty), h(s.chosen_difficulty), h(s.map_file), h(s.restart_same_map), h(s.profile_name);
  h(s.mouse_x), h(s.mouse_y), h(s.left_down), h(s.right_down), h(s.middle_down), h(s.left_clicked);
  h(s.wheel_up), h(s.wheel_down), h(s.double_click), h(s.tick_parity), h(s.cycle60), h(s.now_ms);
  h(s.freeze_timer), h(s.pulse_colour), h(s.pulse_rising), h(s.arrow_hint), h(s.space_hint);
  h(s.title_timer), h(s.rare_slide), h(s.rare_rising), h(s.leaving_screen);
}

void HashPlayer(Fnv& h, const Player& p) {
  h(p.x), h(p.y), h(p.draw_dx), h(p.draw_dy), h(p.body_rect), h(p.core_rect), h(p.moving), h(p.colour);
  h(p.sprite), h(p.present), h(p.frame), h(p.frame_delay), h(p.health), h(p.speed);
  h(p.key_up), h(p.key_down), h(p.key_left), h(p.key_right), h(p.key_bomb), h(p.key_detonate);
  h(p.key_inventory), h(p.bomb_cooldown), h(p.bomb_power), h(p.bomb_limit), h(p.remote_stock);
  h(p.can_push), h(p.lives), h(p.slow_timer), h(p.slow_factor), h(p.invulnerable), h(p.blink_alpha);
  h(p.stop_timer), h(p.line_timer), h(p.haste_timer);
}

void HashPlayers(Fnv& h, const PlayersState& ps) {
  for (int i = 1; i <= 2; ++i) {
    HashPlayer(h, ps.p[i]);
    for (const uint8_t k : ps.queue[i]) h(k);
    h(ps.look_column[i]), h(ps.look_row[i]);
  }
  h(ps.default_health), h(ps.mouse_walk), h(ps.mouse_bomb), h(ps.mouse_second_bomb), h(ps.mouse_detonate);
}

// Pools: only live slots count, each with its index (a free slot's leftovers are not state).
void HashBombs(Fnv& h, const BombPool& pool) {
  h(pool.evict);
  for (size_t i = 0; i < pool.slots.size(); ++i) {
    const Bomb& b = pool.slots[i];
    if (!b.active) continue;
    h(i), h(b.x), h(b.y), h(b.draw_offset), h(b.hit_rect), h(b.animated), h(b.colour), h(b.image);
    h(b.frame), h(b.countdown), h(b.power), h(b.owner), h(b.remote);
  }
}

void HashBlasts(Fnv& h, const BlastPool& pool) {
  h(pool.evict);
  for (size_t i = 0; i < pool.slots.size(); ++i) {
    const Blast& b = pool.slots[i];
    if (!b.active) continue;
    h(i), h(b.column), h(b.row), h(b.pattern), h(b.hit_rect), h(b.life), h(b.angle), h(b.colour);
    h(b.owner), h(b.from_wall);
  }
}

void HashParticles(Fnv& h, const Game& g) {
  const ParticleShared& fx = g.fx;
  h(fx.params.value), h(fx.params.colour), h(fx.params.variant), h(fx.params.flag);
  h(fx.params.extra1), h(fx.params.extra2), h(fx.shower.active), h(fx.shower.counter);
  h(fx.boss_lock), h(fx.blood_shower);
  if (!g.particles) {
    h(-1);
    return;
  }
  h(g.particles->list().size());
  for (const Particle& p : g.particles->list()) {
    h(p.kind), h(p.x), h(p.y), h(p.vx), h(p.vy), h(p.image), h(p.pattern), h(p.colour), h(p.spin);
    h(p.scale), h(p.heading), h(p.life), h(p.timer), h(p.speed), h(p.aux1), h(p.aux2);
    h(p.cell_col), h(p.cell_row), h(p.step_delay), h(p.flag);
  }
}

void HashDroppingsAndWorms(Fnv& h, const Game& g) {
  h(g.droppings.evict);
  for (size_t i = 0; i < g.droppings.slots.size(); ++i) {
    const Dropping& d = g.droppings.slots[i];
    if (!d.active) continue;
    h(i), h(d.x), h(d.y), h(d.dx), h(d.dy), h(d.variant), h(d.tilt), h(d.colour), h(d.stay);
  }
  h(g.worms.evict);
  for (size_t i = 0; i < g.worms.slots.size(); ++i) {
    const Worm& w = g.worms.slots[i];
    if (!w.active) continue;
    h(i), h(w.x), h(w.y), h(w.dx), h(w.dy), h(w.frame), h(w.frame_delay), h(w.animated), h(w.life);
    h(w.colour), h(w.angle), h(w.squashed);
  }
}

// Empty stores add nothing, so a game without monsters keeps its checksum.
void HashMonsters(Fnv& h, const MonsterStores& stores) {
  for (size_t k = 0; k < stores.lists.size(); ++k) {
    if (stores.lists[k].empty()) continue;
    h(k), h(stores.lists[k].size());
    for (const Monster& m : stores.lists[k]) {
      h(m.kind), h(m.x), h(m.y), h(m.health), h(m.hit_cooldown), h(m.column), h(m.row), h(m.speed);
      h(m.target_column), h(m.target_row), h(m.waypoint), h(m.frame), h(m.frame_delay), h(m.draw_rect);
      h(m.hit_rect), h(m.direction), h(m.idle), h(m.image), h(m.freeze_pattern), h(m.last_column), h(m.last_row);
      h(m.mode), h(m.variant), h(m.decision_hold), h(m.fear), h(m.aggression), h(m.named), h(m.tint);
      if (m.kind == MonsterKind::Bomber || m.kind == MonsterKind::RevivingGiant) {
        h(m.has_target), h(m.target_mode), h(m.wall_column), h(m.wall_row), h(m.bomb_count), h(m.bomb_power);
        h(m.immune), h(m.returning);
      }
    }
  }
}

// Maps without spawners keep their checksum.
void HashSpawners(Fnv& h, const SpawnerList& spawners) {
  if (spawners.list.empty()) return;
  h(spawners.list.size());
  for (const Spawner& s : spawners.list)
    h(s.x), h(s.y), h(s.column), h(s.row), h(s.ticks), h(s.brood), h(s.heavy), h(s.released);
}

// The pools, the crawlers and the attack objects; empty ones add nothing.
void HashMonsterExtras(Fnv& h, const Game& g) {
  const MonsterPools& pools = g.pools;
  if (pools.wanderers.CountActive() > 0 || pools.wanderers.evict != 0) {
    h(pools.wanderers.evict);
    for (size_t i = 0; i < pools.wanderers.slots.size(); ++i) {
      const WandererSlot& s = pools.wanderers.slots[i];
      if (!s.active) continue;
      h(i), h(s.x), h(s.y), h(s.hit_rect), h(s.moving), h(s.tint), h(s.image), h(s.frame), h(s.frame_delay);
      h(s.speed), h(s.direction), h(s.pause), h(s.turn_cooldown), h(s.freeze_pattern), h(s.named);
    }
  }
  if (pools.robots.CountActive() > 0 || pools.robots.evict != 0) {
    h(pools.robots.evict);
    for (size_t i = 0; i < pools.robots.slots.size(); ++i) {
      const RobotSlot& s = pools.robots.slots[i];
      if (!s.active) continue;
      h(i), h(s.x), h(s.y), h(s.target_column), h(s.target_row), h(s.hit_rect), h(s.moving), h(s.image);
      h(s.frame), h(s.frame_delay), h(s.speed), h(s.heading), h(s.turn_cooldown), h(s.shot_cooldown);
      h(s.waypoint), h(s.freeze_pattern);
    }
  }
  for (const Crawler& c : g.monsters.crawlers) {
    const Monster& m = c.head;
    h(m.x), h(m.y), h(m.column), h(m.row), h(m.target_column), h(m.target_row), h(m.frame), h(m.frame_delay);
    h(m.hit_rect), h(m.direction), h(m.mode), h(c.angle), h(c.target_angle);
    for (const CrawlerSegment& s : c.segments) h(s.x), h(s.y), h(s.angle), h(s.pattern);
    for (const CrawlerTrailPoint& p : c.trail) h(p.x), h(p.y), h(p.angle);
  }
  const MonsterAttacks& a = g.attacks;
  for (const SpitProjectile& s : a.spits) h(s.x), h(s.y), h(s.variant), h(s.heading), h(s.hit_rect), h(s.age);
  for (const FlameJet& f : a.flames) h(f.x), h(f.y), h(f.direction), h(f.hit_rect), h(f.spent), h(f.frame), h(f.colour);
  for (const RayEffect& r : a.rays) h(r.column), h(r.row), h(r.direction), h(r.length), h(r.fade0);
  for (const Mine& m : a.mines) h(m.x), h(m.y), h(m.column), h(m.row), h(m.direction), h(m.hit_rect);
}

void HashMap(Fnv& h, const MapGrid& m) {
  h(m.title), h(m.kind);
  for (const MapCell& c : m.cells) {
    h(c.pattern), h(c.screen_rect), h(c.inset), h(c.has_tile), h(c.solid), h(c.visible), h(c.bomb_slot);
    h(c.destructible), h(c.has_bomb), h(c.danger), h(c.blast), h(c.object_mark), h(c.occupied);
  }
  h(m.dest_walls.size());
  for (const DestructibleWall& w : m.dest_walls) h(w.column), h(w.row), h(w.frame), h(w.kind);
  h(m.triggers.size());
  for (const TriggerZone& t : m.triggers) h(t.active), h(t.rearm_countdown);
  h(m.script_zones.size());
  for (const ScriptZone& z : m.script_zones) h(z.active), h(z.rearm_countdown), h(z.start_block);
}

void HashSteering(Fnv& h, const Steering& s) {
  for (const uint8_t t : s.thrust) h(t);
  h(s.key_order.size());
  for (const int k : s.key_order) h(k);
}

void HashInterludes(Fnv& h, const Game& g) {
  const SpaceshipMinigame& a = g.minigame1;
  h(a.ship.x), h(a.ship.y), h(a.ship.health), h(a.ship.shown_health), h(a.ship.destroyed);
  HashSteering(h, a.steer);
  h(a.hud_slide), h(a.flight_ticks), h(a.intro), h(a.go_scale), h(a.go_alpha), h(a.go_on), h(a.arriving);
  h(a.mars_y), h(a.shrink), h(a.wreck_counter), h(a.help_colour), h(a.help_hidden), h(a.scroll), h(a.skip_hint);
  const CanyonMinigame& b = g.minigame2;
  h(b.runner.x), h(b.runner.y), h(b.runner.health);
  HashSteering(h, b.steer);
  h(b.ticks), h(b.hud_slide), h(b.intro), h(b.stone_cooldown);
  const FinalSceneState& c = g.final_scene;
  h(c.ship.x), h(c.ship.y), h(c.ship.scale), h(c.ship.step_timer), h(c.ticks), h(c.closing_fade);
  for (const DriftingAsteroid& r : c.asteroids) h(r.angle);
  for (const ShootingStar& s : c.stars) h(s.x), h(s.y), h(s.heading), h(s.speed);
}

}  // namespace

uint64_t StateChecksum(const Game& g) {
  Fnv h;
  HashState(h, g.state);
  h(g.input_mode.mouse_mode), h(g.input_mode.icon_alpha), h(g.input_mode.move_counter);
  h(g.rng.state()), h(g.fx_rng.state());
  h(g.ticks_run), h(g.frames_drawn);
  h(g.esc_menu.open), h(g.esc_menu.selected), h(g.dialog.open), h(g.console.open);
  // Dialogs and tips: what the panel shows, the script's variables, the tip box.
  h(g.dialog.zone), h(g.dialog.block), h(g.dialog.text), h(g.dialog.input_time), h(g.dialog.highlighted);
  for (size_t i = 0; i < g.dialog.answer_text.size(); ++i) h(g.dialog.answer_text[i]), h(g.dialog.answer_command[i]);
  for (const auto& [name, value] : g.dialog.variables) h(name), h(value);
  h(g.tips.text), h(g.tips.caption), h(g.tips.timer), h(g.tips.delay), h(g.tips.alpha);
  // The console's switches that change what a mission spawns.
  h(g.console.gfx_rain), h(g.console.gfx_fog), h(g.console.gfx_worms), h(g.console.gfx_chunks);
  h(g.console.gfx_fx_effects), h(g.console.rain_on), h(g.console.blood_rain), h(g.console.droppings_on);
  h(g.score.Score), h(g.score.PendingPoints), h(g.score.PopupSum), h(g.score.CountDelay);
  h(g.results.open), h(g.results.closing), h(g.results.alpha), h(g.results.award_phase);
  h(g.results.open_ticks);
  h(g.results.failed), h(g.results.next_map), h(g.results.award_rank), h(g.results.award_alpha);
  h(g.results.firework_delay), h(g.results.online_sent), h(g.results.pending_award);
  h(g.counters.MonsterPoints), h(g.counters.WallPoints), h(g.counters.BonusPoints);
  h(g.counters.ElapsedSeconds), h(g.counters.clock_ticks);
  for (const BestTableRow& row : g.best_table) h(row.name), h(row.score), h(row.seconds);
  if (g.select_map) {
    const SelectMapWindow& m = *g.select_map;
    h(m.current_folder()), h(m.top_index()), h(m.selection()), h(m.cooldown()), h(m.thumb_y());
    h(static_cast<int>(m.folders().size())), h(static_cast<int>(m.files().size()));
  }
  h(g.medal_panel.panel_alpha), h(g.medal_panel.content_alpha), h(g.medal_panel.selected), h(g.medal_panel.caption);
  for (const uint8_t b : g.progress.bytes) h(b);
  h(g.mission.current_map), h(g.mission.has_snapshot);
  HashPlayers(h, g.players);
  HashBombs(h, g.bombs);
  HashBlasts(h, g.blasts);
  HashParticles(h, g);
  HashDroppingsAndWorms(h, g);
  HashMap(h, g.map);
  HashMonsters(h, g.monsters);
  HashSpawners(h, g.spawners);
  HashMonsterExtras(h, g);
  // Only while one runs: the rest of the time their leftovers change nothing.
  const GameScreen on = g.state.screen;
  if (on == GameScreen::Minigame1 || on == GameScreen::Minigame2 || on == GameScreen::FinalScene) HashInterludes(h, g);
  return h.value();
}
