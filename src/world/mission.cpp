/*
 * Turns a map that has just been read into a running mission. StartMap builds each cell and lets
 * PlaceObject act on its object code, which spawns monsters and effects at once but only notes
 * where the players start. Player 1 is set up after the whole grid is done, in an order that
 * matters: defaults, then the carry-over file, then the snapshot that serves restarts. The results
 * live in the shared Game, and state.map_file decides which carry-over file is used.
 */
#include "world/mission.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "game/game.h"
#include "monsters/monster_spawns.h"
#include "progression/profile_map_system.h"
#include "world/carried_values.h"

namespace {

// to_chars writes the shortest digits that read back as the same float and ignores the locale, so
// no decimal comma can get into the file. It adds no terminating zero, hence the end taken from
// res.ptr.
std::string SpeedText(float speed) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, speed);
  return std::string(buf, res.ptr);
}

// Map-placed effects: the mission-start mark and the objects of codes 20, 22 and 23.
void SpawnMapParticle(Game& g, ParticleKind kind, double x, double y) { SpawnParticle(g, kind, x, y); }

// Acts on one file cell's object code (walls come after, in StartMap).
void PlaceObject(Game& g, int code, int c, int r, int& p1_column, int& p1_row, int& p2_column, int& p2_row) {
  using K = MonsterKind;
  // Cells are 48 pixels wide and high, so column 3, row 2 gives x = 144, y = 96. Some spawns take
  // these pixels, others the cell itself.
  const double x = 48.0 * c, y = 48.0 * r;
  // A versus arena seats its pilots from its own starts and has no monsters.
  const bool arena_effect = code == 20 || code == 22 || code == 23;
  if (g.state.mode == GameMode::Versus && !arena_effect) return;
  if (const MonsterKindInfo* placed = MonsterKindOfMapCode(code)) LoadMonsterPictures(g, placed->kind);
  switch (code) {
    case 1:
      p1_column = c;
      p1_row = r;
      break;
    case 2:
      // Outside Training the start is only reported and p2_column stays -1, so StartMap places no
      // second player.
      if (g.state.mode != GameMode::Training) {
        ConsoleError(g, "Can't set player 2 to campaing or survival map.", true);
        break;
      }
      p2_column = c;
      p2_row = r;
      break;
    case 5: SpawnWanderer(g, 0xffffffff, 0.6, x, y); break;
    case 6: SpawnShootingRobot(g, 0.8, x, y); break;
    case 7: SpawnMonster(g, K::SalivaSpitter, c, r, 1); break;
    case 8: SpawnMonster(g, K::FireRayHunter, c, r); break;
    case 9: SpawnMonster(g, K::Hunter, c, r, 1); break;
    case 10: SpawnMonster(g, K::Hunter, c, r, 2); break;
    case 11: SpawnMonster(g, K::ToughHunter, c, r); break;
    case 12: SpawnMonster(g, K::Broodling, c, r); break;
    case 13: SpawnMonster(g, K::EmberSpitter, c, r, 2); break;
    case 14: SpawnMonster(g, K::BroodMother, c, r); break;
    case 15: SpawnMonster(g, K::MineLayer, c, r); break;
    case 16: SpawnMonster(g, K::FlameCaster, c, r); break;
    case 17: SpawnMonster(g, K::SegmentedCrawler, c, r); break;
    case 18: PlaceSpawner(g, c, r, 0, 0); break;
    case 19: SpawnMonster(g, K::Bomber, c, r); break;
    case 20: SpawnMapParticle(g, ParticleKind::SpikeTrap, x, y); break;
    case 22: SpawnMapParticle(g, ParticleKind::BossGate, x, y); break;
    case 23: SpawnMapParticle(g, ParticleKind::Gate, x, y); break;
    case 24: SpawnMonster(g, K::SpittingBoss, c, r); break;
    case 25: PlaceSpawner(g, c, r, 1, 0); break;
    case 26: SpawnMonster(g, K::RevivingGiant, c, r); break;
    case 27: PlaceSpawner(g, c, r, 0, 1); break;
    default: break;  // 0, 3, walls (4, 21) and unknown codes place nothing here
  }
}

// Copies player 1 whole, after StartMap has applied defaults and carry-over, so a restart brings
// back the values the mission was entered with.
void TakeSnapshot(Game& g) {
  MissionLoadState& m = g.mission_load;
  m.has_snapshot = true;
  m.snapshot_player = g.mission.players.p[1];
  m.snapshot_score = g.mission.score.Score;
  m.snapshot_pending = g.mission.score.PendingPoints;
  m.snapshot_popup = g.mission.score.PopupSum;
}

void RestoreSnapshot(Game& g) {
  const MissionLoadState& m = g.mission_load;
  if (!m.has_snapshot) return;
  g.mission.players.p[1] = m.snapshot_player;
  // The snapshot keeps game values; the bindings are the ones just read, not
  // the copies the player had on entry (keys rebound since then stay rebound).
  RefreshPlayerKeys(g);
  g.mission.score.Score = m.snapshot_score;
  g.mission.score.PendingPoints = m.snapshot_pending;
  g.mission.score.PopupSum = m.snapshot_popup;
}

}  // namespace

void SaveCarryOver(Game& g) {
  const std::string& map_file = g.state.map_file;
  IniFile ini;
  // Read first so that entries other than those written below can survive the rewrite. The result
  // is ignored because the file need not exist yet.
  ReadCarryOver(g, map_file, ini);
  const Player& p = g.mission.players.p[1];
  ini.WriteInteger("player", "bombs_count", p.bomb_limit);
  ini.WriteInteger("player", "bomb_power", p.bomb_power);
  ini.WriteString("player", "speed", SpeedText(p.speed));
  // A health of 0 is stored as the default, so a player who ended with none does not begin the
  // next mission that way.
  ini.WriteInteger("player", "health", p.health == 0 ? g.mission.players.default_health : p.health);
  ini.WriteInteger("player", "dist_bombs_count", p.remote_stock);
  ini.WriteInteger("player", "lives", p.lives);
  ini.WriteInteger("player", "scores_fact", g.mission.score.Score);
  ini.WriteInteger("player", "scores_inc", g.mission.score.PendingPoints);
  ini.WriteInteger("player", "scores_show", g.mission.score.PopupSum);
  WriteCarryOver(g, map_file, ini);
}

bool LoadCarryOver(Game& g) {
  IniFile ini;
  // Returns before anything is assigned: without a file the player and the score stay as they
  // were.
  if (!ReadCarryOver(g, g.state.map_file, ini)) return false;
  const CarriedValues v = ReadCarriedValues(ini, g.mission.players.default_health);
  Player& p = g.mission.players.p[1];
  p.bomb_limit = static_cast<uint8_t>(v.bomb_limit);
  p.bomb_power = static_cast<uint8_t>(v.bomb_power);
  p.speed = v.speed;
  p.health = v.health;
  p.remote_stock = static_cast<uint8_t>(v.remote_stock);
  p.lives = v.lives;
  g.mission.score.Score = v.score;
  g.mission.score.PendingPoints = v.pending;
  g.mission.score.PopupSum = v.popup;
  return true;
}

void StartMap(Game& g) {
  GameState& s = g.state;
  s.game_ending = false;
  ClearTips(g);
  s.freeze_timer = 0;
  ResetMissionCounters(g);
  ReadKeyBindings(g.Path(kKeyBindingsPath), g.keys);

  // A column of -1 means no start was found, and that player is then not placed. The grid is
  // walked column by column, so of two cells with code 1, say (2, 5) and (4, 1), the later one,
  // (4, 1), wins.
  int p1_column = -1, p1_row = -1, p2_column = -1, p2_row = -1;
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r) {
      BuildCell(g, c, r);
      const int code = g.mission.map.file_cell(c, r).object_code;
      PlaceObject(g, code, c, r, p1_column, p1_row, p2_column, p2_row);
      if (g.mission.map.bonus_at(c, r).lay != 0) LayBonusesAtStart(g, c, r);
      if (code == 4) AddDestructibleWall(g, c, r, 1);
      if (code == 21) AddDestructibleWall(g, c, r, 2);
    }

  // The switch clears the restart flag once the mission's images are settled.
  const bool restart = s.restart_same_map;
  if (p1_column >= 0) {
    if (s.mode != GameMode::Training) SpawnMapParticle(g, ParticleKind::StartMark, 0, 0);
    PlacePlayer(g, 1, p1_column, p1_row);
    if (s.mode == GameMode::Training || s.previous_mode == GameMode::NoMap) ResetPlayerValues(g, 1);
    // Going from one story mission to another stores the player's present values, which the next
    // line loads again. A restart must not do this, or values changed during the last try would
    // replace those the mission was entered with.
    if (!restart && s.mode == GameMode::Story && s.previous_mode == GameMode::Story) SaveCarryOver(g);
    // Runs on each story start, so an existing file also overrides the defaults set above. On a
    // restart the snapshot, if there is one, has the last word.
    if (s.mode == GameMode::Story) LoadCarryOver(g);
    if (restart)
      RestoreSnapshot(g);
    else
      TakeSnapshot(g);
    // Stays after both branches because a restore replaces the whole player, position and
    // rectangles included.
    UpdatePlayerRects(g, 1);
  }
  if (p2_column >= 0) PlacePlayer(g, 2, p2_column, p2_row);

  PruneWaypoints(g);
  PruneWaypoints(g);

  if (p1_column >= 0) {
    const Player& p = g.mission.players.p[1];
    // Arena position minus the arena offset gives the screen position. 24 is half a cell, and the
    // further 20 puts the cursor below the cell's middle.
    g.platform.SetCursorPos(static_cast<int>(p.x) - kArenaOffsetX + 24,
                            static_cast<int>(p.y) - kArenaOffsetY + 24 + 20);
  }
  s.title_timer = 255;
}
