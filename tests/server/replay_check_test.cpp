// Records sent with their replays: the server plays each one in the game's
// headless runner and keeps only those that end as claimed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "leaderboard.h"
#include "progression/internet_scores.h"
#include "progression/online_protocol.h"
#include "replay_check.h"
#include "score_server.h"
#include "shell/version.h"
#include "test_support.h"
#include "verifier.h"

namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty string, not an error. The queue test leans on this
// while it polls a log its child may not have created yet. Binary mode keeps the bytes exact, as
// the downloaded replay is compared with this text.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gathers standard output only, so callers redirect the error stream in the command itself. A
// failed start looks the same as a command that printed nothing, and the exit status is dropped:
// callers must judge by the text.
std::string Run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), buf.size(), p) != nullptr) out += buf.data();
  // Waits for the command to end, so the files it wrote are complete once Run returns.
  pclose(p);
  return out;
}

// Replaces from the first match up to the end of its line, not just the match: "ticks: 1700" with
// from "ticks: " and to "ticks: 2000000000" becomes the latter whole. The line break stays.
// Without a match the text comes back unchanged, and a last line without a break is replaced to
// its end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, text.find('\n', at) - at, to);
  return text;
}

// The first story mission won on Normal by the input of a replay case, recorded
// by the headless runner as the game records it; and what it ends in.
struct Genuine {
  std::string text;
  int32_t score = 0;
  int64_t seconds = 0;
};

// The lambda runs once per process, at the first call, and every test shares the result. It runs
// the headless binary twice: once to record the input as a replay, once to play that replay and
// read how it ends. A failure on the way leaves the text empty or the score 0, which SetUp asserts
// against.
const Genuine& GenuineRecord() {
  static const Genuine genuine = [] {
    Genuine rec;
    TempDir dir;
    std::string input;
    std::istringstream lines(
        ReadAll(std::string(FERRODUNE_SOURCE_DIR) + "/tests/replays/newcomer_wins_crash_site.replay"));
    // Keeps only lines that begin with a digit, the input itself: "0 down 57" stays, while a head
    // line such as "map: ..." is dropped.
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') input += line + "\n";
    // The unnamed stream closes at the end of this statement, so the input is fully on disk before
    // the runner starts.
    std::ofstream(dir.path() + "/input.txt") << input;
    const std::string common = std::string(FERRODUNE_HEADLESS_BIN) + " --data " + FERRODUNE_TEST_DATA + " --user ";
    // The single quotes keep the shell from eating the backslashes in the map's path.
    Run(common + dir.path() + "/rec --map 'data\\maps\\single\\Map_001.map' --ticks 1700 --input " + dir.path() +
        "/input.txt --record genuine 2>&1");
    rec.text = ReadAll(dir.path() + "/rec/replays/genuine.replay");
    // Plays under a user directory of its own, apart from the recording's, and lets only the
    // result line through, since sscanf below matches from the first character.
    const std::string result = Run(common + dir.path() + "/play --replay " + dir.path() +
                                   "/rec/replays/genuine.replay --to-results 2>/dev/null | grep '^result='");
    long long seconds = 0;
    // Anything but "result=won" stops the match at once and leaves the score 0. The seconds pass
    // through a long long because %lld needs exactly that type, which int64_t need not be.
    std::sscanf(result.c_str(), "result=won score=%d seconds=%lld", &rec.score, &seconds);
    rec.seconds = seconds;
    return rec;
  }();
  return genuine;
}

// Each call makes its own client, and the time limit turns a server that hangs into a failed
// expectation instead of a stuck test.
HttpReply Request(const std::string& url, const std::string& body = {}) {
  HttpRequest request;
  request.url = url;
  request.post_body = body;
  request.total_timeout_ms = 10000;
  return MakeCurlHttpClient()->Get(request);
}

// The path as the game holds it. Claims name the same map Map_001, and the store is asked for
// map_001.
const char* const kMap001 = "data\\maps\\single\\Map_001.map";

// Runs the whole chain in this process: the server queues a posted replay in the store and wakes
// the verifiers, they judge it, and the test learns the verdict by asking for its ticket. The
// parameter picks the store, so each test runs on both kinds.
class ReplayChecks : public testing::TestWithParam<std::string> {
 protected:
  // A skip or a failed assertion returns from here early, so TearDown has to cope with a server
  // and verifiers that were never made.
  void SetUp() override {
    if (GetParam() == "postgres") {
      url_ = std::getenv("FERRODUNE_TEST_PG_URL") != nullptr ? std::getenv("FERRODUNE_TEST_PG_URL") : "";
      if (url_.empty()) GTEST_SKIP() << "runs under the server.postgres test, which starts its own PostgreSQL";
      store_ = OpenPostgresStore(url_, 3);
    } else {
      store_ = OpenSqliteStore(dir_.path() + "/scores.sqlite");
    }
    // The PostgreSQL database outlives a single test, and rows left in it would change places and
    // counts.
    store_->Clear();
    ASSERT_FALSE(GenuineRecord().text.empty());
    ASSERT_GT(GenuineRecord().score, 0);
    config_.maps = LoadKnownMaps(FERRODUNE_TEST_DATA);
    config_.game_version = kGameVersion;
    config_.game_build = kGameBuild;
    // The three seconds are the limit that the "did not end within 3 s" refusal reports, so the
    // two must change together.
    config_.replay_limits = {FERRODUNE_HEADLESS_BIN, FERRODUNE_TEST_DATA, std::chrono::seconds(3), 1ll << 30};
    // Zero means no limit. The tests post and poll quickly from a single address and would
    // otherwise be turned away.
    config_.writes_per_minute = 0;
    config_.reads_per_minute = 0;
    // Verifier threads write this log while the test reads it, hence the lock here and in Log().
    const auto log = [this](const std::string& line) {
      std::lock_guard lock(log_mutex_);
      log_ += line + "\n";
    };
    verifiers_ = std::make_unique<Verifiers>(*store_, config_.replay_limits, log);
    verifiers_->Start(2);
    server_ = std::make_unique<ScoreServer>(*store_, config_, log);
    // Set before Start, so no replay can be queued while there is nothing to wake the verifiers.
    server_->OnQueued([this] { verifiers_->Wake(); });
    // Port 0 lets the system choose a free port, and Start returns the one it got, so runs side by
    // side do not collide.
    port_ = server_->Start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
  }
  // The server stops first because its callback reaches into the verifiers. Tests that stopped
  // either one themselves come through here too, so Stop must bear a second call.
  void TearDown() override {
    if (server_) server_->Stop();
    if (verifiers_) verifiers_->Stop();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  std::string Log() {
    std::lock_guard lock(log_mutex_);
    return log_;
  }
  // Time, difficulty 0 and story mode are those of the genuine run, so a test that changes the
  // score or the name changes nothing else.
  static online::RecordFields Claim(int32_t score, const std::string& name = "Tester") {
    return {"Map_001", score, name, GenuineRecord().seconds, 0, true};
  }
  // Sends the claim in the URL and the replay deflated in the body. 7 and 1913 go into the check
  // value, which the server works out again: score_server_test.cpp shows 1914 being refused.
  std::string Post(const std::string& text, const online::RecordFields& claim) {
    return Request(online::SendReplayUrl(Base(), ServerConfig{}.token, 7, 1913, claim), online::Deflate(text)).body;
  }
  // What a ticket ends in, polled as the game polls it.
  std::string Outcome(const std::string& reply) {
    // A reply of "Checking: ticket 12" is followed up by its number. Any other reply is already
    // the verdict and comes back as it is, so callers can pass in whatever Post returned.
    const size_t digits = reply.find_first_of("0123456789");
    if (!reply.starts_with("Checking") || digits == std::string::npos) return reply;
    const std::string url = online::CheckTicketUrl(Base(), std::atoll(reply.c_str() + digits));
    const auto end = Clock::now() + std::chrono::seconds(30);
    std::string now;
    // The 30 seconds leave ample room over the three allowed for a replay. When they run out, the
    // last "Checking" reply is returned, so the comparison fails and shows it.
    do {
      now = Request(url).body;
      if (!now.starts_with("Checking")) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < end);
    return now;
  }

  TempDir dir_;
  std::string url_;
  ServerConfig config_;
  // Members go in reverse order: server and verifiers before the store they refer to, and the
  // directory with the SQLite file last.
  std::unique_ptr<ScoreStore> store_;
  std::unique_ptr<Verifiers> verifiers_;
  std::unique_ptr<ScoreServer> server_;
  std::mutex log_mutex_;
  std::string log_;
  int port_ = 0;
};

}  // namespace

TEST_P(ReplayChecks, GenuineRecordIsVerifiedListedAndItsReplayDownloads) {
  const Genuine& rec = GenuineRecord();
  const std::string queued = Post(rec.text, Claim(rec.score));
  ASSERT_TRUE(queued.starts_with("Checking: ticket ")) << queued;
  // The rules' plain request for the same record, as the game sends it after the replay.
  const HttpReply plain = Request(online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, Claim(rec.score)));
  EXPECT_EQ(plain.body, "Accepted for checking.\r\n");
  EXPECT_EQ(Outcome(queued), "Verified: place 1.\r\n");
  // A table row is name, score and seconds, each ending in CRLF. Without a further parameter only
  // verified rows are sent.
  EXPECT_EQ(Request(online::FetchTableUrl(Base(), "Map_001", 0)).body,
            "Tester\r\n" + std::to_string(rec.score) + "\r\n" + std::to_string(rec.seconds) + "\r\n");
  EXPECT_TRUE(store_->Top("map_001", 0, 8, false).empty());  // not kept twice
  const std::vector<BoardRow> board = store_->Board("map_001", 0, "", 10);
  ASSERT_EQ(board.size(), 1u);
  // Searching for "test" has to find "Tester", so the search matches part of a name and ignores
  // case.
  const std::string page = Request(Base() + "board?map=map_001&diff=0&name=test").body;
  EXPECT_NE(page.find("<td>Tester</td>"), std::string::npos);
  EXPECT_NE(page.find("replay?id=" + std::to_string(board[0].check_id)), std::string::npos);
  EXPECT_EQ(Request(Base() + "board?map=map_001&diff=0&name=nobody").body.find("Tester"), std::string::npos);
  // The replay was posted deflated, yet it must come back as the very text that was recorded.
  EXPECT_EQ(Request(Base() + "replay?id=" + std::to_string(board[0].check_id)).body, rec.text);
  EXPECT_NE(Log().find("verified check"), std::string::npos);
}

TEST_P(ReplayChecks, ForgedRepliesAreRefusedWithTheirReasons) {
  const Genuine& rec = GenuineRecord();
  // Every other line of the input dropped from the middle on: the ticks run short of what they were.
  std::string truncated = rec.text.substr(0, rec.text.size() * 6 / 10);
  // Keeps 60 percent of the text, then cuts back to the last line break. With no half line at the
  // end the replay still reads as one, and it fails in playback instead.
  truncated = truncated.substr(0, truncated.rfind('\n') + 1);
  struct Case {
    const char* what;
    std::string text;
    int32_t score;
    std::string reply;
  } cases[] = {
      {"score raised by one", rec.text, rec.score + 1,
       "Refused: the replay ends with the score " + std::to_string(rec.score) + ", not " +
           std::to_string(rec.score + 1) + ".\r\n"},
      {"another map's replay", Replace(rec.text, "map: ", "map: data\\maps\\survival\\survival_001.map"), rec.score,
       "Refused: the replay is of another map.\r\n"},
      {"a changed map", Replace(rec.text, "map_hash: ", "map_hash: 0123456789abcdef"), rec.score,
       "Refused: the replay's map is not the shipped one.\r\n"},
      {"truncated", truncated, rec.score, "Refused: the replay does not play back to the state it names.\r\n"},
      {"never ends", Replace(rec.text, "ticks: ", "ticks: 2000000000"), rec.score,
       "Refused: the replay did not end within 3 s.\r\n"},
      {"not a replay", "#!/bin/sh\nrm -rf /\n", rec.score, "Refused: the replay cannot be read.\r\n"},
      {"another build", Replace(rec.text, "build: ", "build: riscv64 tcc 0.9"), rec.score,
       "Unverified: update the game.\r\n"},
  };
  // Waits for each verdict before posting the next. The "never ends" case takes up the full three
  // seconds.
  for (const Case& c : cases) EXPECT_EQ(Outcome(Post(c.text, Claim(c.score, "Forger"))), c.reply) << c.what;
  // A body that does not inflate.
  EXPECT_EQ(
      Request(online::SendReplayUrl(Base(), ServerConfig{}.token, 7, 1913, Claim(rec.score)), "not deflated").body,
      "Refused: the replay cannot be read.\r\n");
  // None of the forgeries may reach the verified table, which the last argument selects.
  EXPECT_TRUE(store_->Top("map_001", 0, 8, true).empty());
  // Only the other build's record is kept, apart, as unverified.
  ASSERT_EQ(store_->Top("map_001", 0, 8, false).size(), 1u);
  const std::string log = Log();
  // The fragments leave out scores and seconds, so they hold whatever the genuine run scored.
  for (const char* why : {"the replay ends with the score", "the replay is of another map", "did not end within",
                          "does not play back", "update the game"})
    EXPECT_NE(log.find(why), std::string::npos) << why;
  EXPECT_NE(log.find("from 127.0.0.1"), std::string::npos);
}

TEST_P(ReplayChecks, ForgedPlainRecordLandsInTheUnverifiedTableOnly) {
  // No replay was queued for this claim, so the reply differs from the "Accepted for checking."
  // that the same kind of request gets after its replay.
  EXPECT_EQ(Request(online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, Claim(80000, "Cheat"))).body,
            "Record accepted, thank you!\r\n");
  EXPECT_EQ(Request(online::FetchTableUrl(Base(), "Map_001", 0)).body, "");
  EXPECT_EQ(Request(online::FetchTableUrl(Base(), "Map_001", 0) + "&unverified=1").body,
            "Cheat\r\n80000\r\n" + std::to_string(GenuineRecord().seconds) + "\r\n");
  EXPECT_EQ(Request(Base() + "board?map=map_001&diff=0").body.find("Cheat"), std::string::npos);
  // A map the game does not ship is refused, not stored.
  EXPECT_EQ(
      Request(online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, {"my_map", 10, "Cheat", 10, 0, true})).body,
      "Record refused: unknown map or difficulty.\r\n");
  // A server that takes no unverified records refuses it.
  server_->Stop();
  config_.accept_unverified = false;
  // The server takes its settings when it is built, so a changed config_ needs a new one. It gets
  // no queue callback, as only a plain record is sent to it.
  server_ = std::make_unique<ScoreServer>(*store_, config_, nullptr);
  // The new server has another port, and Base() follows port_.
  port_ = server_->Start("127.0.0.1", 0);
  EXPECT_EQ(Request(online::SendRecordUrl(Base(), ServerConfig{}.token, 7, 1913, Claim(70000, "Cheat"))).body,
            "Record refused: a record needs its replay.\r\n");
}

// The results panel: "Checking…" while the server plays the replay, then the
// place, or the reason it was refused (not what the plain request got).
TEST_P(ReplayChecks, GameShowsCheckingThenTheVerdict) {
  const Genuine& genuine = GenuineRecord();
  struct Case {
    int32_t score;
    std::string shown;
  } cases[] = {
      {genuine.score + 1, "Refused: the replay ends with the score " + std::to_string(genuine.score) + ", not " +
                              std::to_string(genuine.score + 1) + "."},
      {genuine.score, "Verified: place 1."},
  };
  // Each pass has a game of its own but shares the store. The refused claim goes first and must
  // leave no row, or the genuine one would not find the table empty and take place 1.
  for (const Case& c : cases) {
    TestGame t;
    Game& g = t.g;
    g.online.http = MakeCurlHttpClient();
    g.settings.online.base_url = Base();
    g.state.mode = GameMode::Story;
    g.state.screen = GameScreen::Mission;
    g.state.profile_name = "Pilot One";
    g.state.chosen_difficulty = Difficulty::Normal;
    g.mission_load.current_map = kMap001;
    g.mission.map.online_allowed = true;
    // The whole claimed score sits in this one counter; the stored row is compared with it at the
    // end.
    g.mission.counters.WallPoints = c.score;
    g.mission.counters.ElapsedSeconds = genuine.seconds;
    // The replay is sent only if its map matches the mission and it ran to the end, so all three
    // fields are set. The OnlineReplay test below breaks these conditions one at a time.
    g.replay.finished = genuine.text;
    g.replay.finished_map = kMap001;
    g.replay.finished_at_end = true;
    ASSERT_TRUE(SendResultOnline(g, MissionOnlineMap(g)));
    bool saw_checking = false;
    const auto end = Clock::now() + std::chrono::seconds(30);
    do {
      OnlineScoresStep(g);
      // Noted on every pass because the message is soon replaced by the verdict. 0x85 is the
      // ellipsis in Windows-1252, a single byte.
      saw_checking = saw_checking || g.results.online_message == "Checking\x85";
      // A short sleep, so the passing "Checking" message is not missed. The loop watches the
      // ticket as well as the connection, since between two polls no request is under way though
      // the verdict is still due.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while ((g.online.connecting || g.online.ticket != 0) && Clock::now() < end);
    EXPECT_TRUE(saw_checking) << c.score;
    EXPECT_EQ(g.results.online_message, c.shown);
  }
  // The verified record stands in the table shown again; the refused one nowhere.
  const std::vector<ScoreRow> top = store_->Top("map_001", 0, 8, true);
  ASSERT_EQ(top.size(), 1u);
  // The blank in "Pilot One" arrives as an underscore.
  EXPECT_EQ(top[0].name, "Pilot_One");
  EXPECT_EQ(top[0].score, genuine.score);
  EXPECT_TRUE(store_->Top("map_001", 0, 8, false).empty());
}

TEST_P(ReplayChecks, BoardEscapesNamesAndTheSearch) {
  const std::string hostile = "\"><script>alert(1)</script>&";
  verifiers_->Stop();  // first, or a verifier may take the record before the test does
  // Goes straight into the store, because the server would clean such a name and the page would
  // never have to escape it.
  store_->Enqueue({"map_001", 0, true, hostile, 10, 5}, "127.0.0.1", "x");
  auto check = store_->TakeCheck();  // the store's own record, judged here by hand
  ASSERT_TRUE(check);
  // An empty reason means that the check passed, so the row counts as verified and shows on the
  // board.
  check->Finish("");
  // The search decodes to "><script>, which the stored name contains. The page therefore shows the
  // markup twice, in the row and in the search field, and both must be escaped for the next check
  // to hold.
  const std::string page = Request(Base() + "board?map=map_001&diff=0&name=%22%3E%3Cscript%3E").body;
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&amp;"), std::string::npos);
  EXPECT_NE(page.find("value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos);  // the search, echoed
  EXPECT_EQ(Request(Base() + "style.css").body, kBoardStylesheet);
}

// Three verifier processes and a server process share one PostgreSQL queue;
// one verifier is killed mid-run and nothing is lost or judged twice.
TEST_P(ReplayChecks, VerifierProcessesShareTheQueue) {
  if (GetParam() != "postgres") GTEST_SKIP() << "the shared queue is PostgreSQL's";
  const char* count_text = std::getenv("FERRODUNE_SHARED_QUEUE_RECORDS");
  // 100 keeps the suite short on a shared machine; FERRODUNE_SHARED_QUEUE_RECORDS=500 is the full run.
  const int records = count_text != nullptr ? std::max(10, std::atoi(count_text)) : 100;
  // The server and verifiers of this process must be out of the way, or they would judge records
  // that the child processes' logs have to account for.
  verifiers_->Stop();
  server_->Stop();
  // Starts the scores binary with its error stream in the given log. The arguments come by value,
  // so the child can point argv at its own writable copies.
  auto spawn = [&](std::vector<std::string> args, const std::string& log) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(FERRODUNE_SCORES_BIN, argv.data());
      // Reached only if execv failed. _exit skips the exit handlers and buffers copied from the
      // test process; 127 is the shell's code for a command it cannot run.
      _exit(127);
    }
    return pid;
  };
  // The first entry is the program's own name, argv[0]. The limit is 20 seconds instead of three,
  // as several playbacks run side by side here.
  const std::vector<std::string> common = {
      FERRODUNE_SCORES_BIN, "--db", url_, "--data", FERRODUNE_TEST_DATA, "--headless", FERRODUNE_HEADLESS_BIN,
      "--replay-seconds",   "20"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = common;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  const std::string server_log = dir_.path() + "/server.log";
  // With no verifiers of its own this process only queues, so every verdict comes from the three
  // started next.
  const pid_t server = spawn(with({"--port", "0", "--verifiers", "0", "--writes-per-minute", "0"}), server_log);
  std::vector<pid_t> verifiers;
  for (int i = 0; i < 3; ++i)
    verifiers.push_back(
        spawn(with({"--verify-only", "--verifiers", "1"}), dir_.path() + "/v" + std::to_string(i) + ".log"));
  // "... listening on 127.0.0.1:PORT"
  std::string said;
  for (const auto end = Clock::now() + std::chrono::seconds(10);
       said.find("listening on") == std::string::npos && Clock::now() < end;
       std::this_thread::sleep_for(std::chrono::milliseconds(20)))
    said = ReadAll(server_log);
  ASSERT_NE(said.find("listening on"), std::string::npos) << said;
  // The port follows the last colon. Base() and Post now lead to the child process.
  port_ = std::atoi(said.c_str() + said.rfind(':') + 1);
  const Genuine& rec = GenuineRecord();
  std::vector<int64_t> tickets;
  for (int i = 0; i < records; ++i) {
    char name[16];
    // A name keeps only its best record, so the same replay needs a new name each time (p000,
    // p001, ...) to give one row per ticket.
    std::snprintf(name, sizeof name, "p%03d", i);
    const std::string reply = Post(rec.text, Claim(rec.score, name));
    ASSERT_TRUE(reply.starts_with("Checking: ticket ")) << reply;
    // 17 is the length of "Checking: ticket ", so the number is read from right behind it.
    tickets.push_back(std::atoll(reply.c_str() + 17));
  }
  // Asks the shared database directly, so the count goes on whichever process judged the record.
  auto judged = [&] {
    int n = 0;
    for (const int64_t t : tickets) n += store_->StateOf(t).status == CheckStatus::Verified ? 1 : 0;
    return n;
  };
  // One verifier dies with a record in its hands, a while into the run.
  const auto end = Clock::now() + std::chrono::seconds(120) + records * std::chrono::milliseconds(1500);
  while (judged() < records / 5 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // SIGKILL cannot be caught, so the verifier gets no chance to hand anything back. With 100
  // records this comes once 20 are verified, which leaves plenty for the other two.
  kill(verifiers[0], SIGKILL);
  waitpid(verifiers[0], nullptr, 0);
  // Both waits share one deadline: 100 records allow 120 + 150 = 270 seconds.
  int done = 0;
  while ((done = judged()) < records && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // All are told to end before any is waited for, so they shut down at the same time. The waits
  // also make sure the logs are complete before they are read.
  for (size_t i = 1; i < verifiers.size(); ++i) kill(verifiers[i], SIGTERM);
  kill(server, SIGTERM);
  for (size_t i = 1; i < verifiers.size(); ++i) waitpid(verifiers[i], nullptr, 0);
  waitpid(server, nullptr, 0);
  EXPECT_EQ(done, records);
  // Asks for ten rows more than expected, so surplus rows would show up in the count.
  EXPECT_EQ(store_->Board("map_001", 0, "", records + 10).size(), static_cast<size_t>(records));
  // Each check judged once: no ticket named twice across the verifiers' logs.
  std::map<int64_t, int> times;
  int killed_judged = 0;
  for (int i = 0; i < 3; ++i) {
    std::istringstream log(ReadAll(dir_.path() + "/v" + std::to_string(i) + ".log"));
    for (std::string line; std::getline(log, line);)
      if (const size_t at = line.find("verified check "); at != std::string::npos) {
        // 15 is the length of "verified check ", which the ticket's number follows.
        ++times[std::atoll(line.c_str() + at + 15)];
        killed_judged += i == 0 ? 1 : 0;
      }
  }
  for (const auto& [ticket, n] : times) EXPECT_EQ(n, 1) << ticket;
  // If the killed verifier had judged nothing before it died, the kill would have proved little.
  EXPECT_GT(killed_judged, 0);
  // With 100 records, 99 logged tickets pass and 98 fail.
  EXPECT_GE(times.size() + 1, static_cast<size_t>(records));  // at most the one in the killed hands went unlogged
}

// The lambda ends the test names in "sqlite" and "postgres" instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Stores, ReplayChecks, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(Leaderboard, EscapesEveryTextItShows) {
  // Markup sits in the list of maps, the chosen map, the search and the player's name, so a single
  // place left unescaped puts a raw <b> or <i> on the page.
  BoardQuery q{{"map_001", "<b>map"}, "<b>map", 1, "<i>"};
  const std::string page = BoardPage(q, {{7, "a<b>&'\"", 10, 75, 0}});
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("a&lt;b&gt;&amp;&#39;&quot;"), std::string::npos);
  // 75 seconds are shown as minutes and seconds.
  EXPECT_NE(page.find("<td class=\"n\">1:15</td>"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"1\" selected>Hard</option>"), std::string::npos);
}

TEST(ReplayHead, ReadsTheHeadAndRefusesWhatIsNotAReplay) {
  ReplayHead head;
  std::string why;
  // The line "0 down 57" ends the head, so the second "map:" must not replace the first. The path
  // is cut down to the bare name in lower case, and the hash is read as hexadecimal: ff is 255.
  ASSERT_TRUE(
      ReadReplayHead("# Ferrodune replay\nversion: 1.2.0\nbuild: x\nmap: data\\maps\\single\\Map_007.map\n"
                     "map_hash: 00000000000000ff\n0 down 57\nmap: data\\maps\\single\\Map_009.map\n",
                     head, why));
  EXPECT_EQ(head.map, "map_007");  // the input's lines are not the head
  EXPECT_EQ(head.map_hash, 255u);
  // The title line is missing.
  EXPECT_FALSE(ReadReplayHead("version: 1.2.0\n", head, why));
  // "zz" is not hexadecimal.
  EXPECT_FALSE(ReadReplayHead("# Ferrodune replay\nversion: 1.2.0\nmap: x.map\nmap_hash: zz\n", head, why));
}

TEST(ReplayCompression, InflateStopsAtItsLimitAndAtDamage) {
  const std::string text(100000, 'a');
  std::string out;
  const std::string packed = online::Deflate(text);
  // The limit is inclusive: a text of exactly that size still inflates, and one byte less is
  // refused.
  ASSERT_TRUE(online::Inflate(packed, text.size(), out));
  EXPECT_EQ(out, text);
  EXPECT_FALSE(online::Inflate(packed, text.size() - 1, out));  // a bomb stops at the limit
  // Half a stream never reaches its end mark, and the next line shows that a byte after the end is
  // refused as well.
  EXPECT_FALSE(online::Inflate(packed.substr(0, packed.size() / 2), text.size(), out));
  EXPECT_FALSE(online::Inflate(packed + "x", text.size(), out));
}

namespace {

// Answers every request at once and notes whether it carried a body.
class NotingHttp : public HttpClient {
 public:
  // A replay travels in the body and a plain record in the URL, so counting bodies counts replays.
  // The fixed answer names no ticket, so the game has nothing to poll for.
  HttpReply Get(const HttpRequest& request) override {
    posts += request.post_body.empty() ? 0 : 1;
    urls.push_back(request.url);
    return {true, 200, "Record accepted, thank you!\r\n", {}};
  }
  int posts = 0;
  std::vector<std::string> urls;
};

}  // namespace

// A replay goes only with the result of the mission it recorded, from that mission's panel.
TEST(OnlineReplay, SentOnlyWithTheMissionItRecorded) {
  struct Case {
    const char* what;
    GameScreen screen;
    const char* recorded_map;
    bool at_end;
    bool sends;
  } cases[] = {
      {"the mission's own panel", GameScreen::Mission, kMap001, true, true},
      {"stopped by hand before the end", GameScreen::Mission, kMap001, false, false},
      {"another map's recording", GameScreen::Mission, "data\\maps\\single\\Map_002.map", true, false},
      {"the menu's score view", GameScreen::MainMenu, kMap001, true, false},
  };
  for (const Case& c : cases) {
    TestGame t;
    auto http = std::make_shared<NotingHttp>();
    t.g.online.http = http;
    // Lets one step below finish the exchange with no waiting loop, and lets the counters be read
    // without a lock.
    t.g.online.run_inline = true;
    t.g.settings.online.base_url = "http://scores.test/";
    t.g.state.mode = GameMode::Story;
    t.g.state.screen = c.screen;
    t.g.mission_load.current_map = kMap001;
    t.g.mission.map.online_allowed = true;
    t.g.mission.counters.WallPoints = 25;
    t.g.mission.counters.ElapsedSeconds = 17;
    // The title line is enough, since nothing here reads or plays the replay.
    t.g.replay.finished = "# Ferrodune replay\n";
    t.g.replay.finished_map = c.recorded_map;
    t.g.replay.finished_at_end = c.at_end;
    // The result itself is sent in all four cases; only the replay depends on the conditions.
    ASSERT_TRUE(SendResultOnline(t.g, MissionOnlineMap(t.g))) << c.what;
    OnlineScoresStep(t.g);
    EXPECT_EQ(http->posts, c.sends ? 1 : 0) << c.what;
    // Guards the look at the first URL, which would be out of range if nothing had been sent.
    ASSERT_FALSE(http->urls.empty());
    // The replay goes first, so the plain request that follows finds it queued.
    EXPECT_EQ(http->urls[0].find("/replay.php?") != std::string::npos, c.sends) << c.what;
  }
}
