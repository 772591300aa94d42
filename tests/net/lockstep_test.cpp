// Whole networked matches in one process: a host and two joiners over a
// simulated link (seeded latency, jitter, loss, duplication, reordering). Every
// peer must end in the same state as the recorded inputs played locally; a
// peer lost mid-match leaves its seat to a bot; a disturbed peer stops everyone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/headless/net_play.h"
#include "app/headless/summary.h"
#include "game/game.h"
#include "net/lockstep.h"
#include "net/sim_link.h"
#include "shell/paths.h"
#include "shell/version.h"
#include "test_support.h"

namespace {

// Joiners beside the host, so a match has three peers: index 0 is the host, 1 and 2 the joiners.
// Setup must offer as many Remote seats, and the skills array in Match needs one entry per joiner.
constexpr int kJoiners = 2;

// Each peer gets its own user folder under the shared temp folder, so logs and replays written by
// one process do not overwrite each other. The desync test builds its log path from the same
// "/peerN" pattern; change both together.
HeadlessOptions Options(const TempDir& dir, int peer) {
  HeadlessOptions o;
  o.data = FERRODUNE_TEST_DATA;
  o.user = dir.path() + "/peer" + std::to_string(peer);
  return o;
}

// Four seats: two host bots and two joiners, each joiner's seat played by its own bot.
MatchSetupMsg Setup(NetGame& host_game, uint32_t tick_limit) {
  MatchSetupMsg m;
  m.arena = "crossroads";
  // Match prepares the host's game before it asks for this hash. A joiner whose Ready message
  // carries a different hash is refused with RefuseReason::Arena.
  m.arena_hash = host_game.ArenaHash(m.arena);
  m.seed = 11;
  m.rounds = 1;
  m.round_seconds = 60;  // ten seconds leave corner-bound bots to sudden death: draws without end
  m.drop_skill = 1;
  m.tick_limit = tick_limit;
  m.seats[0] = {NetSeatKind::Bot, 2, "Host bot", 0xffffffff};
  m.seats[1] = {NetSeatKind::Remote, 1, "", 0xffff7070};
  m.seats[2] = {NetSeatKind::Remote, 1, "", 0xff70a8ff};
  m.seats[3] = {NetSeatKind::Bot, 0, "Easy bot", 0xff80ff80};
  return m;
}

// Member order matters. Destruction runs in reverse, so the peers go before the clients, host and
// games they were given, those before the links and the network, and the temp folder last.
struct Match {
  TempDir dir;
  SimNetwork net;
  NetArgs args;
  std::vector<std::unique_ptr<NetGame>> games;
  std::vector<std::unique_ptr<Transport>> links;
  std::unique_ptr<LockstepHost> host;
  std::vector<std::unique_ptr<LockstepClient>> clients;
  std::vector<std::unique_ptr<NetPeer>> peers;  // the host first

  // `desync_peer` is an index into `peers`. The default of -1 matches no joiner, and 0 would leave
  // the host undisturbed too, since it is compared with j + 1.
  Match(const SimLinkParams& link, uint32_t tick_limit, int desync_peer = -1) : net(link, 99) {
    // 12.5 ms a tick makes 80 ticks a second, so a tick limit of 1200 is 15 seconds of play.
    args.tick_ms = 12.5;
    for (int i = 0; i <= kJoiners; ++i) {
      games.push_back(std::make_unique<NetGame>(Options(dir, i)));
      EXPECT_TRUE(games.back()->Prepare());
    }
    SessionConfig config;
    links.push_back(net.MakeHost());
    host = std::make_unique<LockstepHost>(*links[0], Setup(*games[0], tick_limit), 0, kGameVersion, BuildIdentifier(),
                                          config);
    peers.push_back(std::make_unique<NetPeer>(*games[0], host.get(), nullptr, std::vector<BotSkill>{}, args));
    const BotSkill skills[kJoiners] = {BotSkill::Normal, BotSkill::Hard};
    for (int j = 0; j < kJoiners; ++j) {
      links.push_back(net.MakeClient());
      clients.push_back(std::make_unique<LockstepClient>(*links.back(), std::vector<std::string>{"Joiner"},
                                                         kGameVersion, BuildIdentifier(), config));
      // A copy for each joiner, so that the disturbance set on one peer does not reach the others.
      // Tick 100 falls between two checksum comparisons; the next one is at tick 160, which is
      // what the desync test expects.
      NetArgs a = args;
      if (desync_peer == j + 1) a.desync_at = 100;
      peers.push_back(std::make_unique<NetPeer>(*games[static_cast<size_t>(j + 1)], nullptr, clients.back().get(),
                                                std::vector<BotSkill>{skills[j]}, a));
    }
  }
  // Runs the virtual clock until every peer is done; `kill_at`: the second joiner vanishes then.
  void Play(uint32_t kill_at = 0) {
    // 600000 steps of 1 ms are ten minutes of virtual time. A stalled match fails at that cap
    // instead of hanging the test run.
    for (uint32_t ms = 0; ms < 600000; ++ms) {
      net.Advance(1);
      // The equality works because the clock moves 1 ms at a time; with larger steps it could jump
      // over `kill_at` and the joiner would never vanish.
      if (kill_at != 0 && net.now() == kill_at) net.Kill(2);
      bool done = true;
      for (size_t p = 0; p < peers.size(); ++p) {
        // The vanished joiner is neither advanced nor waited for. It would otherwise hold `done`
        // at false until the cap.
        if (kill_at != 0 && net.now() >= kill_at && p == 2) continue;
        peers[p]->Advance(net.now());
        // Kept apart from the Advance call on purpose: inside the && the short circuit would stop
        // later peers from advancing once an earlier one is not done. Finished peers go on being
        // advanced until the last is done.
        done = done && peers[p]->phase() == NetPeer::Phase::Done;
      }
      if (done) return;
    }
    ADD_FAILURE() << "the match never ended";
  }
};

// The recorded inputs played on a fresh game with no network at all.
std::string PlayedLocally(const std::string& replay_file, const TempDir& dir, uint64_t& state) {
  std::string text, why;
  MatchSetupMsg setup;
  std::vector<TickRow> rows;
  uint64_t recorded = 0;
  // EXPECT rather than ASSERT here and below, because a gtest ASSERT returns without a value and
  // this function returns a string.
  EXPECT_TRUE(ReadWholeFile(replay_file, text)) << replay_file;
  EXPECT_TRUE(ReadNetReplay(text, setup, rows, recorded, why)) << why;
  NetGame local(Options(dir, 9));
  EXPECT_TRUE(local.Prepare());
  EXPECT_TRUE(local.Begin(setup, why)) << why;
  // A row carries the takeover mask beside the commands, so a seat that went to a bot during the
  // match does so at the same tick here.
  for (const TickRow& row : rows) local.Step(row);
  state = local.Checksum();
  EXPECT_EQ(state, recorded);
  return WithoutTimings(local.Summary());
}

struct LinkCase {
  // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
  // no spaces or dashes, and has to be unique in the suite.
  const char* what;
  SimLinkParams link;
  uint32_t tick_limit;  // 0: the match runs to its winner
};

class WholeMatch : public ::testing::TestWithParam<LinkCase> {};

TEST_P(WholeMatch, EveryPeerEndsAsTheInputsPlayedLocally) {
  const LinkCase& c = GetParam();
  Match m(c.link, c.tick_limit);
  m.Play();
  const std::string host_line = WithoutTimings(m.games[0]->Summary());
  for (size_t p = 0; p < m.peers.size(); ++p) {
    SCOPED_TRACE("peer " + std::to_string(p));
    EXPECT_EQ(m.peers[p]->verdict(), SessionEnd::Finished) << m.peers[p]->message();
    EXPECT_EQ(WithoutTimings(m.games[p]->Summary()), host_line);
    ASSERT_FALSE(m.peers[p]->replay_path().empty());
  }
  // A match stopped by its tick limit need not have a winner, so the phase is checked just for the
  // cases that run to the end.
  if (c.tick_limit == 0) {
    EXPECT_EQ(m.games[0]->game().versus.phase, VersusPhase::MatchOver);
  }
  uint64_t state = 0;
  // The replay comes from a joiner and the result is compared with the host's line, so the
  // joiner's file must hold the inputs of all seats. The byte comparison below extends this to the
  // other peers' files.
  EXPECT_EQ(PlayedLocally(m.peers[1]->replay_path(), m.dir, state), host_line);
  // One match, one replay: every peer's file is the same.
  std::string first, other;
  ASSERT_TRUE(ReadWholeFile(m.peers[0]->replay_path(), first));
  for (size_t p = 1; p < m.peers.size(); ++p) {
    ASSERT_TRUE(ReadWholeFile(m.peers[p]->replay_path(), other));
    EXPECT_EQ(other, first);
  }
}

INSTANTIATE_TEST_SUITE_P(Links, WholeMatch,
                         ::testing::Values(LinkCase{"lan", {1, 0, 0, 0, 0, 1000}, 0},
                                           LinkCase{"internet", {100, 20, 0.05, 0, 0, 1000}, 0},
                                           LinkCase{"mangled", {30, 40, 0.15, 0.1, 0.2, 1000}, 1200}),
                         [](const ::testing::TestParamInfo<LinkCase>& p) { return std::string(p.param.what); });

TEST(NetMatch, ALostJoinerLeavesItsSeatToABotAndTheOthersFinish) {
  Match m({20, 5, 0.02, 0, 0, 500}, 0);
  // The joiner vanishes at 4000 ms of virtual time, which is at most 320 ticks of 12.5 ms, well
  // inside a 60 second round.
  m.Play(4000);
  const std::string host_line = WithoutTimings(m.games[0]->Summary());
  EXPECT_EQ(m.peers[0]->verdict(), SessionEnd::Finished);
  EXPECT_EQ(m.peers[1]->verdict(), SessionEnd::Finished);
  EXPECT_EQ(WithoutTimings(m.games[1]->Summary()), host_line);
  ASSERT_EQ(m.peers[0]->notices().size(), 1u);
  EXPECT_NE(m.peers[0]->notices()[0].find("a bot takes the seat"), std::string::npos);
  EXPECT_EQ(m.peers[1]->notices(), m.peers[0]->notices());
  // The lost joiner's seat (whichever the host gave it) is a bot's on every peer that
  // went on, and the replay says from when.
  const uint8_t lost = m.clients[1]->my_seats();
  // `lost` is a bit mask of seats, and __builtin_ctz is undefined for 0, so an empty mask has to
  // end the test here. The client object is still alive and can be asked, though it is no longer
  // advanced.
  ASSERT_NE(lost, 0);
  const int seat = __builtin_ctz(lost);
  EXPECT_EQ(m.games[0]->game().versus.setup.seats[static_cast<size_t>(seat)].kind, SeatKind::Bot);
  EXPECT_EQ(m.games[1]->game().versus.setup.seats[static_cast<size_t>(seat)].kind, SeatKind::Bot);
  std::string text;
  ASSERT_TRUE(ReadWholeFile(m.peers[0]->replay_path(), text));
  // The replay writes the mask, not the seat number: seat 2 is mask 4 and reads " takeover 4". The
  // newline in the search keeps 4 from matching a longer number such as 40.
  EXPECT_NE(text.find(" takeover " + std::to_string(lost) + "\n"), std::string::npos);
  uint64_t state = 0;
  EXPECT_EQ(PlayedLocally(m.peers[0]->replay_path(), m.dir, state), host_line);
}

TEST(NetMatch, ADisturbedPeerStopsEveryoneAtTheNextComparison) {
  Match m({5, 2, 0, 0, 0, 1000}, 0, /*desync_peer=*/1);
  m.Play();
  for (size_t p = 0; p < m.peers.size(); ++p) {
    SCOPED_TRACE("peer " + std::to_string(p));
    EXPECT_EQ(m.peers[p]->verdict(), SessionEnd::Desync);
    // Joiner 1 was disturbed at tick 100, yet all three peers, the host included, must name the
    // tick of the comparison that showed it.
    EXPECT_EQ(m.peers[p]->session().desync_tick(), 160u);
    EXPECT_NE(m.peers[p]->message().find("Desync at tick 160"), std::string::npos) << m.peers[p]->message();
    EXPECT_TRUE(FileExists(m.peers[p]->replay_path())) << "peer " << p;
    std::string log;
    ASSERT_TRUE(ReadWholeFile(m.dir.path() + "/peer" + std::to_string(p) + "/log.txt", log));
    EXPECT_NE(log.find("Desync at tick 160"), std::string::npos);
  }
}

// ----- what a hostile peer gets -----

struct Hostile {
  // The network is declared first because the initialisers of both links use it. `bad_link` is a
  // bare client end with no LockstepClient behind it, so a test can send whatever bytes it likes.
  SimNetwork net{{1, 0, 0, 0, 0, 1000}, 5};
  std::unique_ptr<Transport> host_link = net.MakeHost();
  std::unique_ptr<Transport> bad_link = net.MakeClient();
  SessionConfig config;
  MatchSetupMsg setup;
  std::unique_ptr<LockstepHost> host;
  Hostile() {
    setup.arena = "crossroads";
    setup.arena_hash = 1;
    setup.seats[0].kind = NetSeatKind::Bot;
    // The one Remote seat. A Hello with a single name fills the match, and one with two names is
    // refused as Full.
    setup.seats[1].kind = NetSeatKind::Remote;
    // Low limits keep the tests short. They must be set before the host is built, since the config
    // is handed to its constructor.
    config.bad_limit = 20;
    config.flood_packets = 100;
    host = std::make_unique<LockstepHost>(*host_link, setup, 0, kGameVersion, BuildIdentifier(), config);
  }
  void Send(const std::vector<uint8_t>& bytes) { bad_link->Send(1, bytes, false); }
  // Moves the link and the host in 1 ms steps and drains what comes back. Replies are thrown away;
  // `cut` is set on a disconnect and never cleared, so a test may look at it at any later point.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      net.Advance(1);
      host->Pump(net.now());
      NetEvent ev;
      while (bad_link->Poll(ev))
        if (ev.kind == NetEventKind::Disconnected) cut = true;
    }
  }
  bool cut = false;
};

TEST(NetHost, HostilePacketsAreDroppedCountedAndTheirSenderCutOff) {
  Hostile h;
  h.Run(5);
  h.Send(Encode(HelloMsg{kNetMagic, kNetProtocol, kGameVersion, BuildIdentifier(), {"Mallory"}}));
  // Sent without waiting for the Welcome. The link has no loss or jitter, so Ready arrives after
  // Hello, and its 1 equals the `arena_hash` of the setup.
  h.Send(Encode(ReadyMsg{1}));
  h.Run(5);
  ASSERT_TRUE(h.host->AllReady());
  h.host->Start(h.net.now());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"garbage", {0xff, 0x00, 0x13}},
      {"inputs for a seat that is not its own", Encode(InputsMsg{0, {{0, 0, {{1, 0}}}}})},
      {"inputs far past the match", Encode(InputsMsg{0, {{1, 100000, {{1, 0}}}}})},
      {"a claim to hold ticks nobody sent", Encode(InputsMsg{500, {}})},
      {"a checksum off the beat", Encode(ChecksumMsg{7, 1})},
      {"what only a host says", Encode(DesyncMsg{80})},
  };
  uint64_t counted = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.Send(c.bytes);
    h.Run(3);
    // Each case must add exactly one bad packet, so the count climbs from 1 to 6 and stays below
    // the limit of 20, which is why the peer is still connected after the loop.
    EXPECT_EQ(h.host->counters().bad_packets, ++counted);
    EXPECT_EQ(h.host->complete(), 0u);  // nothing of it became a tick
  }
  EXPECT_FALSE(h.cut);
  // 6 packets counted above and 20 more make 26, past `bad_limit`.
  for (int i = 0; i < 20; ++i) h.Send({0xee});
  h.Run(5);
  EXPECT_TRUE(h.cut) << "a peer that keeps sending them is disconnected";
  EXPECT_EQ(h.host->counters().peers_disconnected, 1u);
  EXPECT_EQ(h.host->joiners(), 0);
}

TEST(NetHost, AFloodingPeerIsDisconnected) {
  Hostile h;
  h.Run(5);
  h.Send(Encode(HelloMsg{kNetMagic, kNetProtocol, kGameVersion, BuildIdentifier(), {"Flood"}}));
  h.Run(5);
  // All 150 leave before the clock moves again, so they reach the host in a burst above the
  // `flood_packets` limit of 100.
  for (int i = 0; i < 150; ++i) h.Send(Encode(PingMsg{1}));
  h.Run(10);
  EXPECT_TRUE(h.cut);
  EXPECT_EQ(h.host->counters().bad_packets, 0u);  // well-formed, only too many
}

struct JoinCase {
  const char* what;
  HelloMsg hello;
  uint64_t arena_hash;
  RefuseReason reason;
};

TEST(NetHost, AJoinThatDoesNotMatchIsRefusedWithItsReason) {
  // Each row spoils one thing and keeps the rest valid, so the reason can come from nothing else.
  // The arena row gets as far as a Welcome, since its mismatch (2 against the host's 1) shows up
  // in Ready and not in Hello.
  const JoinCase cases[] = {
      {"version", {kNetMagic, kNetProtocol, "0.9.0", BuildIdentifier(), {"A"}}, 1, RefuseReason::Version},
      {"build", {kNetMagic, kNetProtocol, kGameVersion, "other compiler", {"A"}}, 1, RefuseReason::Build},
      {"protocol", {kNetMagic, kNetProtocol + 1, kGameVersion, BuildIdentifier(), {"A"}}, 1, RefuseReason::Protocol},
      {"seats", {kNetMagic, kNetProtocol, kGameVersion, BuildIdentifier(), {"A", "B"}}, 1, RefuseReason::Full},
      {"arena", {kNetMagic, kNetProtocol, kGameVersion, BuildIdentifier(), {"A"}}, 2, RefuseReason::Arena},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    Hostile h;
    h.Run(2);
    h.Send(Encode(c.hello));
    std::optional<RefuseReason> refused;
    // Steps the link by hand because Hostile::Run discards the replies this test has to read.
    for (int i = 0; i < 20 && !refused; ++i) {
      h.net.Advance(1);
      h.host->Pump(h.net.now());
      NetEvent ev;
      while (h.bad_link->Poll(ev)) {
        if (ev.kind != NetEventKind::Received) continue;
        const std::optional<NetMessage> m = Decode(ev.data);
        ASSERT_TRUE(m.has_value());
        if (std::holds_alternative<WelcomeMsg>(*m)) h.bad_link->Send(1, Encode(ReadyMsg{c.arena_hash}), true);
        if (const auto* r = std::get_if<RefuseMsg>(&*m)) refused = r->reason;
      }
    }
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(*refused, c.reason);
    EXPECT_NE(std::string(RefuseText(*refused)), "");
    EXPECT_FALSE(h.host->AllReady());
  }
}

}  // namespace
