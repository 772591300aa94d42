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
  const ParticleShared& fx = g.mission.fx;
  h(fx.params.value), h(fx.params.colour), h(fx.params.variant), h(fx.params.flag);
  h(fx.params.extra1), h(fx.params.extra2), h(fx.shower.active), h(fx.shower.counter);
  h(fx.boss_lock), h(fx.blood_shower);
  if (!g.mission.particles) {
    h(-1);
    return;
  }
  h(g.mission.particles->list().size());
  for (const Particle& p : g.mission.particles->list()) VisitFields(h, p);
}

void HashDroppingsAndWorms(Fnv& h, const Game& g) {
  h(g.mission.droppings.evict);
  for (size_t i = 0; i < g.mission.droppings.slots.size(); ++i) {
    const Dropping& d = g.mission.droppings.slots[i];
    if (!d.active) continue;
    h(i);
    VisitFields(h, d);
  }
  h(g.mission.worms.evict);
  for (size_t i = 0; i < g.mission.worms.slots.size(); ++i) {
    const Worm& w = g.mission.worms.slots[i];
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
  const MonsterPools& pools = g.mission.pools;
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
  for (const Crawler& c : g.mission.monsters.crawlers) VisitFields(h, c);
  const MonsterAttacks& a = g.mission.attacks;
  for (const SpitProjectile& s : a.spits) VisitFields(h, s);
  for (const FlameJet& f : a.flames) VisitFields(h, f);
  for (const RayEffect& r : a.rays) VisitFields(h, r);
  for (const Mine& m : a.mines) VisitFields(h, m);
}

void HashMap(Fnv& h, const MapGrid& m) { VisitFields(h, m); }

// A versus match: its setup and standing, and the pilots only versus seats (3 and 4)
// with every pilot's hands; nothing of it exists outside a match.
void HashVersus(Fnv& h, const Game& g) {
  const VersusMatch& m = g.versus;
  VisitFields(h, m);
  for (int i = 1; i <= kMaxPilots; ++i) {
    h(m.alive[static_cast<size_t>(i)]);
    VisitFields(h, m.tally[static_cast<size_t>(i)]);
    const PlayersState& ps = g.mission.players;
    h(ps.command[i].held), h(ps.command[i].pressed), h(ps.pad_of[i]), h(ps.hit_by[i]);
    if (i <= 2) continue;  // players 1 and 2 are hashed with every mission
    HashPlayer(h, ps.p[i]);
    for (const uint8_t k : ps.queue[i]) h(k);
    h(ps.look_column[i]), h(ps.look_row[i]);
  }
  for (const VersusStart& st : g.mission.map.starts) h(st.column), h(st.row);
  h(g.versus_screens.match.intro_ticks);  // the intro holds the round back
}

bool AnyBot(const Game& g) {
  for (const BotMind& m : g.bots.mind)
    if (m.on) return true;
  return false;
}

void HashBots(Fnv& h, const BotsState& b) {
  for (size_t i = 0; i < b.mind.size(); ++i) {
    VisitFields(h, b.mind[i]);
    h(b.path_length[i]), h(b.path_step[i]);
    for (int k = 0; k < b.path_length[i] && k < kBotPathCells; ++k)
      h(b.path[i][static_cast<size_t>(k)].first), h(b.path[i][static_cast<size_t>(k)].second);
  }
}

void HashInterludes(Fnv& h, const Game& g) {
  VisitFields(h, g.minigame1);
  VisitFields(h, g.minigame2);
  VisitFields(h, g.final_scene);
}

}  // namespace

uint64_t StateChecksum(const Game& g) {
  Fnv h;
  // What the mission owns comes from its one member; the order is the checksum's own.
  const Mission& m = g.mission;
  HashState(h, g.state);
  h(g.input_mode.mouse_mode), h(g.input_mode.icon_alpha), h(g.input_mode.move_counter);
  h(g.rng.state()), h(g.fx_rng.state());
  h(g.ticks_run), h(g.frames_drawn);
  // Only when the map window has the keys, so runs that never give it them keep their checksums.
  if (g.main_menu.focus != MenuFocus::Buttons) h(g.main_menu.focus);
  h(g.esc_menu.open), h(g.esc_menu.selected), h(m.dialog.open), h(g.console.open);
  // Dialogs and tips: what the panel shows, the script's variables, the tip box.
  VisitFields(h, m.dialog);
  VisitFields(h, m.tips);
  // The console's switches that change what a mission spawns.
  h(g.settings.gfx_rain), h(g.settings.gfx_fog), h(g.settings.gfx_worms), h(g.settings.gfx_chunks);
  h(g.settings.gfx_fx_effects), h(g.settings.rain_on), h(g.settings.blood_rain), h(g.settings.droppings_on);
  h(m.score.Score), h(m.score.PendingPoints), h(m.score.PopupSum), h(m.score.CountDelay);
  h(g.results.open), h(g.results.closing), h(g.results.alpha), h(g.results.award_phase);
  h(g.results.open_ticks);
  h(g.results.failed), h(g.results.next_map), h(g.results.award_rank), h(g.results.award_alpha);
  h(g.results.firework_delay), h(g.results.online_sent), h(g.results.pending_award);
  // Only while it runs, so runs where the pilot never falls keep their checksums.
  if (g.results.death_beat != 0) h(g.results.death_beat);
  h(m.counters.MonsterPoints), h(m.counters.WallPoints), h(m.counters.BonusPoints);
  h(m.counters.ElapsedSeconds), h(m.counters.clock_ticks);
  for (const TInternetScoresCell& row : g.best_table) h(row.name), h(row.score), h(row.seconds);
  if (g.select_map) {
    const TFormSelectMap& pick = *g.select_map;
    h(pick.current_folder()), h(pick.top_index()), h(pick.selection()), h(pick.cooldown()), h(pick.thumb_y());
    h(static_cast<int>(pick.folders().size())), h(static_cast<int>(pick.files().size()));
  }
  h(g.medal_panel.panel_alpha), h(g.medal_panel.content_alpha), h(g.medal_panel.selected), h(g.medal_panel.caption);
  for (const uint8_t b : g.progress.bytes) h(b);
  h(g.mission_load.current_map), h(g.mission_load.has_snapshot);
  HashPlayers(h, m.players);
  HashBombs(h, m.bombs);
  HashBlasts(h, m.blasts);
  HashParticles(h, g);
  HashDroppingsAndWorms(h, g);
  HashMap(h, m.map);
  HashMonsters(h, m.monsters);
  HashSpawners(h, m.spawners);
  HashMonsterExtras(h, g);
  if (g.versus.active()) HashVersus(h, g);
  if (AnyBot(g)) HashBots(h, g.bots);
  // Only while one runs: the rest of the time their leftovers change nothing.
  const GameScreen on = g.state.screen;
  if (on == GameScreen::Minigame1 || on == GameScreen::Minigame2 || on == GameScreen::FinalScene) HashInterludes(h, g);
  return h.value();
}
