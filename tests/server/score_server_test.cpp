/*
 * Drives the score server over HTTP, both with the game's own sending code and with URLs built by
 * hand, and checks the replies as well as what the store then holds. The fixture puts a
 * ScoreServer over an emptied SQLite or PostgreSQL store, and Base() follows the port of the
 * latest Start. A ClientGame has to be stepped through Settle before its table, console and flags
 * show the answers. Tests outside the fixture cover the rate limiter alone, the game's client
 * against servers that stay silent or send too much, and the real binary killed right after it
 * answers.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "progression/internet_scores.h"
#include "progression/online_protocol.h"
#include "score_server.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game as the results panel drives it, on libcurl and its worker thread.
struct ClientGame : TestGame {
  // Sets up a finished mission that may be sent. It holds no replay, so its records end up
  // unverified. The name has characters the server does not keep, and the one counter makes the
  // whole score of 1234.
  explicit ClientGame(const std::string& base_url, GameMode mode = GameMode::Story) {
    g.online.http = MakeCurlHttpClient();
    g.settings.online.base_url = base_url;
    g.state.mode = mode;
    g.state.screen = GameScreen::Mission;
    g.state.profile_name = "Dr. Who?";
    g.state.chosen_difficulty = Difficulty::Hard;
    g.mission_load.current_map = "data\\maps\\single\\Map_001.map";
    g.mission.map.online_allowed = true;
    g.mission.counters.MonsterPoints = 1234;
    g.mission.counters.ElapsedSeconds = 95;
  }
  // Ticks until the requests have landed; false if they never do.
  bool Settle(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    const auto end = Clock::now() + limit;
    // Steps at least once, whatever the limit. The answers reach the game only inside
    // OnlineScoresStep, so waiting without stepping would never end the connection.
    do {
      OnlineScoresStep(g);
      if (!g.online.connecting) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (Clock::now() < end);
    return false;
  }
  // Finds the text anywhere within a line, so callers can give just the telling part of a message.
  bool ConsoleHas(const std::string& text) const {
    for (const std::string& line : g.console.output)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

// A verified record, as a finished check leaves it.
bool KeepVerified(ScoreStore& store, const ScoreRecord& r) {
  // TakeCheck hands out a waiting record, so the queue should hold no other when this is called.
  // The "x" stands where the replay would be; nothing plays it.
  store.Enqueue(r, "127.0.0.1", "x");
  std::unique_ptr<CheckLease> lease = store.TakeCheck();
  if (!lease) return false;
  // An empty reason means nothing was found against the record.
  lease->Finish("");
  return true;
}

HttpReply Fetch(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return MakeCurlHttpClient()->Get(request);
}

// ferrodune-scores in this process, on SQLite or on the PostgreSQL that the
// server.postgres test starts for it.
class ScoreServerTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgres") {
      const char* url = std::getenv("FERRODUNE_TEST_PG_URL");
      if (url == nullptr) GTEST_SKIP() << "runs under the server.postgres test, which starts its own PostgreSQL";
      store_ = OpenPostgresStore(url, 2);
    } else {
      store_ = OpenSqliteStore(dir_.path() + "/scores.sqlite");
    }
    // The PostgreSQL database is shared between tests, so each begins by emptying it.
    store_->Clear();
    Start(ServerConfig{});
  }
  // Tests call this again to go on with other limits. The store and its records stay, but the port
  // changes, so a ClientGame made earlier still points at the old server.
  void Start(const ServerConfig& config) {
    // The old server is gone before the new one is built on the same store.
    server_.reset();
    server_ = std::make_unique<ScoreServer>(*store_, config, [this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_ += line + "\n";
    });
    port_ = server_->Start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Log() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }
  // The defaults make a request the server accepts, so a test only has to name the record's
  // fields.
  std::string Send(online::RecordFields r, const std::string& token = ServerConfig{}.token, int32_t factor = 7) {
    return Fetch(online::SendRecordUrl(Base(), token, factor, 1913, r)).body;
  }

  TempDir dir_;
  std::unique_ptr<ScoreStore> store_;
  std::unique_ptr<ScoreServer> server_;
  std::mutex log_mutex_;
  std::string log_;
  int port_ = 0;
};

}  // namespace

TEST_P(ScoreServerTest, GameSendsItsResultAndShowsTheServerTable) {
  // The rivals score 2000, 1500 and 1000 on difficulty 1, the Hard that ClientGame plays, so they
  // belong to the table it fetches.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(KeepVerified(*store_, {"map_001", 1, true, "rival" + std::to_string(i), 2000 - 500 * i, 80}));
  ClientGame t(Base());
  // Marks all eight rows, so one that the server's answer failed to overwrite would still read
  // "local".
  for (auto& row : t.g.best_table) row = {"local", 7, 7};
  ASSERT_TRUE(SendResultOnline(t.g, MissionOnlineMap(t.g)));
  ASSERT_TRUE(t.Settle());
  EXPECT_TRUE(t.g.results.online_sent);
  EXPECT_TRUE(t.ConsoleHas("Record accepted"));
  // Three verified rows came back (9 lines): rows 0..2 filled, 3..7 emptied. The
  // record sent without a replay stands in the unverified table only.
  const std::string names[] = {"rival0", "rival1", "rival2", "", "", "", "", ""};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(t.g.best_table[i].name, names[i]) << i;
  EXPECT_EQ(t.g.best_table[7].score, 0);
  const std::vector<ScoreRow> plain = store_->Top("map_001", 1, 8, false);
  ASSERT_EQ(plain.size(), 1u);
  // Full stop, blank and question mark each become one underscore.
  EXPECT_EQ(plain[0].name, "Dr__Who_");
  EXPECT_EQ(plain[0].score, 1234);
  EXPECT_EQ(plain[0].seconds, 95);

  // 25 characters reach the server as their first 19.
  ClientGame longer(Base());
  longer.g.state.profile_name = "Abcdefghijklmnopqrstuvwxy";
  SendResultOnline(longer.g, MissionOnlineMap(longer.g));
  ASSERT_TRUE(longer.Settle());
  EXPECT_EQ(store_->Top("map_001", 1, 8, false)[0].name, "Abcdefghijklmnopqrs");  // the newer of two equal rows

  // A name sent uncleaned, by another client, is cleaned by letters all the same: one blank per letter.
  const std::string raw =
      Base() + "scores.php?map=map_004&scores=10&text=" + ServerConfig{}.token +
      "&time=5&name=Zo%C3%AB%20%C3%9Cnal&diff=0&megaformula=" + std::to_string(online::CheckValue(10, 7, 1913));
  // The check value is worked out for the score of 10, so the name is the only unusual thing about
  // this request.
  EXPECT_EQ(Fetch(raw).body, "Record accepted, thank you!\r\n");
  ASSERT_EQ(store_->Top("map_004", 0, 8).size(), 1u);
  // The two accented letters take two bytes each in UTF-8, yet they and the blank between them
  // give three underscores, not five.
  EXPECT_EQ(store_->Top("map_004", 0, 8)[0].name, "Zo___nal");

  // A Training map never sends.
  ClientGame training(Base(), GameMode::Training);
  EXPECT_FALSE(SendResultOnline(training.g, MissionOnlineMap(training.g)));
  EXPECT_FALSE(training.g.online.connecting);
  // The three rivals are still the only verified rows; the two unverified ones are the names sent
  // above.
  EXPECT_EQ(store_->Top("map_001", 1, 8, true).size(), 3u);
  EXPECT_EQ(store_->Top("map_001", 1, 8, false).size(), 2u);
}

TEST_P(ScoreServerTest, MenuFormSendsTheBestTableAndSkipsEmptyRows) {
  ClientGame t(Base(), GameMode::Survival);
  t.g.state.screen = GameScreen::MainMenu;
  t.g.best_table = {};
  t.g.best_table[0] = {"Ace", 900, 70};
  t.g.best_table[1] = {"Bee", 800, 60};
  // With the counters at zero the result has nothing to add: the store must hold just the two
  // table rows afterwards.
  t.g.mission.counters = {};
  // Two of the eight rows are filled. The others are reported as skipped and never reach the
  // server.
  SendBestTableOnline(t.g, MissionOnlineMap(t.g));
  SendResultOnline(t.g, MissionOnlineMap(t.g));
  ASSERT_TRUE(t.Settle());
  EXPECT_TRUE(t.ConsoleHas("Empty row skipped."));
  const std::vector<ScoreRow> top = store_->Top("map_001", 1, 8);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].name, "Ace");
  // Nothing verified here yet: the table shown is the server's, empty.
  EXPECT_EQ(t.g.best_table[0].name, "");
  // Skipped rows must not be taken for a failed connection.
  EXPECT_FALSE(t.ConsoleHas("Unable to connect"));
}

TEST_P(ScoreServerTest, TopEightKeepsEachNamesBestApartByModeAndDifficulty) {
  struct Row {
    const char* name;
    int32_t score;
    int64_t seconds;
    bool story;
    int diff;
  } rows[] = {
      {"a", 100, 50, true, 0}, {"a", 90, 10, true, 0},   // a lower score does not replace a's best
      {"b", 100, 40, true, 0}, {"b", 100, 45, true, 0},  // nor does a slower equal one
      {"c", 50, 10, true, 0},  {"c", 70, 10, true, 0},   // a higher one does
      {"d", 999, 9, true, 1},                            // another difficulty
      {"e", 10, 1, true, 0},   {"f", 11, 1, true, 0},   {"g", 12, 1, true, 0}, {"h", 13, 1, true, 0},
      {"i", 14, 1, true, 0},   {"j", 15, 1, true, 0},   {"k", 5, 1, true, 0},
  };
  // Sent in the order listed, so each second record of a name meets the first one already stored.
  for (const Row& r : rows) Send({"Map_002", r.score, r.name, r.seconds, r.diff, r.story});
  // Survival keeps its own record for the same name...
  EXPECT_EQ(Send({"Map_002", 1, "a", 1, 0, false}), "Record accepted, thank you!\r\n");
  // The same record again is no improvement: a record has to beat the old one to replace it.
  EXPECT_EQ(Send({"Map_002", 1, "a", 1, 0, false}), "Record kept; your best here is not beaten.\r\n");
  // ...but the table shows each name once, with its best of the two.
  EXPECT_EQ(Send({"Map_002", 100, "b", 41, 0, false}), "Record accepted, thank you!\r\n");
  // k has 5 points in story mode and now 20 in survival, which lifts it above j with 15.
  EXPECT_EQ(Send({"Map_002", 20, "k", 1, 0, false}), "Record accepted, thank you!\r\n");
  EXPECT_EQ(Fetch(online::FetchTableUrl(Base(), "Map_002", 0)).body, "");  // none of them verified
  // Higher scores come first, and equal ones go by the shorter time: b with 40 seconds stands
  // before a with 50. Ten names have records on this difficulty, so the two lowest, f with 11 and
  // e with 10, drop out of the eight.
  const std::string table = Fetch(online::FetchTableUrl(Base(), "Map_002", 0) + "&unverified=1").body;
  EXPECT_EQ(table,
            "b\r\n100\r\n40\r\na\r\n100\r\n50\r\nc\r\n70\r\n10\r\nk\r\n20\r\n1\r\nj\r\n15\r\n1\r\n"
            "i\r\n14\r\n1\r\nh\r\n13\r\n1\r\ng\r\n12\r\n1\r\n");
}

TEST_P(ScoreServerTest, ForgedRecordsAreRefusedAndLogged) {
  // A record that passes. The cases below alter the token, the check value or a field of it, and
  // the last leaves the token out, so each refusal has one cause.
  online::RecordFields good{"map_003", 500, "Pilot", 60, 0, true};
  struct Case {
    std::string url, why;
  } cases[] = {
      {online::SendRecordUrl(Base(), "aaaaaaaaaaaa", 7, 1913, good), "wrong client token"},
      {online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1914, good), "wrong check value"},
      {online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, {"map_003", 50'000'000, "Pilot", 600, 0, true}),
       "impossible score or time"},
      {online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, {"map_003", 900'000, "Pilot", 1, 0, true}),
       "impossible score or time"},
      {online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, {"map_003", 500, "Pilot", 60, 3, true}),
       "unknown map or difficulty"},
      {online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, {"../x'--", 500, "Pilot", 60, 0, true}),
       "unknown map or difficulty"},
      {Base() + "scores.php?map=map_003&scores=500&time=60&name=x&diff=0&megaformula=5413", "a field is missing"},
  };
  // The same reason must reach both the player and the log.
  for (const Case& c : cases) {
    const HttpReply reply = Fetch(c.url);
    EXPECT_EQ(reply.body, "Record refused: " + c.why + ".\r\n") << c.url;
    EXPECT_NE(Log().find(c.why), std::string::npos) << c.why;
  }
  EXPECT_TRUE(store_->Top("map_003", 0, 8).empty());
  EXPECT_EQ(Log().find("aaaaaaaaaaaa"), std::string::npos);  // the log never repeats a token
  // The unaltered record is accepted, so the refusals came from what each case changed.
  EXPECT_EQ(Send(good), "Record accepted, thank you!\r\n");
}

TEST_P(ScoreServerTest, StoreTakesAnyTextAsDataNeverAsSql) {
  const std::string name = "x'); DROP TABLE records; --";
  // Goes straight to the store, as the server would refuse the map's name before any SQL ran. Both
  // texts carry a quote that would end a string pasted into a statement.
  ASSERT_TRUE(store_->Submit({"map'--", 0, false, name, 10, 1}));
  const std::vector<ScoreRow> top = store_->Top("map'--", 0, 8);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, name);
}

TEST_P(ScoreServerTest, RateLimitIsPerAddress) {
  ServerConfig config;
  config.writes_per_minute = 3;
  config.reads_per_minute = 2;
  Start(config);
  // Takes the place of the HTTP parameters, so the test can call the server with any address it
  // likes. A missing key returns false and leaves the value untouched.
  const QueryGetter query = [](const char* key, std::string& value) {
    const std::map<std::string, std::string> q = {{"map", "m"},
                                                  {"scores", "10"},
                                                  {"text", ServerConfig{}.token},
                                                  {"time", "5"},
                                                  {"name", "n"},
                                                  {"diff", "0"},
                                                  {"megaformula", std::to_string(online::CheckValue(10, 7, 1913))}};
    const auto it = q.find(key);
    if (it == q.end()) return false;
    value = it->second;
    return true;
  };
  // It is the same record each time, and it still gets 200 and uses up the allowance: requests are
  // counted, not improvements.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(server_->SubmitRecord("10.0.0.1", query).status, 200) << i;
  EXPECT_EQ(server_->SubmitRecord("10.0.0.1", query).status, 429);
  EXPECT_EQ(server_->SubmitRecord("10.0.0.2", query).status, 200);
  // Writes from this address are already exhausted, yet reads still pass, so the two are counted
  // apart.
  EXPECT_EQ(server_->GetRecords("10.0.0.1", query).status, 200);
  EXPECT_EQ(server_->GetRecords("10.0.0.1", query).status, 200);
  EXPECT_EQ(server_->GetRecords("10.0.0.1", query).status, 429);
  // Over HTTP the client sees a failure, and may try again later.
  config.writes_per_minute = 2;
  // Each send is followed by a fetch of the table, so reads need more room than writes for the
  // last check to hold.
  config.reads_per_minute = 10;
  Start(config);
  ClientGame t(Base());
  for (int i = 0; i < 2; ++i) {
    SendResultOnline(t.g, MissionOnlineMap(t.g));
    ASSERT_TRUE(t.Settle());
    EXPECT_TRUE(t.g.results.online_sent);
  }
  SendResultOnline(t.g, MissionOnlineMap(t.g));
  ASSERT_TRUE(t.Settle());
  // The flag was true after the second send, so the failed third one must have cleared it.
  EXPECT_FALSE(t.g.results.online_sent);
  EXPECT_TRUE(t.ConsoleHas("Unable to connect to game server to send records!"));
  EXPECT_FALSE(t.ConsoleHas("Unable to connect to game server to get records!"));  // the fetch after it still answered
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreServerTest, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(RateLimiter, WindowOpensAgainAfterAMinute) {
  RateLimiter limiter(2);
  // The limiter is told the time, so a minute passes without any waiting. Calls at 0 and 30
  // seconds fill the limit of two, the one at 59 is refused, and at 61 the first minute is over.
  const auto t0 = RateLimiter::Clock::now();
  EXPECT_TRUE(limiter.Allow("a", t0));
  EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::seconds(30)));
  EXPECT_FALSE(limiter.Allow("a", t0 + std::chrono::seconds(59)));
  EXPECT_TRUE(limiter.Allow("a", t0 + std::chrono::seconds(61)));
  EXPECT_TRUE(RateLimiter(0).Allow("a", t0));  // 0: no limit
}

// Servers that misbehave: the game gives up in its own time and says why.
TEST(OnlineClient, SilentServerTimesOutWithTheConsoleLines) {
  // A bare socket that listens but is never read: the client connects, sends its request and hears
  // nothing.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 8), 0);  // the kernel accepts; nobody ever answers
  socklen_t len = sizeof addr;
  // The address was bound with port 0, so the port the system picked has to be read back.
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  ClientGame t("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  // Shortened to keep the test quick; the upper bound below leaves wide room for a slow machine.
  t.g.settings.online.timeout_ms = 600;
  const auto start = Clock::now();
  SendResultOnline(t.g, MissionOnlineMap(t.g));
  ASSERT_TRUE(t.Settle());
  const auto took = Clock::now() - start;
  close(listener);
  EXPECT_LT(took, std::chrono::milliseconds(3000));  // one time-out; the fetch does not wait again
  EXPECT_FALSE(t.g.results.online_sent);
  EXPECT_TRUE(t.ConsoleHas("Unable to connect to game server to send records!"));
  EXPECT_TRUE(t.ConsoleHas("Unable to connect to game server to get records!"));
  EXPECT_FALSE(t.g.console.open);  // the failure shows in the results panel, which stays in sight
}

TEST(OnlineClient, HugeReplyIsCutOff) {
  httplib::Server server;
  std::atomic<size_t> sent{0};
  // 100 MiB, far more than any table of scores needs.
  constexpr size_t kHuge = 100u << 20;
  server.Get("/get_records.php", [&](const httplib::Request&, httplib::Response& res) {
    // The library asks for one piece after another, so the reply never lies in memory whole. Each
    // piece is at most 64 KiB, and the counter holds how far the sending got. It is atomic because
    // the server's threads write it.
    res.set_content_provider(kHuge, "text/plain", [&](size_t offset, size_t length, httplib::DataSink& sink) {
      const std::string chunk(std::min<size_t>(length, 64 * 1024), 'x');
      sent = offset + chunk.size();
      return sink.write(chunk.data(), chunk.size());
    });
  });
  // Binding before the thread starts makes the port known here at once.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ClientGame t("http://127.0.0.1:" + std::to_string(port) + "/");
  for (auto& row : t.g.best_table) row = {"kept", 1, 1};
  FetchOnlineTable(t.g, "map_001");
  ASSERT_TRUE(t.Settle());
  // The thread returns from listening only after this, so the join has to come second.
  server.stop();
  thread.join();
  EXPECT_TRUE(t.ConsoleHas("Unable to connect to game server to get records!"));
  // A reply that was cut off must leave the old table as it was.
  EXPECT_EQ(t.g.best_table[0].name, "kept");
  // A quarter is 25 MiB. The bound is loose because the server counts what it has handed over,
  // which may run ahead of what the client read.
  EXPECT_LT(sent.load(), kHuge / 4);  // the client hung up long before the end
}

// A record the server has answered survives the server being killed at once.
TEST(ScoreServerProcess, AcceptedRecordSurvivesAKill) {
  TempDir dir;
  const std::string db = dir.path() + "/scores.sqlite";
  // Carries the child's error stream back here, the only way to learn which port it was given.
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], 2);
    close(err[0]);
    execl(FERRODUNE_SCORES_BIN, FERRODUNE_SCORES_BIN, "--db", db.c_str(), "--port", "0", "--data", FERRODUNE_TEST_DATA,
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // With this end left open, the read below would wait forever if the child died, as the pipe
  // would still have a writer.
  close(err[1]);
  // "... listening on 127.0.0.1:PORT"
  std::string out;
  char buf[256];
  // Waits for the line break too, since a read may stop in the middle of the port number. The text
  // is not empty when back() is called, because the first test has found its words by then.
  while (out.find("listening on") == std::string::npos || out.back() != '\n') {
    const ssize_t n = read(err[0], buf, sizeof buf);
    // Zero means that the child closed the pipe, below zero an error; the assertion on the colon
    // then reports what was read.
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  const size_t colon = out.rfind(':');
  ASSERT_NE(colon, std::string::npos) << out;
  const std::string base = "http://127.0.0.1:" + std::to_string(std::atoi(out.c_str() + colon + 1)) + "/";
  const std::string reply =
      Fetch(online::SendRecordUrl(base, ServerConfig{}.token, 7, 1913, {"map_009", 321, "Kept", 30, 2, false})).body;
  // Comes right after the answer, with no chance to flush or close anything, so the record must
  // already have been in the file.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(err[0]);
  EXPECT_EQ(reply, "Record accepted, thank you!\r\n");
  // Opened anew once the server process is gone, so the row can come only from what it had
  // written.
  const std::vector<ScoreRow> top = OpenSqliteStore(db)->Top("map_009", 2, 8);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].score, 321);
}
