// ferrodune-scores: the online score server. See README, "Score server".
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

#include "score_server.h"
#include "server_options.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ferrodune-scores [--db FILE.sqlite | --db postgresql://...] [--listen ADDR] [--port N]\n"
               "                        [--token-file FILE] [--check-factor N] [--check-addend N]\n"
               "                        [--writes-per-minute N] [--reads-per-minute N] [--threads N]\n"
               "                        [--pg-connections N] [--trust-forwarded-for]\n"
               "--port 0..65535 (0: any free port), --threads 1..512, --pg-connections 1..64,\n"
               "--writes-per-minute and --reads-per-minute 0..1000000 (0: no limit).\n"
               "The client token comes from --token-file or FERRODUNE_SCORES_TOKEN, else the game's default.\n");
  return 2;
}

void Log(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ServerOptions options;
  if (const char* t = std::getenv("FERRODUNE_SCORES_TOKEN"); t != nullptr && *t != '\0') options.config.token = t;
  if (const std::string wrong = ParseServerOptions({argv + 1, argv + argc}, options); !wrong.empty()) {
    std::fprintf(stderr, "ferrodune-scores: %s\n", wrong.c_str());
    return Usage();
  }
  ServerConfig& config = options.config;
  const std::string &db = options.db, &host = options.host, &token_file = options.token_file;
  if (!token_file.empty()) {
    std::ifstream in(token_file);
    std::string token;
    if (!std::getline(in, token) || token.empty()) {
      Log("cannot read a token from " + token_file);
      return 1;
    }
    config.token = token;
  }
  std::unique_ptr<ScoreStore> store;
  try {
    store = OpenScoreStore(db, options.pg_connections);
  } catch (const StoreError& e) {
    // The message says what failed; the address is not repeated, it may hold a password.
    Log(std::string("cannot open the store: ") + e.what());
    return 1;
  }
  Log(std::string("store: ") + (db.rfind("postgres", 0) == 0 ? "PostgreSQL" : "SQLite " + db));
  // The serving threads inherit a mask without these, so only sigwait below sees them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  ScoreServer server(*store, config, Log);
  const int bound = server.Start(host, options.port);
  if (bound < 0) {
    Log(server.start_error());
    return 1;
  }
  Log("listening on " + host + ":" + std::to_string(bound));
  std::fflush(stderr);
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  server.Stop();
  Log("stopped");
  return 0;
}
