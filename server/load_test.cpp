// A bounded load run against ferrodune-scores: a fixed number of requests,
// mixed reads and writes, from concurrent keep-alive clients. Reports
// requests per second and latency percentiles.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "progression/online_protocol.h"
#include "score_server.h"

namespace {

// Token, factor and addend start from the ServerConfig defaults, so the URLs built here match a
// server that runs with those defaults. Port 0 means none was given.
struct Options {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string db;  // set: run an in-process server on this store
  int requests = 20000;
  int clients = 16;
  int write_percent = 20;
  std::string token = ServerConfig{}.token;
  int32_t factor = ServerConfig{}.check_factor, addend = ServerConfig{}.check_addend;
};

// Status 2 marks a wrong command line, apart from the 1 of a run with failures.
int Usage() {
  std::fprintf(stderr,
               "usage: ferrodune-scores-load (--port N [--host H] | --db FILE.sqlite|postgresql://...)\n"
               "                             [--requests N] [--clients N] [--write-percent P]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Each option takes a value, so a lone last argument is an error whatever it says.
    if (i + 1 >= argc) return Usage();
    const std::string v = argv[++i];
    // atoi gives 0 for text that is no number; the limits then make it one request or one client.
    if (a == "--host")
      o.host = v;
    else if (a == "--port")
      o.port = std::atoi(v.c_str());
    else if (a == "--db")
      o.db = v;
    else if (a == "--requests")
      o.requests = std::max(1, std::atoi(v.c_str()));
    else if (a == "--clients")
      o.clients = std::clamp(std::atoi(v.c_str()), 1, 256);
    else if (a == "--write-percent")
      o.write_percent = std::clamp(std::atoi(v.c_str()), 0, 100);
    else
      return Usage();
  }
  // The server works on the store, so the store is declared first and destroyed last.
  std::unique_ptr<ScoreStore> store;
  std::unique_ptr<ScoreServer> server;
  if (!o.db.empty()) {
    store = OpenScoreStore(o.db);
    // Empties the store named by --db before the run. Point it only at a store whose contents
    // nobody needs.
    store->Clear();
    ServerConfig config;
    // All clients share one address, so per-minute limits would turn the run into refusals.
    config.writes_per_minute = config.reads_per_minute = 0;
    server = std::make_unique<ScoreServer>(*store, config, nullptr);
    o.port = server->Start(o.host, 0);
    if (o.port < 0) return 1;
  }
  // Reached with neither --db nor a positive --port.
  if (o.port <= 0) return Usage();

  // Clients draw from one counter, so a quick client sends more requests than a slow one and the
  // total stays fixed.
  std::atomic<int> next{0}, failures{0};
  // Per client: reads and writes apart, so a report can say which one limits.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(o.clients)), write_latencies(latencies.size());
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> threads;
  for (int c = 0; c < o.clients; ++c) {
    // The index is captured by value because the loop changes it. Each thread appends only to its
    // own two vectors, so they need no lock.
    threads.emplace_back([&, c] {
      httplib::Client client(o.host, o.port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_connection_timeout(5, 0);
      client.set_read_timeout(5, 0);
      // Fixed seeds, 1 for client 0 and 7920 for client 1, give each client the same sequence in
      // every run.
      std::mt19937 rng(static_cast<unsigned>(c) * 7919u + 1u);
      std::vector<double>& reads = latencies[static_cast<size_t>(c)];
      std::vector<double>& writes = write_latencies[static_cast<size_t>(c)];
      // fetch_add returns the value before the addition: with 20000 requests, 0 to 19999 are sent
      // and each client stops at its first number beyond.
      while (next.fetch_add(1) < o.requests) {
        char map_name[16];  // one of the twenty first story maps, which every server knows
        std::snprintf(map_name, sizeof map_name, "map_%03u", static_cast<unsigned>(rng() % 20 + 1));
        const std::string map = map_name;
        const int diff = static_cast<int>(rng() % 3);
        std::string path;
        // The draw is 0 to 99, so 20 percent means 0 to 19 write, 0 means none and 100 means all.
        const bool write = static_cast<int>(rng() % 100) < o.write_percent;
        if (write) {
          // Only 500 names exist, so many writes meet a record that is already there.
          online::RecordFields r{map,
                                 static_cast<int32_t>(rng() % 50000 + 1),
                                 "pilot" + std::to_string(rng() % 500),
                                 static_cast<int64_t>(rng() % 900 + 60),
                                 diff,
                                 rng() % 2 == 0};
          const std::string url = online::SendRecordUrl("/", o.token, o.factor, o.addend, r);
          path = url;
        } else {
          path = online::FetchTableUrl("/", map, diff);
        }
        const auto t0 = std::chrono::steady_clock::now();
        const httplib::Result res = client.Get(path.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        // No reply at all counts as a failure too, and its time still enters the latencies.
        if (!res || res->status != 200) ++failures;
        (write ? writes : reads).push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      }
    });
  }
  // The vectors may be read only after every writer has ended.
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto gather = [](const std::vector<std::vector<double>>& per_client) {
    std::vector<double> v;
    for (const auto& l : per_client) v.insert(v.end(), l.begin(), l.end());
    std::sort(v.begin(), v.end());
    return v;
  };
  const std::vector<double> reads = gather(latencies), writes = gather(write_latencies);
  std::vector<double> all = reads;
  all.insert(all.end(), writes.begin(), writes.end());
  // Two sorted runs laid end to end are not sorted, and pct needs sorted input.
  std::sort(all.begin(), all.end());
  // Takes the element at p times the size, held to the last one: of 4 samples, p50 is index 2 and
  // p99 is index 3. No samples give 0.
  const auto pct = [](const std::vector<double>& v, double p) {
    return v.empty() ? 0.0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
  };
  std::printf("requests %zu  clients %d  writes %d%%  failures %d\n", all.size(), o.clients, o.write_percent,
              failures.load());
  std::printf("%.0f requests/s  p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", static_cast<double>(all.size()) / seconds,
              pct(all, 0.50), pct(all, 0.99), all.empty() ? 0.0 : all.back());
  std::printf("reads p99 %.2f ms  writes p50 %.2f ms  p99 %.2f ms\n", pct(reads, 0.99), pct(writes, 0.50),
              pct(writes, 0.99));
  if (server) server->Stop();
  return failures.load() == 0 ? 0 : 1;
}
