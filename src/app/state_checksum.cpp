#include "app/state_checksum.h"

#include <bit>
#include <string>
#include <type_traits>

#include "app/state_fields.h"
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
  // A field the checksum leaves out (see app/state_fields.h).
  template <typename... T>
  void Skip(const T&...) {}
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

void HashState(Fnv& h, const GameState& s) { VisitFields(h, s); }

void HashPlayer(Fnv& h, const Player& p) { VisitFields(h, p); }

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
    h(i);
    VisitFields(h, b);
  }
}

void HashBlasts(Fnv& h, const BlastPool& pool) {
  h(pool.evict);
  for (size_t i = 0; i < pool.slots.size(); ++i) {
    const Blast& b = pool.slots[i];
    if (!b.active) continue;
    h(i);
    VisitFields(h, b);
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
  for (const Particle& p : g.particles->list()) VisitFields(h, p);
}

void HashDroppingsAndWorms(Fnv& h, const Game& g) {
  h(g.droppings.evict);
  for (size_t i = 0; i < g.droppings.slots.size(); ++i) {
    const Dropping& d = g.droppings.slots[i];
    if (!d.active) continue;
    h(i);
    VisitFields(h, d);
  }
  h(g.worms.evict);
  for (size_t i = 0; i < g.worms.slots.size(); ++i) {
    const Worm& w = g.worms.slots[i];
    if (!w.active) continue;
    h(i);
    VisitFields(h, w);
  }
}

// Empty stores add nothing, so a game without monsters keeps its checksum.
void HashMonsters(Fnv& h, const MonsterStores& stores) {
  for (size_t k = 0; k < stores.lists.size(); ++k) {
    if (stores.lists[k].empty()) continue;
    h(k), h(stores.lists[k].size());
    for (const Monster& m : stores.lists[k]) VisitFields(h, m);
  }
}

// Maps without spawners keep their checksum.
void HashSpawners(Fnv& h, const SpawnerList& spawners) {
  if (spawners.list.empty()) return;
  h(spawners.list.size());
  for (const Spawner& s : spawners.list) VisitFields(h, s);
}

// The pools, the crawlers and the attack objects; empty ones add nothing.
void HashMonsterExtras(Fnv& h, const Game& g) {
  const MonsterPools& pools = g.pools;
  if (pools.wanderers.CountActive() > 0 || pools.wanderers.evict != 0) {
    h(pools.wanderers.evict);
    for (size_t i = 0; i < pools.wanderers.slots.size(); ++i) {
      const WandererSlot& s = pools.wanderers.slots[i];
      if (!s.active) continue;
      h(i);
      VisitFields(h, s);
    }
  }
  if (pools.robots.CountActive() > 0 || pools.robots.evict != 0) {
    h(pools.robots.evict);
    for (size_t i = 0; i < pools.robots.slots.size(); ++i) {
      const RobotSlot& s = pools.robots.slots[i];
      if (!s.active) continue;
      h(i);
      VisitFields(h, s);
    }
  }
  for (const Crawler& c : g.monsters.crawlers) VisitFields(h, c);
  const MonsterAttacks& a = g.attacks;
  for (const SpitProjectile& s : a.spits) VisitFields(h, s);
  for (const FlameJet& f : a.flames) VisitFields(h, f);
  for (const RayEffect& r : a.rays) VisitFields(h, r);
  for (const Mine& m : a.mines) VisitFields(h, m);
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

// A versus match: its setup and standing, and the pilots only versus seats (3 and 4)
// with every pilot's hands; nothing of it exists outside a match.
void HashVersus(Fnv& h, const Game& g) {
  const VersusMatch& m = g.versus;
  const VersusSetup& s = m.setup;
  for (const VersusSeat& seat : s.seats)
    h(static_cast<int>(seat.kind)), h(seat.pad), h(static_cast<int>(seat.skill)), h(seat.name), h(seat.colour);
  h(s.arena), h(s.arena_seed), h(s.rounds_to_win), h(s.round_seconds);
  for (const bool on : s.items) h(on);
  h(static_cast<int>(m.phase)), h(m.round), h(m.round_ticks), h(m.rings_closed), h(m.beat_ticks);
  h(m.round_winner), h(m.match_winner), h(m.draws);
  for (int i = 1; i <= kMaxPilots; ++i) {
    const PilotTally& t = m.tally[static_cast<size_t>(i)];
    h(m.alive[static_cast<size_t>(i)]), h(t.wins), h(t.kills), h(t.self_kills), h(t.deaths), h(t.items);
    const PlayersState& ps = g.players;
    h(ps.command[i].held), h(ps.command[i].pressed), h(ps.pad_of[i]), h(ps.hit_by[i]);
    if (i <= 2) continue;  // players 1 and 2 are hashed with every mission
    HashPlayer(h, ps.p[i]);
    for (const uint8_t k : ps.queue[i]) h(k);
    h(ps.look_column[i]), h(ps.look_row[i]);
  }
  for (const VersusStart& st : g.map.starts) h(st.column), h(st.row);
  h(g.versus_screens.match.intro_ticks);  // the intro holds the round back
}

bool AnyBot(const Game& g) {
  for (const BotMind& m : g.bots.mind)
    if (m.on) return true;
  return false;
}

void HashBots(Fnv& h, const BotsState& b) {
  for (size_t i = 0; i < b.mind.size(); ++i) {
    const BotMind& m = b.mind[i];
    h(m.on), h(m.skill), h(m.think_in), h(m.intent), h(m.goal_column), h(m.goal_row), h(m.next_column);
    h(m.next_row), h(m.lay_bomb), h(m.detonate), h(m.held), h(b.path_length[i]), h(b.path_step[i]);
    for (int k = 0; k < b.path_length[i] && k < kBotPathCells; ++k)
      h(b.path[i][static_cast<size_t>(k)].first), h(b.path[i][static_cast<size_t>(k)].second);
  }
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
  // Only when the map window has the keys, so runs that never give it them keep their checksums.
  if (g.main_menu.focus != MenuFocus::Buttons) h(g.main_menu.focus);
  h(g.esc_menu.open), h(g.esc_menu.selected), h(g.dialog.open), h(g.console.open);
  // Dialogs and tips: what the panel shows, the script's variables, the tip box.
  h(g.dialog.zone), h(g.dialog.block), h(g.dialog.text), h(g.dialog.input_time), h(g.dialog.highlighted);
  for (size_t i = 0; i < g.dialog.answer_text.size(); ++i) h(g.dialog.answer_text[i]), h(g.dialog.answer_command[i]);
  for (const auto& [name, value] : g.dialog.variables) h(name), h(value);
  h(g.tips.text), h(g.tips.caption), h(g.tips.timer), h(g.tips.delay), h(g.tips.alpha);
  // The console's switches that change what a mission spawns.
  h(g.settings.gfx_rain), h(g.settings.gfx_fog), h(g.settings.gfx_worms), h(g.settings.gfx_chunks);
  h(g.settings.gfx_fx_effects), h(g.settings.rain_on), h(g.settings.blood_rain), h(g.settings.droppings_on);
  h(g.score.Score), h(g.score.PendingPoints), h(g.score.PopupSum), h(g.score.CountDelay);
  h(g.results.open), h(g.results.closing), h(g.results.alpha), h(g.results.award_phase);
  h(g.results.open_ticks);
  h(g.results.failed), h(g.results.next_map), h(g.results.award_rank), h(g.results.award_alpha);
  h(g.results.firework_delay), h(g.results.online_sent), h(g.results.pending_award);
  // Only while it runs, so runs where the pilot never falls keep their checksums.
  if (g.results.death_beat != 0) h(g.results.death_beat);
  h(g.counters.MonsterPoints), h(g.counters.WallPoints), h(g.counters.BonusPoints);
  h(g.counters.ElapsedSeconds), h(g.counters.clock_ticks);
  for (const TInternetScoresCell& row : g.best_table) h(row.name), h(row.score), h(row.seconds);
  if (g.select_map) {
    const TFormSelectMap& m = *g.select_map;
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
  if (g.versus.active()) HashVersus(h, g);
  if (AnyBot(g)) HashBots(h, g.bots);
  // Only while one runs: the rest of the time their leftovers change nothing.
  const GameScreen on = g.state.screen;
  if (on == GameScreen::Minigame1 || on == GameScreen::Minigame2 || on == GameScreen::FinalScene) HashInterludes(h, g);
  return h.value();
}
