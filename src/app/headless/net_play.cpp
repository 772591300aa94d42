/*
 * Plays one peer of a networked versus match without a display, as host or joiner, or plays back a
 * saved one. RunNetMatch sets up the link and the lockstep session, then calls NetPeer::Advance
 * until the peer is done. Advance pumps the session and moves through joining, playing and
 * lingering; while playing, it hands complete rows of seat commands to NetGame::Step. Peers start
 * from the same setup and seed and step the same rows, so their states should agree, and checksums
 * sent at fixed ticks show when they do not. A game needs Prepare first, then Begin, then Step.
 */
#include "app/headless/net_play.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/frame_loop.h"
#include "app/game_window.h"
#include "app/headless/summary.h"
#include "app/replay.h"
#include "app/state_checksum.h"
#include "bots/bot_pilot.h"
#include "engine/null_backend.h"
#include "game/game.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/version.h"
#include "versus/versus_rules.h"

namespace {

// The longest a peer whose match is over waits for the other side before it stops anyway.
constexpr uint32_t kLingerMs = 3000;
constexpr int kMostTicksPerAdvance = 32;  // catching up after a stall, a few at a time
// The first line of a replay file; ReadNetReplay refuses a text whose first line differs from it
// in any way.
constexpr const char* kReplayMagic = "ferrodune-net-replay 1";

// Seats count from 0 here: mask 5 (binary 101) has seats 0 and 2.
bool Has(uint8_t mask, size_t seat) { return (mask >> seat & 1) != 0; }

// Padded to sixteen digits, which lets ReplayText cut a 32-bit colour out at a fixed position.
std::string Hex(uint64_t v) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Accepts a number only when it runs to the end of the text and lies in lo..hi, so \"12x\" fails
// at the x. errno is cleared first because strtoll sets it on overflow but does not reset it.
// `out` keeps its value on failure.
bool ParseNumber(const std::string& s, long long lo, long long hi, long long& out, int base = 10) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, base);
  if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Starts from the default setup, so whatever the message does not carry, or carries as an empty
// name, keeps its default. Items arrive as bits: 5 switches on items 0 and 2 and switches the
// others off.
VersusSetup ToVersusSetup(const MatchSetupMsg& m) {
  VersusSetup s = DefaultVersusSetup();
  s.arena = m.arena;
  s.rounds_to_win = m.rounds;
  s.round_seconds = m.round_seconds;
  for (size_t k = 0; k < s.items.size(); ++k) s.items[k] = (m.items >> k & 1) != 0;
  for (size_t i = 0; i < kNetSeats; ++i) {
    const NetSeat& n = m.seats[i];
    VersusSeat& seat = s.seats[i];
    seat.kind = n.kind == NetSeatKind::Bot      ? SeatKind::Bot
                : n.kind == NetSeatKind::Remote ? SeatKind::Remote
                                                : SeatKind::Closed;
    // The byte comes from a message or a file, so anything above 2 becomes 2 before the cast.
    seat.skill = static_cast<BotSkill>(std::min<uint8_t>(n.skill, 2));
    if (!n.name.empty()) seat.name = n.name;
    seat.colour = n.colour;
  }
  return s;
}

// The 32 bits wrap after about 49 days. Differences between two readings stay right across a wrap
// because the arithmetic is unsigned.
uint32_t SteadyMs(std::chrono::steady_clock::time_point since) {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

}  // namespace

// True means the option belongs here, even when its value is missing or bad; `why` then holds the
// message. `out` may have been written in that case too, so look at `why` before using it.
bool TakeNetOption(const std::string& arg, const std::function<bool(std::string&)>& next, NetArgs& out,
                   std::string& why) {
  static const std::array<const char*, 8> kOptions{"--host",     "--join",     "--tick-ms",    "--net-desync-at",
                                                   "--drop-bot", "--net-wait", "--net-replay", "--name"};
  if (std::none_of(kOptions.begin(), kOptions.end(), [&](const char* o) { return arg == o; })) return false;
  std::string v;
  if (!next(v)) {
    why = arg + " needs a value";
    return true;
  }
  long long n = 0;
  if (arg == "--host") {
    if (!ParseNumber(v, 0, 65535, n)) why = "--host " + v + ": a UDP port 0..65535";
    out.host_port = static_cast<int>(n);
  } else if (arg == "--join") {
    // The last colon splits the text, so the address may contain colons itself. Port 0 is refused
    // here, though --host takes it.
    const size_t colon = v.rfind(':');
    if (colon == std::string::npos || colon == 0 || !ParseNumber(v.substr(colon + 1), 1, 65535, n))
      why = "--join " + v + ": ADDRESS:PORT";
    else {
      out.join_address = v.substr(0, colon);
      out.join_port = static_cast<uint16_t>(n);
    }
  } else if (arg == "--tick-ms") {
    char* end = nullptr;
    const double ms = std::strtod(v.c_str(), &end);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // Play divides by this value, so it must not be zero.
    if (*end != 0 || !(ms >= 0.5 && ms <= 100)) why = "--tick-ms " + v + ": 0.5 to 100";
    out.tick_ms = ms;
  } else if (arg == "--net-desync-at") {
    if (!ParseNumber(v, 1, 1 << 30, n)) why = "--net-desync-at " + v + ": a tick";
    out.desync_at = static_cast<int>(n);
  } else if (arg == "--drop-bot") {
    if (!ParseSkill(v, out.drop_skill)) why = "--drop-bot " + v + ": easy, normal or hard";
  } else if (arg == "--net-wait") {
    if (!ParseNumber(v, 1, 3600, n)) why = "--net-wait " + v + ": seconds, 1..3600";
    out.wait_s = static_cast<int>(n);
  } else if (arg == "--net-replay") {
    out.replay = v;
  } else if (arg == "--name") {
    out.name = v.substr(0, kNetNameBytes);
    // Control characters and bytes outside ASCII become underscores; the two tests catch high
    // bytes whether char is signed or not. A line break in a name would split its seat line in the
    // replay file.
    for (char& c : out.name)
      if (c < 0x20 || c >= 0x7f) c = '_';
  }
  return true;
}

// ----- one peer's game -----

NetGame::NetGame(const HeadlessOptions& o)
    : o_(o),
      device_(std::make_unique<EngineDevice>(MakeNullBackend())),
      g_(std::make_unique<Game>(*device_, platform_)) {}

// Shut-down runs only when FormCreate succeeded. That includes a Begin that failed later, in
// StartVersusMatch.
NetGame::~NetGame() {
  if (begun_) FormDestroy(*g_);
}

// Both run modes call this before ArenaHash and Begin.
bool NetGame::Prepare() { return PrepareGame(*g_, o_); }

// 0 stands for an arena that is unknown or cannot be read; the host and the joiner both test for
// it before going on.
uint64_t NetGame::ArenaHash(const std::string& arena) {
  const std::string game_path = VersusArenaPath(arena);
  std::string bytes;
  if (game_path.empty() || !ReadWholeFile(ResolvePath(g_->roots, game_path), bytes)) return 0;
  return MapFileHash(bytes);
}

// Both generators are seeded before FormCreate, so draws made during start-up are the same on each
// peer and in a replay. The effects generator gets a changed seed, to keep it from following the
// shared one number for number.
bool NetGame::Begin(const MatchSetupMsg& setup, std::string& why) {
  const auto started = std::chrono::steady_clock::now();
  Game& g = *g_;
  setup_ = setup;
  g.rng.Seed(setup.seed);
  g.fx_rng.Seed(setup.seed ^ 0x9e3779b97f4a7c15ULL);
  if (!FormCreate(g)) {
    why = "the game failed to start";
    return false;
  }
  begun_ = true;
  AsphyreTimer1Render(g);
  if (!StartVersusMatch(g, ToVersusSetup(setup), why)) return false;
  startup_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  return true;
}

// Plays one tick: takeovers first, then the seats' hands, the clock, the game's tick and a frame.
// Peers must pass the same rows in the same order. The game numbers seats from 1, the row from 0,
// hence the + 1.
void NetGame::Step(const TickRow& row) {
  Game& g = *g_;
  for (size_t s = 0; s < kNetSeats; ++s) {
    if (Has(row.takeover, s)) {
      SeatBotFromNow(g, static_cast<int>(s) + 1, static_cast<BotSkill>(setup_.drop_skill));
      // From this tick on the game itself runs a bot on the seat, so this peer's own bot must stop
      // giving hands for it.
      own_[s].on = false;
    }
    g.versus.remote_held[s + 1] = row.seat[s].held;
    g.versus.remote_pressed[s + 1] = row.seat[s].pressed;
  }
  // The game's clock moves by a fixed 12 ms a tick, however long the tick really took: 100 ticks
  // are 1200 ms on each peer.
  platform_.now_ms += 12;
  const auto t0 = std::chrono::steady_clock::now();
  // An exception goes to the game's handler and the tick still counts, so ticks_ stays in step
  // with the rows.
  try {
    AsphyreTimer1Process(g);
  } catch (const std::exception& e) {
    HandleException(g, e.what());
  }
  const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  total_us_ += us;
  max_us_ = std::max(max_us_, us);
  // Drawn after the timing is taken, so total_us_ and max_us_ measure the game's tick without its
  // frame.
  try {
    AsphyreTimer1Render(g);
  } catch (const std::exception& e) {
    HandleException(g, e.what());
  }
  ++ticks_;
}

// `seat` counts from 0. The factor seat + 1 is not zero for the first seat, so that one too gets a
// seed other than the match's. SetBot is not called here but in OwnBotHands, when the round number
// differs from the one the bot holds.
void NetGame::AddOwnBot(int seat, BotSkill skill, uint64_t seed) {
  OwnBot& b = own_[static_cast<size_t>(seat)];
  b.on = true;
  b.skill = skill;
  // Its own generator: a bot that only this peer runs must not draw from the shared one.
  b.rng.Seed(seed ^ (0x5851f42d4c957f2dULL * static_cast<uint64_t>(seat + 1)));
}

// Works out what this peer's bot presses now by lending its mind and generator to the game for one
// UpdateBots call. Gives idle hands when the seat has no own bot or no round is being played. The
// result does not act at once: Play sends it to the session for a later tick.
SeatCmd NetGame::OwnBotHands(int seat) {
  OwnBot& b = own_[static_cast<size_t>(seat)];
  Game& g = *g_;
  const int i = seat + 1;
  if (!b.on || g.versus.phase != VersusPhase::Playing || g.state.screen != GameScreen::Mission) return {};
  // The bot thinks on this peer's copy of the arena with its own mind and
  // generator; everything shared is put back as it was.
  const auto commands = g.mission.players.command;
  std::swap(g.bots, b.bots);
  std::swap(g.rng, b.rng);
  // A new round gives the bot a fresh mind and empty hands. This has to follow the swap, since
  // SetBot must work on the bot's own data and not on the shared one.
  if (b.round != g.versus.round) {
    b.round = g.versus.round;
    SetBot(g, i, static_cast<int>(b.skill));
    b.last = {};
  }
  // The seat starts from what the bot itself held after its last call. The game's own copy comes
  // from the rows, which run behind the bot by the delay.
  g.mission.players.command[i] = {};
  g.mission.players.command[i].held = b.last.held;
  UpdateBots(g);
  const SeatCmd out{g.mission.players.command[i].held, g.mission.players.command[i].pressed};
  // Nothing may return between the first swaps and these, or the shared game would go on with the
  // private mind and generator and drift from the other peers.
  std::swap(g.bots, b.bots);
  std::swap(g.rng, b.rng);
  g.mission.players.command = commands;
  b.last = out;
  return out;
}

// Draws one number from the shared generator so that this peer's state departs from the others;
// Play calls it for --net-desync-at.
void NetGame::Disturb() { g_->rng.NextU32(); }

// A tick limit of 0 means none; the match then ends by its rules alone.
bool NetGame::Over() const {
  return g_->versus.phase == VersusPhase::MatchOver || (setup_.tick_limit > 0 && ticks_ >= setup_.tick_limit);
}

uint64_t NetGame::Checksum() { return StateChecksum(*g_); }

std::string NetGame::Summary() {
  return SummaryLine(*g_, static_cast<int64_t>(ticks_), total_us_, max_us_, startup_ms_);
}

void NetGame::Log(const std::string& line) {
  if (g_->log) g_->log->LogLine(line);
}

// Writes the header, then a line for a seat only where its hands differ from the tick before.
// Hands 4/4 at tick 10, 4/0 from 11 to 14 and idle from 15 give \"10 1 4 4\", \"11 1 4 0\" and
// \"15 1 0 0\". ReadNetReplay has to be kept in step with this format.
std::string NetGame::ReplayText(const std::vector<TickRow>& rows) {
  const MatchSetupMsg& s = setup_;
  std::ostringstream out;
  out << kReplayMagic << "\n# A networked versus match: the setup, then each seat's hands where they change.\n";
  out << "version: " << kGameVersion << "\narena: " << s.arena << "\narena_hash: " << Hex(s.arena_hash)
      << "\nseed: " << s.seed << "\nrounds: " << int{s.rounds} << "\nround_time: " << s.round_seconds
      << "\nitems: " << s.items << "\ndrop_bot: " << SkillName(static_cast<BotSkill>(s.drop_skill))
      << "\ntick_limit: " << s.tick_limit << "\n";
  for (size_t i = 0; i < kNetSeats; ++i) {
    const NetSeat& seat = s.seats[i];
    static constexpr const char* kKinds[] = {"closed", "bot", "remote"};
    // The colour is the last eight of Hex's sixteen digits: ff8000 is written as 00ff8000. The
    // name comes last because it may contain spaces.
    out << "seat" << i + 1 << ": " << kKinds[static_cast<size_t>(seat.kind)] << " "
        << SkillName(static_cast<BotSkill>(seat.skill)) << " " << Hex(seat.colour).substr(8) << " " << seat.name
        << "\n";
  }
  // The session may already hold rows beyond the last tick played. They are left out because the
  // checksum belongs to the state after ticks_ steps.
  const size_t n = std::min<size_t>(rows.size(), ticks_);
  out << "ticks: " << n << "\nstate: " << Hex(Checksum()) << "\n";
  // Starts as an idle row, as the reader does, so hands already down at tick 0 get a line.
  TickRow before;
  for (size_t t = 0; t < n; ++t) {
    const TickRow& r = rows[t];
    // A takeover is an event of its tick rather than a lasting state, so it is written without
    // comparing it to the row before.
    if (r.takeover != 0) out << t << " takeover " << int{r.takeover} << "\n";
    for (size_t i = 0; i < kNetSeats; ++i)
      if (r.seat[i] != before.seat[i])
        out << t << " " << i + 1 << " " << int{r.seat[i].held} << " " << int{r.seat[i].pressed} << "\n";
    before = r;
  }
  return out.str();
}

// Returns the path, or an empty string when the file could not be written. The folder is under the
// user folder, else the program folder, else the current one. An error in creating it is not
// looked at here, as the write then fails.
std::string NetGame::SaveReplay(const std::vector<TickRow>& rows, const std::string& name) {
  const std::string& base = g_->roots.user_dir.empty() ? g_->roots.program_dir : g_->roots.user_dir;
  const std::string dir = (base.empty() ? std::string(".") : base) + "/replays";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string path = dir + "/" + name + ".replay";
  return WriteWholeFile(path, ReplayText(rows)) ? path : std::string();
}

// Reads the header and the change lines first, then spreads the changes over one row per tick. On
// false, `why` has the reason and the outputs may be partly filled. `state` keeps the caller's
// value when the text has no state line.
bool ReadNetReplay(const std::string& text, MatchSetupMsg& setup, std::vector<TickRow>& rows, uint64_t& state,
                   std::string& why) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kReplayMagic) {
    why = "not a networked match's replay";
    return false;
  }
  setup = MatchSetupMsg{};
  long long ticks = -1;
  long long last_tick = 0;
  struct Change {
    long long tick, seat, held, pressed;  // seat 0: a takeover of the seats in `held`
  };
  std::vector<Change> changes;
  rows.clear();
  auto bad = [&](const std::string& what) {
    why = "a damaged line: " + what.substr(0, 60);
    return false;
  };
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t colon = line.find(": ");
    // Header lines start with a key; change lines start with the digits of a tick, which tells the
    // two apart.
    if (colon != std::string::npos && !std::isdigit(static_cast<unsigned char>(line[0]))) {
      const std::string key = line.substr(0, colon), value = line.substr(colon + 2);
      // A known key whose value is out of range fails its branch and falls through to the last
      // else, which refuses the line: \"rounds: 12\" ends there.
      long long v = 0;
      if (key == "version") {
        // The file holds hands, not states, so another version's rules could lead the same hands
        // to a different match.
        if (value != kGameVersion) {
          why = "it was recorded by version " + value.substr(0, 20) + ", this is " + kGameVersion;
          return false;
        }
      } else if (key == "arena") {
        setup.arena = value.substr(0, 40);
      } else if (key == "arena_hash" || key == "state") {
        char* end = nullptr;
        const uint64_t h = std::strtoull(value.c_str(), &end, 16);
        if (value.empty() || *end != 0) return bad(line);
        (key == "state" ? state : setup.arena_hash) = h;
      } else if (key == "seed" && ParseNumber(value, 0, LLONG_MAX, v)) {
        setup.seed = static_cast<uint64_t>(v);
      } else if (key == "rounds" && ParseNumber(value, 1, 9, v)) {
        setup.rounds = static_cast<uint8_t>(v);
      } else if (key == "round_time" && ParseNumber(value, 10, 600, v)) {
        setup.round_seconds = static_cast<uint16_t>(v);
      } else if (key == "items" && ParseNumber(value, 0, 0xffff, v)) {
        setup.items = static_cast<uint16_t>(v);
      } else if (key == "drop_bot") {
        BotSkill skill{};
        if (!ParseSkill(value, skill)) return bad(line);
        setup.drop_skill = static_cast<uint8_t>(skill);
      } else if (key == "tick_limit" && ParseNumber(value, 0, UINT32_MAX, v)) {
        setup.tick_limit = static_cast<uint32_t>(v);
      } else if (key == "ticks" && ParseNumber(value, 0, 2'000'000, v)) {
        // The upper limit of two million also bounds the size of `rows`, which is allocated from
        // this number.
        ticks = v;
      } else if (key.size() == 5 && key.rfind("seat", 0) == 0 && key[4] >= '1' && key[4] <= '4') {
        std::istringstream f(value);
        std::string kind, skill_word, colour;
        f >> kind >> skill_word >> colour;
        std::string name;
        std::getline(f, name);
        // Only the single space that separates the name from the colour is taken off; further
        // leading spaces belong to the name.
        if (!name.empty() && name[0] == ' ') name.erase(0, 1);
        NetSeat& seat = setup.seats[static_cast<size_t>(key[4] - '1')];
        BotSkill skill{};
        if (!ParseSkill(skill_word, skill) || !ParseNumber(colour, 0, 0xffffffff, v, 16) || name.size() > kNetNameBytes)
          return bad(line);
        seat.kind = kind == "bot" ? NetSeatKind::Bot : kind == "remote" ? NetSeatKind::Remote : NetSeatKind::Closed;
        if (kind != "bot" && kind != "remote" && kind != "closed") return bad(line);
        seat.skill = static_cast<uint8_t>(skill);
        seat.colour = static_cast<uint32_t>(v);
        seat.name = name;
      } else {
        return bad(line);
      }
      continue;
    }
    // "T takeover MASK" or "T SEAT HELD PRESSED", in tick order.
    std::istringstream f(line);
    std::string ts, what, a, b;
    f >> ts >> what >> a >> b;
    long long t = 0, seat = 0, held = 0, pressed = 0;
    // The ticks line must come before the first change, since it gives the upper bound. A tick may
    // repeat, as several seats can change at once, but may not go back.
    if (ticks < 0 || !ParseNumber(ts, last_tick, ticks - 1, t)) return bad(line);
    last_tick = t;
    // The mask has one bit per seat, so 15 is all four; a fourth word on a takeover line makes it
    // damaged.
    if (what == "takeover" && ParseNumber(a, 1, 15, held) && b.empty())
      changes.push_back({t, 0, held, 0});
    else if (ParseNumber(what, 1, 4, seat) && ParseNumber(a, 0, 63, held) && ParseNumber(b, 0, 63, pressed))
      changes.push_back({t, seat, held, pressed});
    else
      return bad(line);
  }
  if (ticks < 0 || setup.arena.empty()) {
    why = "it is incomplete (arena and ticks are needed)";
    return false;
  }
  rows.resize(static_cast<size_t>(ticks));
  // Hands last until the seat's next change: after \"11 1 4 0\" and \"15 1 0 0\", rows 11 to 14
  // all get 4/0. A takeover is set in its own row alone.
  std::array<SeatCmd, kNetSeats> now{};
  size_t k = 0;
  for (size_t t = 0; t < rows.size(); ++t) {
    // One index is enough because the changes were read in tick order.
    for (; k < changes.size() && changes[k].tick == static_cast<long long>(t); ++k) {
      const Change& c = changes[k];
      if (c.seat == 0)
        rows[t].takeover |= static_cast<uint8_t>(c.held);
      else
        now[static_cast<size_t>(c.seat - 1)] = {static_cast<uint8_t>(c.held), static_cast<uint8_t>(c.pressed)};
    }
    rows[t].seat = now;
  }
  return true;
}

// ----- one peer's match -----

NetPeer::NetPeer(NetGame& game, LockstepHost* host, LockstepClient* client, std::vector<BotSkill> own_bots,
                 const NetArgs& args)
    : game_(game), host_(host), client_(client), own_bots_(std::move(own_bots)), args_(args) {}

// One of the two pointers must be set; RunNetMatch creates a host or a client, not both.
LockstepBase& NetPeer::session() {
  if (host_ != nullptr) return *host_;
  return *client_;
}

// Starts the game from the agreed setup and gives the session idle hands to begin with. If the
// game does not start, the peer is done at once without going through Stop, so no replay is
// written.
bool NetPeer::Begin(const MatchSetupMsg& setup, uint32_t now_ms) {
  std::string why;
  if (!game_.Begin(setup, why)) {
    message_ = "The match did not start: " + why;
    phase_ = Phase::Done;
    verdict_ = SessionEnd::Refused;
    return false;
  }
  if (client_ != nullptr) {
    // Bots go to the seats the host granted, lowest first, in the order of the joiner's own list.
    // The two loops are separate because the idle hands are for each granted seat, whether or not
    // a bot is left for it.
    size_t k = 0;
    for (size_t s = 0; s < kNetSeats && k < own_bots_.size(); ++s)
      if (Has(client_->my_seats(), s)) game_.AddOwnBot(static_cast<int>(s), own_bots_[k++], setup.seed);
    for (size_t s = 0; s < kNetSeats; ++s)
      if (Has(client_->my_seats(), s))
        client_->Produce(static_cast<int>(s), static_cast<uint32_t>(client_->delay()), {});
  }
  if (host_ != nullptr) {
    // The same lead that Play renews before each step. It is read from a default SessionConfig,
    // which matches the session's own only as long as RunNetMatch leaves max_delay unchanged.
    host_->Allow(static_cast<uint32_t>(SessionConfig{}.max_delay));
    for (size_t s = 0; s < kNetSeats; ++s)
      if (Has(host_->local_seats(), s)) host_->Produce(static_cast<int>(s), 1, {});
  }
  phase_ = Phase::Playing;
  play_start_ms_ = now_ms;
  last_ms_ = now_ms;
  return true;
}

// Ends this peer's part: keeps the verdict, logs the message and saves the replay if a tick was
// played. A message set by the caller stays for a refusal but gives way for a desync or a lost
// host.
void NetPeer::Stop(SessionEnd why, uint32_t now_ms) {
  verdict_ = why;
  phase_ = Phase::Done;
  // Play has already set the end when the match ran to its finish, so lingering does not count as
  // playing time; 0 means not set yet.
  play_end_ms_ = play_end_ms_ == 0 ? now_ms : play_end_ms_;
  if (why == SessionEnd::Desync) {
    message_ = "Desync at tick " + std::to_string(session().desync_tick()) +
               ": the games on this match's machines no longer agree, so the match stopped. "
               "The replays are saved for a bug report.";
  } else if (why == SessionEnd::HostLost) {
    message_ = "The host left: the match is over.";
  } else if (why == SessionEnd::Refused && client_ != nullptr && message_.empty()) {
    message_ = std::string("The host refused the join: ") + RefuseText(client_->refused()) + ".";
  }
  if (!message_.empty()) game_.Log(message_);
  if (game_.ticks() == 0) return;
  // Every peer records the match; the files of one match are the same on every peer.
  const MatchSetupMsg& setup = session().setup();
  // Named by numbers only: no text from the network reaches a path.
  replay_path_ = game_.SaveReplay(session().rows(), "net_match_" + std::to_string(setup.seed));
}

// Steps the game as far as both the clock and the received rows allow. With 12 ms ticks, 30 ms
// after the start the target is 2 + 1 = 3, so ticks 0, 1 and 2 are due.
void NetPeer::Play(uint32_t now_ms) {
  LockstepBase& s = session();
  const auto target = static_cast<uint32_t>((now_ms - play_start_ms_) / args_.tick_ms) + 1;
  // A tick is due but its row has not come, so the time since the last call counts as waiting for
  // the network.
  if (game_.ticks() < target && game_.ticks() >= s.complete()) stalled_ms_ += now_ms - last_ms_;
  last_ms_ = now_ms;
  for (int n = 0; n < kMostTicksPerAdvance && game_.ticks() < target && game_.ticks() < s.complete(); ++n) {
    const uint32_t t = game_.ticks();
    if (host_ != nullptr) {
      host_->Allow(t + 1 + static_cast<uint32_t>(SessionConfig{}.max_delay));
      // The host's own keyboard seats: no keys reach a headless host, so they idle.
      for (size_t seat = 0; seat < kNetSeats; ++seat)
        if (Has(host_->local_seats(), seat)) host_->Produce(static_cast<int>(seat), t + 1, {});
    }
    if (client_ != nullptr) {
      // My seats' hands now are for the tick one delay ahead.
      const auto ahead = static_cast<uint32_t>(t + client_->delay());
      for (size_t seat = 0; seat < kNetSeats; ++seat)
        if (Has(client_->my_seats(), seat))
          client_->Produce(static_cast<int>(seat), ahead, game_.OwnBotHands(static_cast<int>(seat)));
    }
    game_.Step(s.row(t));
    // Done after the step and before the checksum, so a checksum due at this very tick already
    // shows the difference. A negative value switches it off.
    if (args_.desync_at >= 0 && game_.ticks() == static_cast<uint32_t>(args_.desync_at)) game_.Disturb();
    // The tick count decides when to send, not the clock, so peers report sums for the same ticks
    // and these can be compared.
    if (game_.ticks() % kChecksumEvery == 0) {
      const uint64_t sum = game_.Checksum();
      if (host_ != nullptr) host_->Checksum(game_.ticks(), sum);
      if (client_ != nullptr) client_->Checksum(game_.ticks(), sum);
    }
    // Leaves the loop at once, even if more rows are due, so no tick is played past the end of the
    // match.
    if (game_.Over()) {
      phase_ = Phase::Lingering;
      play_end_ms_ = now_ms;
      linger_ms_ = now_ms;
      return;
    }
  }
}

// RunNetMatch calls this for a joiner with a time taken before connecting, so join_ms_ includes
// the connection. A host's clock starts with its first Advance.
void NetPeer::StartClock(uint32_t now_ms) {
  clock_started_ = true;
  first_ms_ = now_ms;
}

// One round of the peer's work: pump the session, pass on its notices, deal with an ended session,
// then act for the current phase. It does not block, so the caller has to repeat it until the
// phase is Done.
void NetPeer::Advance(uint32_t now_ms) {
  if (!clock_started_) StartClock(now_ms);
  if (phase_ == Phase::Done) return;
  if (host_ != nullptr)
    host_->Pump(now_ms);
  else
    client_->Pump(now_ms);
  for (std::string& line : session().TakeNotices()) {
    game_.Log(line);
    notices_.push_back(std::move(line));
  }
  const SessionEnd end = session().end();
  // This peer has played its match to the end, so a host that goes away now is no failure.
  if (end == SessionEnd::HostLost && phase_ == Phase::Lingering) return Stop(SessionEnd::Finished, now_ms);
  // A lost host ends the match once the ticks it sent run out.
  if (end == SessionEnd::HostLost && phase_ == Phase::Playing && game_.ticks() < session().complete()) {
    Play(now_ms);
    return;
  }
  // A desync stops every peer where it stands.
  if (end != SessionEnd::None && end != SessionEnd::Finished) return Stop(end, now_ms);
  switch (phase_) {
    case Phase::Joining:
      if (host_ != nullptr) {
        // The session is started before the game, and the game then begins from the session's
        // setup.
        if (host_->AllReady()) {
          join_ms_ = now_ms - first_ms_;
          host_->Start(now_ms);
          Begin(host_->setup(), now_ms);
        } else if (now_ms - first_ms_ > static_cast<uint32_t>(args_.wait_s) * 1000) {
          message_ = "Not every remote seat was taken in time.";
          Stop(SessionEnd::Refused, now_ms);
        }
        return;
      }
      // Sent once, though welcomed() holds on later calls too. The hash of this peer's own arena
      // file goes with it; without that file the peer leaves instead.
      if (client_->welcomed() && !ready_sent_) {
        ready_sent_ = true;
        join_ms_ = now_ms - first_ms_;
        const uint64_t mine = game_.ArenaHash(client_->offered().arena);
        if (mine == 0) {
          message_ = "The host's arena '" + client_->offered().arena + "' is not in this game's data.";
          client_->Leave();
          return Stop(SessionEnd::Refused, now_ms);
        }
        client_->Ready(mine);
      }
      if (client_->started()) {
        Begin(client_->setup(), now_ms);
      } else if (now_ms - first_ms_ > static_cast<uint32_t>(args_.wait_s) * 1000) {
        message_ = "The host did not start the match in time.";
        client_->Leave();
        Stop(SessionEnd::Refused, now_ms);
      }
      return;
    case Phase::Playing: Play(now_ms); return;
    case Phase::Lingering:
      if (host_ != nullptr) {
        // The host stays until the joiners have the rows up to its last tick, or the linger time
        // is up. Closing earlier could leave a slower joiner short of its last ticks.
        if (host_->AllHave(game_.ticks()) || now_ms - linger_ms_ > kLingerMs) {
          host_->Close(EndReason::Finished);
          Stop(SessionEnd::Finished, now_ms);
        }
      } else if (client_->host_finished() || now_ms - linger_ms_ > kLingerMs) {
        client_->Leave();
        Stop(SessionEnd::Finished, now_ms);
      }
      return;
    case Phase::Done: return;
  }
}

// ----- the headless runner's networked modes -----

namespace {

// Plays the rows with no session and no waiting. Returns 2 for a file that cannot be used here, 1
// when the game does not start or ends in another state, else 0.
int PlayNetReplay(const HeadlessOptions& o, const std::string& file, std::string& summary) {
  std::string text, why;
  MatchSetupMsg setup;
  std::vector<TickRow> rows;
  uint64_t state = 0;
  if (!ReadWholeFile(file, text) || !ReadNetReplay(text, setup, rows, state, why)) {
    std::fprintf(stderr, "--net-replay %s: %s\n", file.c_str(), why.empty() ? "cannot read it" : why.c_str());
    return 2;
  }
  NetGame game(o);
  if (!game.Prepare()) return 1;
  // Checked before the game begins, since the recorded hands lead to the recorded state only on
  // the same arena.
  if (game.ArenaHash(setup.arena) != setup.arena_hash) {
    std::fprintf(stderr, "--net-replay %s: this game's arena '%s' is not the recorded one\n", file.c_str(),
                 setup.arena.c_str());
    return 2;
  }
  if (!game.Begin(setup, why)) {
    std::fprintf(stderr, "--net-replay: %s\n", why.c_str());
    return 1;
  }
  for (const TickRow& row : rows) game.Step(row);
  // Filled before the state is compared, so the caller can print it even when the two differ.
  summary = game.Summary();
  if (game.Checksum() != state) {
    std::fprintf(stderr, "--net-replay: the state differs from the recorded one (%s, recorded %s)\n",
                 Hex(game.Checksum()).c_str(), Hex(state).c_str());
    return 1;
  }
  return 0;
}

// The host's setup from --versus, --seats, --rounds... : bots stay bots, every seat a person
// plays becomes a remote one (the host's own keyboard seats give no hands headless).
MatchSetupMsg HostSetup(NetGame& game, const HeadlessOptions& o, const NetArgs& n, uint8_t& local) {
  const VersusSetup& v = o.versus.setup;
  MatchSetupMsg m;
  m.arena = v.arena;
  m.arena_hash = game.ArenaHash(v.arena);
  m.seed = o.seed;
  m.rounds = static_cast<uint8_t>(std::clamp(v.rounds_to_win, kMinRoundsToWin, kMaxRoundsToWin));
  m.round_seconds = static_cast<uint16_t>(std::clamp(v.round_seconds, kMinRoundSeconds, kMaxRoundSeconds));
  m.items = 0;
  // One bit per item, 16 at most because the message field has 16 bits: items 0 and 3 give 1 + 8 =
  // 9.
  for (size_t k = 0; k < v.items.size() && k < 16; ++k) m.items |= static_cast<uint16_t>(v.items[k] ? 1 << k : 0);
  m.drop_skill = static_cast<uint8_t>(n.drop_skill);
  m.tick_limit = static_cast<uint32_t>(std::min<int64_t>(o.ticks, UINT32_MAX));
  local = 0;
  for (size_t i = 0; i < kNetSeats; ++i) {
    const VersusSeat& seat = v.seats[i];
    NetSeat& out = m.seats[i];
    out.name = seat.name.substr(0, kNetNameBytes);
    out.colour = seat.colour;
    out.skill = static_cast<uint8_t>(seat.skill);
    switch (seat.kind) {
      case SeatKind::Closed: out.kind = NetSeatKind::Closed; break;
      case SeatKind::Bot: out.kind = NetSeatKind::Bot; break;
      case SeatKind::Remote: out.kind = NetSeatKind::Remote; break;
      default:
        // Joiners see a remote seat, but its bit in `local` marks it as the host's own: the third
        // seat sets 4. Begin and Play then supply idle hands for it.
        out.kind = NetSeatKind::Remote;
        local |= static_cast<uint8_t>(1 << i);
        break;
    }
  }
  return m;
}

}  // namespace

// Returns 1 when the game cannot be prepared, 2 for unusable arguments, 3 when no connection or
// match came about or the host was lost, and 4 for a desync. A replay's own code is passed on, and
// otherwise the result is 0.
int RunNetMatch(const HeadlessOptions& o, const NetArgs& n, std::string& summary) {
  summary.clear();
  if (!n.replay.empty()) return PlayNetReplay(o, n.replay, summary);
  const auto t0 = std::chrono::steady_clock::now();
  NetGame game(o);
  if (!game.Prepare()) return 1;
  SessionConfig config;
  config.tick_ms = n.tick_ms;
  std::string why;
  // Declared before the host and client, which are given a reference to it, so that it is
  // destroyed after them.
  std::unique_ptr<Transport> link;
  std::unique_ptr<LockstepHost> host;
  std::unique_ptr<LockstepClient> client;
  std::vector<BotSkill> own;
  uint32_t connect_ms = 0;
  if (n.host_port >= 0) {
    uint8_t local = 0;
    const MatchSetupMsg setup = HostSetup(game, o, n, local);
    if (setup.arena_hash == 0) {
      std::fprintf(stderr, "--versus %s: no such arena in the data folder\n", setup.arena.c_str());
      return 2;
    }
    link = MakeEnetHost(static_cast<uint16_t>(n.host_port), kNetSeats, why);
    if (!link) {
      std::fprintf(stderr, "--host: %s\n", why.c_str());
      return 2;
    }
    host = std::make_unique<LockstepHost>(*link, setup, local, kGameVersion, BuildIdentifier(), config);
  } else {
    // A joiner's seats, in order: each played here by a bot of the skill its --seats names.
    std::vector<std::string> names;
    for (const VersusSeat& seat : o.versus.setup.seats) {
      if (seat.kind == SeatKind::Closed) continue;
      // A seat the joiner lists for a person is played by a normal bot, as no keys arrive here.
      // `own` and `names` grow together and stay the same length.
      own.push_back(seat.kind == SeatKind::Bot ? seat.skill : BotSkill::Normal);
      names.push_back(n.name);
    }
    if (names.empty()) {
      std::fprintf(stderr, "--join: --seats names no seat to play\n");
      return 2;
    }
    connect_ms = SteadyMs(t0);
    link = MakeEnetClient(n.join_address, n.join_port, 3000, why);
    if (!link) {
      std::fprintf(stderr, "--join %s:%u: %s\n", n.join_address.c_str(), n.join_port, why.c_str());
      return 3;
    }
    client = std::make_unique<LockstepClient>(*link, names, kGameVersion, BuildIdentifier(), config);
  }
  NetPeer peer(game, host.get(), client.get(), own, n);
  if (client) peer.StartClock(connect_ms);
  // A quarter of a tick, in microseconds, held between 200 and 2000: 12 ms would give 3000 and
  // becomes 2000, 0.5 ms would give 125 and becomes 200.
  const auto sleep_for = std::chrono::microseconds(std::clamp(static_cast<int>(n.tick_ms * 250), 200, 2000));
  while (peer.phase() != NetPeer::Phase::Done) {
    peer.Advance(SteadyMs(t0));
    std::this_thread::sleep_for(sleep_for);
  }
  if (host) {
    // The verdict is on its way: give the joiners a moment to take it and leave.
    const uint32_t until = SteadyMs(t0) + 1000;
    // Ends as soon as the last joiner has gone, or after a second. The session still needs pumping
    // meanwhile.
    while (link->PeerCount() > 0 && SteadyMs(t0) < until) {
      host->Pump(SteadyMs(t0));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  for (const std::string& line : peer.notices()) std::fprintf(stderr, "%s\n", line.c_str());
  // Nothing was played, so there is no summary or replay to report, just the reason.
  if (game.ticks() == 0) {
    std::fprintf(stderr, "%s\n", peer.message().c_str());
    return 3;
  }
  const std::string& saved = peer.replay_path();
  summary = game.Summary();
  const LinkStats stats = link->Stats();
  // The lower limit keeps the rates below from dividing by zero when the match lasted less than a
  // millisecond.
  const double secs = std::max(0.001, peer.play_ms() / 1000.0);
  std::fprintf(stderr,
               "net: role=%s ticks=%u join_ms=%u play_ms=%u stalled_ms=%llu delay=%d rtt_ms=%.1f "
               "sent_Bps=%.0f received_Bps=%.0f bad_packets=%llu kicked=%llu replay=%s\n",
               host ? "host" : "join", game.ticks(), peer.join_ms(), peer.play_ms(),
               static_cast<unsigned long long>(peer.stalled_ms()), client ? client->delay() : 1,
               client ? client->rtt_ms() : 0.0, static_cast<double>(stats.bytes_sent) / secs,
               static_cast<double>(stats.bytes_received) / secs,
               static_cast<unsigned long long>(peer.session().counters().bad_packets),
               static_cast<unsigned long long>(peer.session().counters().peers_disconnected), saved.c_str());
  if (!peer.message().empty()) std::fprintf(stderr, "%s\n", peer.message().c_str());
  // Looked at last, so a match that broke off still gets its summary and its net line.
  if (peer.verdict() == SessionEnd::Desync) return 4;
  if (peer.verdict() == SessionEnd::HostLost) return 3;
  return 0;
}
