/*
 * Runs a versus match as a small state machine held in g.versus. StartVersusMatch resets that
 * state and requests the arena; StartVersusRound then places the pilots and sets Playing. Each
 * VersusTick closes rings, counts deaths and ends the round when one pilot or none is left, after
 * which it counts down to NextRound or rests in MatchOver. Seats count from 0 but pilots, tallies
 * and alive flags from 1, so pilot i sits in seats[i - 1].
 */
#include "versus/versus_rules.h"

#include <algorithm>
#include <cctype>

#include "bots/bot_pilot.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "world/map_engine.h"

namespace {

// In ticks: 160 at 80 a second is two seconds.
constexpr int kRoundEndBeat = 160;

// Four pilot colourings (ARGB) that stay apart on every tile set.
constexpr Colour kSeatColours[kMaxPilots] = {0xFFFFFFFF, 0xFFFF7070, 0xFF70A8FF, 0xFF80FF80};

bool Seated(const VersusSeat& s) { return s.kind != SeatKind::Closed; }

// Sudden death: the cell becomes wall; a crate, bomb or pilot in it is crushed.
void CloseCell(Game& g, int c, int r, uint8_t wall_pattern) {
  MapCell& cell = g.mission.map.cell(c, r);
  if (cell.destructible) {
    auto& walls = g.mission.map.dest_walls;
    for (size_t k = 0; k < walls.size(); ++k)
      if (walls[k].column == c && walls[k].row == r) {
        // DestroyWall takes the wall's index in the list, not its cell. The search stops right
        // after it, so `k` is not used again on a list the call may have changed.
        DestroyWall(g, static_cast<int>(k), false);
        break;
      }
    cell.destructible = 0;
  }
  if (cell.has_bomb && cell.bomb_slot < kBombSlots) RemoveBomb(g, cell.bomb_slot);
  cell.has_tile = 1;
  cell.visible = 1;
  cell.solid = 1;
  cell.pattern = wall_pattern;
  // The cell's area in pixels: cells lie 48 apart, and the rectangle tested is 40 wide and 36
  // high.
  const Rect whole{48 * c - kArenaOffsetX, 48 * r - kArenaOffsetY, 48 * c + 40, 48 * r + 36};
  for (int i = 1; i <= kMaxPilots; ++i) {
    Player& p = g.mission.players.p[i];
    if (!p.present || !RectsTouch(p.core_rect, whole)) continue;
    g.mission.players.hit_by[i] = 0;  // nobody's kill
    p.invulnerable = 0;
    p.lives = 0;
    // The damage is all the health the pilot has, and at least 1 even if health already stands at
    // 0.
    HurtPlayer(g, i, std::max(1, p.health));
    PlayerHit(g, i);
  }
}

void SuddenDeathStep(Game& g) {
  VersusMatch& m = g.versus;
  const int over = m.round_ticks - m.setup.round_seconds * kVersusTicksPerSecond;
  // The test for a negative `over` must stay beside the modulus, since -120 % 120 is also 0 and
  // would shut a ring early. With 90 second rounds the first ring shuts at tick 7200, the next at
  // 7320 and the sixth, the last, at 7800.
  if (over < 0 || over % kRingTicks != 0 || m.rings_closed >= kLastRing) return;
  const int ring = ++m.rings_closed;
  const uint8_t wall = g.mission.map.file_cell(0, 0).pattern;  // the arena's own outer wall
  for (int c = 0; c < kMapColumns; ++c)
    for (int r = 0; r < kMapRows; ++r)
      if (ArenaRing(c, r) == ring) CloseCell(g, c, r, wall);
  MarkDanger(g);
}

// Deaths of this tick: credited to the blast's owner, or to nobody for the closing arena.
void CountDeaths(Game& g) {
  VersusMatch& m = g.versus;
  for (int i = 1; i <= kMaxPilots; ++i) {
    // A death is counted on the first tick a pilot is missing; clearing `alive` keeps later ticks
    // from counting it again. Closed seats were not alive to begin with.
    if (!m.alive[static_cast<size_t>(i)] || g.mission.players.p[i].present) continue;
    m.alive[static_cast<size_t>(i)] = false;
    PilotTally& t = m.tally[static_cast<size_t>(i)];
    ++t.deaths;
    const int killer = g.mission.players.hit_by[i];
    if (killer == i)
      ++t.self_kills;
    else if (IsPilot(killer))
      ++m.tally[static_cast<size_t>(killer)].kills;
  }
}

void EndRound(Game& g, int winner) {
  VersusMatch& m = g.versus;
  m.round_winner = winner;
  // A draw adds to no pilot's wins, so a match can run to more rounds than the win target alone
  // suggests.
  if (winner == kNoWinner) {
    ++m.draws;
    ConsolePrint(g, "Round " + std::to_string(m.round) + ": a draw");
  } else {
    PilotTally& t = m.tally[static_cast<size_t>(winner)];
    ++t.wins;
    ConsolePrint(
        g, "Round " + std::to_string(m.round) + ": " + m.setup.seats[static_cast<size_t>(winner - 1)].name + " wins");
    // The win is added first, so with three rounds to win the third one ends the match here.
    // MatchOver sets no beat, and no further round is requested.
    if (t.wins >= m.setup.rounds_to_win) {
      m.match_winner = winner;
      m.phase = VersusPhase::MatchOver;
      return;
    }
  }
  m.phase = VersusPhase::RoundOver;
  m.beat_ticks = kRoundEndBeat;
}

void NextRound(Game& g) {
  // Counted before the arena loads: a new match goes from 0 to 1 here, and StartVersusRound leaves
  // the number of a running match alone.
  ++g.versus.round;
  g.state.map_file = VersusArenaPath(g.versus.setup.arena);
  RequestTransition(g, TransitionTarget::ToMission);
}

// Letters, digits and underscores only, so a name can hold no dot, slash or backslash and cannot
// lead out of its folder. The cast matters because isalnum is undefined for negative char values.
bool PlainName(const std::string& s) {
  return !s.empty() && s.size() <= 40 && std::all_of(s.begin(), s.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
  });
}

}  // namespace

VersusSetup DefaultVersusSetup() {
  VersusSetup s;
  s.arena = "crossroads";
  // All four seats get a name and colour, closed ones too, so that opening a seat later needs just
  // its kind.
  for (int i = 0; i < kMaxPilots; ++i) {
    VersusSeat& seat = s.seats[static_cast<size_t>(i)];
    seat.name = "Pilot " + std::to_string(i + 1);
    seat.colour = kSeatColours[i];
  }
  s.seats[0].kind = SeatKind::Keyboard1;
  s.seats[1].kind = SeatKind::Bot;
  return s;
}

std::string VersusArenaPath(const std::string& arena) {
  // Split at the first slash: "replay/duel" gives data\maps\replay\duel.map. In "a/b/c" the rest,
  // "b/c", still holds a slash and is refused, as is an empty folder or name.
  const size_t slash = arena.find('/');
  const std::string folder = slash == std::string::npos ? "versus" : arena.substr(0, slash);
  const std::string name = slash == std::string::npos ? arena : arena.substr(slash + 1);
  if (!PlainName(folder) || !PlainName(name)) return {};
  return "data\\maps\\" + folder + "\\" + name + ".map";
}

bool StartVersusMatch(Game& g, const VersusSetup& setup, std::string& why) {
  // Both checks come before g.versus is touched, so a refused start leaves the current match as it
  // was.
  if (std::count_if(setup.seats.begin(), setup.seats.end(), Seated) < 2) {
    why = "a match needs two seats taken";
    return false;
  }
  if (VersusArenaPath(setup.arena).empty()) {
    why = "'" + setup.arena + "' is not an arena name";
    return false;
  }
  VersusMatch& m = g.versus;
  // This wipes g.versus.setup, so `setup` must not refer to it; a caller restarting the same match
  // has to pass a copy.
  m = VersusMatch{};
  m.setup = setup;
  m.setup.rounds_to_win = std::clamp(setup.rounds_to_win, kMinRoundsToWin, kMaxRoundsToWin);
  m.setup.round_seconds = std::clamp(setup.round_seconds, kMinRoundSeconds, kMaxRoundSeconds);
  m.phase = VersusPhase::RoundOver;  // until the arena is loaded
  NextRound(g);
  return true;
}

void StartVersusRound(Game& g) {
  VersusMatch& m = g.versus;
  if (!m.active()) {
    // An arena started from the map list plays a match with the usual seats.
    m = VersusMatch{};
    m.setup = DefaultVersusSetup();
    m.round = 1;
  }
  m.phase = VersusPhase::Playing;
  m.round_ticks = 0;
  m.rings_closed = 0;
  m.beat_ticks = 0;
  m.round_winner = kNoWinner;
  PlayersState& ps = g.mission.players;
  for (int i = 1; i <= kMaxPilots; ++i) {
    const VersusSeat& seat = m.setup.seats[static_cast<size_t>(i - 1)];
    ps.command[i] = {};
    ps.hit_by[i] = 0;
    ps.pad_of[i] = seat.kind == SeatKind::Pad ? seat.pad : 0;
    // Stays false for a closed seat and for one beyond the arena's number of starts, which then
    // takes no part in the round.
    m.alive[static_cast<size_t>(i)] = false;
    SetBot(g, i, seat.kind == SeatKind::Bot ? static_cast<int>(seat.skill) : -1);
    if (!Seated(seat) || static_cast<size_t>(i) > g.mission.map.starts.size()) continue;
    const VersusStart& at = g.mission.map.starts[static_cast<size_t>(i - 1)];
    PlacePlayer(g, i, at.column, at.row);
    ResetPlayerValues(g, i);
    Player& p = ps.p[i];
    // Set after ResetPlayerValues, so that the reset cannot overwrite the versus starting values.
    p.bomb_limit = kVersusStartBombs;
    p.bomb_power = kVersusStartPower;
    p.colour = seat.colour;
    m.alive[static_cast<size_t>(i)] = p.present;
  }
}

bool VersusHolds(const Game& g) {
  return g.versus.phase == VersusPhase::RoundOver || g.versus.phase == VersusPhase::MatchOver;
}

void VersusTick(Game& g) {
  VersusMatch& m = g.versus;
  switch (m.phase) {
    case VersusPhase::Off:
    case VersusPhase::MatchOver: return;
    case VersusPhase::RoundOver:
      // The beat is 0 while an arena is being loaded, so the first test keeps NextRound from being
      // requested again on every tick of the wait.
      if (m.beat_ticks > 0 && --m.beat_ticks == 0) NextRound(g);
      return;
    case VersusPhase::Playing: break;
  }
  ++m.round_ticks;
  // Before CountDeaths, so a pilot removed by the closing ring is counted in the same tick and can
  // make the round a draw.
  SuddenDeathStep(g);
  CountDeaths(g);
  int standing = 0, last = kNoWinner;
  for (int i = 1; i <= kMaxPilots; ++i)
    if (m.alive[static_cast<size_t>(i)]) {
      ++standing;
      last = i;
    }
  // One left wins; nobody left (all gone in one tick) is a draw.
  if (standing <= 1) EndRound(g, standing == 1 ? last : kNoWinner);
}

// Only the phase changes. The tally stays readable for VersusSummary until another match starts.
void EndVersusMatch(Game& g) { g.versus.phase = VersusPhase::Off; }

std::string VersusSummary(const Game& g) {
  const VersusMatch& m = g.versus;
  // Joins one tally field of all four pilots, closed seats included: wins of 3, 1, 0 and 0 become
  // "3-1-0-0".
  auto per_seat = [&](int PilotTally::*field) {
    std::string out;
    for (int i = 1; i <= kMaxPilots; ++i)
      out += (i > 1 ? "-" : "") + std::to_string(m.tally[static_cast<size_t>(i)].*field);
    return out;
  };
  return "versus=" + std::to_string(m.round) + "," + per_seat(&PilotTally::wins) + "," +
         std::to_string(m.match_winner) + "," + per_seat(&PilotTally::kills) + "," + per_seat(&PilotTally::self_kills) +
         "," + per_seat(&PilotTally::deaths);
}
