#pragma once
// Networked versus without a window: a host that seats bots and joiners, and
// joiners whose seats are played by their own bots; every peer plays the same
// ticks and prints the same summary line. The pieces are open so tests can
// drive several peers in one process over a simulated link.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/headless/session.h"
#include "bots/bot_state.h"
#include "engine/null_platform.h"
#include "net/lockstep.h"
#include "shell/random.h"

class EngineDevice;
struct Game;

inline constexpr uint16_t kDefaultNetPort = 24680;

struct NetArgs {
  int host_port = -1;        // --host PORT
  std::string join_address;  // --join ADDR:PORT
  uint16_t join_port = 0;
  double tick_ms = 12.5;                   // --tick-ms: wall time of one tick (tests play faster)
  int desync_at = -1;                      // --net-desync-at TICK: a test hook that disturbs this peer's game
  BotSkill drop_skill = BotSkill::Normal;  // --drop-bot: who takes a lost peer's seat
  int wait_s = 30;                         // --net-wait: how long to wait for joiners or the start
  std::string replay;                      // --net-replay FILE: play a networked match's replay
  std::string name;                        // --name: the joiner's pilot name
  bool wanted() const { return host_port >= 0 || !join_address.empty() || !replay.empty(); }
};

// --host, --join, --tick-ms, --net-desync-at, --drop-bot, --net-wait, --net-replay, --name.
// False when `arg` is none of them; true with `why` set when its value is bad.
bool TakeNetOption(const std::string& arg, const std::function<bool(std::string&)>& next, NetArgs& out,
                   std::string& why);

// Hosts, joins or replays as `n` says; the summary line in `summary`. Exit codes: 0, 1 the
// game failed to start, 2 a bad argument, 3 refused or the host lost, 4 a desync.
int RunNetMatch(const HeadlessOptions& o, const NetArgs& n, std::string& summary);

// One peer's game: set up like any headless run, then stepped one complete tick at a time.
class NetGame {
 public:
  explicit NetGame(const HeadlessOptions& o);
  ~NetGame();
  NetGame(const NetGame&) = delete;
  NetGame& operator=(const NetGame&) = delete;
  bool Prepare();
  // The hash of this install's copy of an arena; 0 when it has none.
  uint64_t ArenaHash(const std::string& arena);
  bool Begin(const MatchSetupMsg& setup, std::string& why);
  void Step(const TickRow& row);
  // My own seat played by a bot here, its hands sent to the others.
  void AddOwnBot(int seat, BotSkill skill, uint64_t seed);
  SeatCmd OwnBotHands(int seat);
  // The test hook: one extra draw from the game's generator.
  void Disturb();
  uint32_t ticks() const { return ticks_; }
  bool Over() const;
  uint64_t Checksum();
  std::string Summary();
  Game& game() { return *g_; }
  // The match as a replay: the setup, then every seat's hands where they change.
  std::string ReplayText(const std::vector<TickRow>& rows);
  // Writes it whole into the user folder's replays/; the file's path, empty on failure.
  std::string SaveReplay(const std::vector<TickRow>& rows, const std::string& name);
  void Log(const std::string& line);

 private:
  struct OwnBot {
    bool on = false;
    BotSkill skill = BotSkill::Normal;
    int round = 0;
    BotsState bots;
    Random rng{1};
    SeatCmd last;
  };
  HeadlessOptions o_;
  std::unique_ptr<EngineDevice> device_;
  NullPlatform platform_;
  std::unique_ptr<Game> g_;
  bool begun_ = false;
  MatchSetupMsg setup_;
  uint32_t ticks_ = 0;
  double total_us_ = 0, max_us_ = 0, startup_ms_ = 0;
  std::array<OwnBot, kNetSeats> own_;
};

// The replay of a networked match, read back: the same setup and every tick's hands.
bool ReadNetReplay(const std::string& text, MatchSetupMsg& setup, std::vector<TickRow>& rows, uint64_t& state,
                   std::string& why);

// One peer's match, advanced by the caller's clock: joining, playing at the tick
// rate as far as complete ticks allow, then lingering until the others hold the end.
class NetPeer {
 public:
  enum class Phase : uint8_t { Joining, Playing, Lingering, Done };
  // A host: `host` is its session. A joiner: `client`, and `own_bots` its seats' skills.
  NetPeer(NetGame& game, LockstepHost* host, LockstepClient* client, std::vector<BotSkill> own_bots,
          const NetArgs& args);
  // The clock's reading when the join began (join time counts from here).
  void StartClock(uint32_t now_ms);
  void Advance(uint32_t now_ms);
  Phase phase() const { return phase_; }
  SessionEnd verdict() const { return verdict_; }
  // Why the match stopped or never started, for the player.
  const std::string& message() const { return message_; }
  uint32_t join_ms() const { return join_ms_; }
  uint32_t play_ms() const { return play_end_ms_ - play_start_ms_; }
  uint64_t stalled_ms() const { return stalled_ms_; }
  const std::vector<std::string>& notices() const { return notices_; }
  // Where this peer's replay of the match went (empty: not written).
  const std::string& replay_path() const { return replay_path_; }
  LockstepBase& session();

 private:
  bool Begin(const MatchSetupMsg& setup, uint32_t now_ms);
  void Play(uint32_t now_ms);
  void Stop(SessionEnd why, uint32_t now_ms);

  NetGame& game_;
  LockstepHost* host_;
  LockstepClient* client_;
  std::vector<BotSkill> own_bots_;
  NetArgs args_;
  Phase phase_ = Phase::Joining;
  SessionEnd verdict_ = SessionEnd::None;
  std::string message_;
  bool ready_sent_ = false;
  uint32_t first_ms_ = 0, join_ms_ = 0, play_start_ms_ = 0, play_end_ms_ = 0, linger_ms_ = 0, last_ms_ = 0;
  bool clock_started_ = false;
  uint64_t stalled_ms_ = 0;
  std::vector<std::string> notices_;
  std::string replay_path_;
};
