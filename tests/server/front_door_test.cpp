// The score server's front door on loopback: slow clients, bursts of
// connections, ports in use and options out of range.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "score_server.h"
#include "server_options.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Gives back an open socket that the caller must close, or -1. A non-blocking socket may still be
// connecting on return; it becomes writable once the attempt has finished.
int Connect(int port, bool blocking = true) {
  const int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int rc = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  if (rc != 0 && !(errno == EINPROGRESS && !blocking)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Reads until the peer closes or `limit` passes; what arrived.
std::string ReadAll(int fd, milliseconds limit) {
  std::string out;
  const auto end = Clock::now() + limit;
  for (;;) {
    // The time left is worked out anew on every round, so `limit` covers the whole reply and not
    // each read. Data arriving in small pieces cannot stretch it.
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    // A time-out returns whatever has arrived, just as a close does, so callers judge by the text
    // and not by how reading ended.
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return out;
    char buf[1024];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return out;
    out.append(buf, static_cast<size_t>(n));
  }
}

// "Connection: close" asks the server to hang up after its reply, which is what `ReadAll` waits
// for; a connection kept open would cost each request the full limit. Senders use `sizeof kRequest
// - 1` to leave out the terminating zero.
constexpr char kRequest[] = "GET /get_records.php?map=map_001&diff=0 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";

// One request on a new connection: its status line and how long it took.
std::pair<std::string, milliseconds> Get(int port) {
  const auto start = Clock::now();
  const int fd = Connect(port);
  if (fd < 0) return {"no connection", {}};
  // With MSG_NOSIGNAL, writing to a connection the server has closed returns an error instead of
  // ending the test program with SIGPIPE.
  send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
  const std::string reply = ReadAll(fd, milliseconds(2000));
  close(fd);
  // Without a line end `find` gives npos and the whole reply is returned; a reply that never came
  // gives an empty status.
  return {reply.substr(0, reply.find("\r\n")), std::chrono::duration_cast<milliseconds>(Clock::now() - start)};
}

// Runs a shell command and gives back what it printed.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buf[512];
  while (const size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  pclose(pipe);
  return out;
}

// Sorts its own copy, so the caller's order is kept. `v` must not be empty. With 200 values, 99
// picks index 198, the second slowest; 100 would give index 200 and is held to 199, the slowest.
milliseconds Percentile(std::vector<milliseconds> v, int percent) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, v.size() * static_cast<size_t>(percent) / 100)];
}

class FrontDoorTest : public testing::Test {
 protected:
  void SetUp() override {
    store_ = OpenSqliteStore(dir_.path() + "/scores.sqlite");
    server_ = std::make_unique<ScoreServer>(*store_, ServerConfig{}, nullptr);
    // Port 0 lets the system pick a free port, so the test does not depend on a fixed one. `Start`
    // returns the port in use, which every client here needs.
    port_ = server_->Start("127.0.0.1", 0);
    ASSERT_GT(port_, 0) << server_->start_error();
  }
  // Members are destroyed in reverse order: the server goes before the store it refers to, and the
  // store before the directory that holds its database.
  TempDir dir_;
  std::unique_ptr<ScoreStore> store_;
  std::unique_ptr<ScoreServer> server_;
  int port_ = 0;
};

}  // namespace

// More slow clients than workers, each sending a byte every half second (no
// per-read time-out ever fires): the others are served at once all the same,
// and each slow one is cut off at the request deadline.
TEST_F(FrontDoorTest, SlowClientsHoldNoWorkerAndMeetTheDeadline) {
  constexpr int kSlow = 40;
  // With fewer slow clients than threads, free workers could answer the others and the test would
  // show nothing.
  ASSERT_LT(ServerConfig{}.threads, kSlow);
  std::vector<int> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(Connect(port_));
    ASSERT_GE(slow.back(), 0);
  }
  const auto opened = Clock::now();
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    // The bound leaves the last byte of the request unsent, so no slow client ever completes its
    // request, however long the loop runs.
    for (size_t at = 0; !stop && at + 1 < sizeof kRequest - 1; ++at) {
      for (const int fd : slow) send(fd, kRequest + at, 1, MSG_NOSIGNAL);
      // Half a second in ten short sleeps, so that `join` waits for about 50 ms after `stop` is
      // set rather than for the full pause.
      for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(milliseconds(50));
    }
  });
  // Gives the first bytes time to arrive, so the slow connections are already in progress when the
  // normal requests begin.
  std::this_thread::sleep_for(milliseconds(100));
  std::vector<milliseconds> took;
  while (took.size() < 200) {
    const auto [status, ms] = Get(port_);
    ASSERT_EQ(status, "HTTP/1.1 200 OK") << "request " << took.size();
    took.push_back(ms);
  }
  const auto busy = Clock::now() - opened;
  // Fast replies count only if the slow clients were still connected. Had the 200 requests
  // outlasted the deadline, the later ones would have met a server that was free again.
  EXPECT_LT(busy, ServerConfig{}.request_deadline) << "the slow clients were let go before the others were served";
  EXPECT_LT(Percentile(took, 99), milliseconds(100));
  std::printf("normal requests beside %d slow clients: p50 %lld ms, p99 %lld ms\n", kSlow,
              static_cast<long long>(Percentile(took, 50).count()),
              static_cast<long long>(Percentile(took, 99).count()));

  // The slow ones hear 408 and are closed at the deadline, though still sending.
  for (const int fd : slow) {
    // All forty were opened at nearly the same time and so fall due together: the first read does
    // the waiting and the rest find their reply already there. The check on `held` below bounds
    // the total.
    const std::string reply = ReadAll(fd, ServerConfig{}.request_deadline + milliseconds(1500));
    EXPECT_EQ(reply.substr(0, 12), "HTTP/1.1 408");
    close(fd);
  }
  const auto held = Clock::now() - opened;
  EXPECT_LT(held, ServerConfig{}.request_deadline + milliseconds(1000));
  stop = true;
  trickle.join();
}

// The README's documented burst: 200 players at once, none refused or left
// waiting for a second try at connecting.
TEST_F(FrontDoorTest, TwoHundredClientsConnectingAtOnceAreAllServed) {
  constexpr int kClients = 200;
  struct Client {
    int fd;
    bool sent = false;
    std::string reply;
    milliseconds took{};
    bool done = false;
  };
  std::vector<Client> clients;
  const auto start = Clock::now();
  for (int i = 0; i < kClients; ++i) {
    // A blocking connect would finish each handshake before starting the next. Non-blocking ones
    // are all under way together, which makes this a burst.
    clients.push_back({Connect(port_, false)});
    ASSERT_GE(clients.back().fd, 0);
  }
  int left = kClients;
  while (left > 0 && Clock::now() - start < std::chrono::seconds(8)) {
    // Rebuilt each round in the order of `clients`, so `polls[i]` belongs to `clients[i]`.
    // Finished clients keep an entry to preserve that match. Each of the others waits first to
    // write, which also signals that its connect has ended, and then to read.
    std::vector<pollfd> polls;
    for (const Client& c : clients)
      polls.push_back({c.fd, static_cast<short>(c.done ? 0 : c.sent ? POLLIN : POLLOUT), 0});
    poll(polls.data(), polls.size(), 100);
    for (size_t i = 0; i < clients.size(); ++i) {
      Client& c = clients[i];
      // The `done` test is needed even though finished clients ask for no events: `poll` reports
      // hang-ups and errors regardless.
      if (c.done || polls[i].revents == 0) continue;
      if (!c.sent) {
        // A failed connect shows up here as a failed send. The client is finished with an empty
        // reply, and the `served` count then misses it.
        c.sent = send(c.fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) == sizeof kRequest - 1;
        if (!c.sent) c.done = true, --left;
        continue;
      }
      char buf[1024];
      const ssize_t n = recv(c.fd, buf, sizeof buf, 0);
      if (n > 0) {
        c.reply.append(buf, static_cast<size_t>(n));
      } else {
        c.done = true;
        // Measured from the common start, so it includes the time spent waiting to be accepted as
        // well as the time to answer.
        c.took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        --left;
      }
    }
  }
  std::vector<milliseconds> took;
  int served = 0;
  for (Client& c : clients) {
    served += c.reply.rfind("HTTP/1.1 200 OK", 0) == 0;
    took.push_back(c.took);
    close(c.fd);
  }
  EXPECT_EQ(served, kClients);
  // A connection the kernel dropped for a full backlog retries after a second.
  EXPECT_LT(Percentile(took, 90), milliseconds(1000));
  std::printf("200 clients at once: p90 %lld ms, slowest %lld ms\n",
              static_cast<long long>(Percentile(took, 90).count()),
              static_cast<long long>(Percentile(took, 100).count()));
}

TEST_F(FrontDoorTest, SecondServerOnAPortInUseRefusesToStart) {
  // Shares the first server's store, so the port is the only thing the two compete for.
  ScoreServer second(*store_, ServerConfig{}, nullptr);
  EXPECT_EQ(second.Start("127.0.0.1", port_), -1);
  EXPECT_NE(second.start_error().find("already in use"), std::string::npos) << second.start_error();
  // The first one still answers.
  EXPECT_EQ(Get(port_).first, "HTTP/1.1 200 OK");

  // The program says so and stops, rather than sharing the port.
  const std::string out = RunCommand(std::string(FERRODUNE_SCORES_BIN) + " --db " + dir_.path() +
                                     "/second.sqlite --port " + std::to_string(port_) + " 2>&1");
  EXPECT_NE(out.find("already in use"), std::string::npos) << out;
  EXPECT_EQ(out.find("listening on"), std::string::npos) << out;
}

TEST(ServerOptions, OutOfRangeValuesAreRefusedWithTheirRange) {
  // The rows cover both ends of a range and several kinds of bad number: "80x" has text after its
  // digits, the twenty-digit port does not fit in 64 bits, and 4294967296 is 2^32, which would
  // wrap to 0 if cut to 32 bits.
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  } cases[] = {
      {{"--port", "8080", "--threads", "8", "--writes-per-minute", "0"}, ""},
      {{"--port", "0"}, ""},
      {{"--port", "65535"}, ""},
      {{"--check-factor", "-7"}, ""},
      {{"--port", "70000"}, "--port must be a whole number from 0 to 65535, not \"70000\""},
      {{"--port", "-1"}, "--port must be a whole number from 0 to 65535, not \"-1\""},
      {{"--port", "80x"}, "--port must be a whole number from 0 to 65535, not \"80x\""},
      {{"--port", "99999999999999999999"},
       "--port must be a whole number from 0 to 65535, not \"99999999999999999999\""},
      {{"--writes-per-minute", "-5"}, "--writes-per-minute must be a whole number from 0 to 1000000, not \"-5\""},
      {{"--reads-per-minute", "-1"}, "--reads-per-minute must be a whole number from 0 to 1000000, not \"-1\""},
      {{"--threads", "0"}, "--threads must be a whole number from 1 to 512, not \"0\""},
      {{"--pg-connections", "100"}, "--pg-connections must be a whole number from 1 to 64, not \"100\""},
      {{"--check-addend", "4294967296"},
       "--check-addend must be a whole number from -2147483648 to 2147483647, not \"4294967296\""},
      {{"--port"}, "--port needs a value"},
      {{"--db", ""}, "--db needs a value"},
      {{"--colour", "red"}, "unknown option --colour"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so values accepted in one case cannot affect the next.
    ServerOptions options;
    EXPECT_EQ(ParseServerOptions(c.args, options), c.error) << c.args[0];
  }
  // The table compares only error texts; this part checks that accepted values end up in their
  // fields, including a negative one.
  ServerOptions options;
  ASSERT_EQ(ParseServerOptions({"--port", "4464", "--reads-per-minute", "7", "--check-factor", "-3"}, options), "");
  EXPECT_EQ(options.port, 4464);
  EXPECT_EQ(options.config.reads_per_minute, 7);
  EXPECT_EQ(options.config.check_factor, -3);

  // The program stops with the reason before it opens anything.
  const std::string out = RunCommand(std::string(FERRODUNE_SCORES_BIN) + " --port 70000 2>&1; echo rc=$?");
  EXPECT_NE(out.find("--port must be a whole number from 0 to 65535"), std::string::npos) << out;
  EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}
