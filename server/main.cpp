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

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: ferrodune-scores [--db FILE.sqlite | --db postgresql://...] [--listen ADDR] [--port N]\n"
               "                        [--token-file FILE] [--check-factor N] [--check-addend N]\n"
               "                        [--writes-per-minute N] [--reads-per-minute N] [--threads N]\n"
               "                        [--pg-connections N] [--trust-forwarded-for]\n"
               "The client token comes from --token-file or FERRODUNE_SCORES_TOKEN, else the game's default.\n");
  return 2;
}

bool ReadInt(const char* text, int& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  out = static_cast<int>(v);
  return true;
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
  ServerConfig config;
  std::string db = "scores.sqlite", host = "127.0.0.1", token_file;
  int port = 8080, pg_connections = 4;
  if (const char* t = std::getenv("FERRODUNE_SCORES_TOKEN"); t != nullptr && *t != '\0') config.token = t;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool has = i + 1 < argc;
    int n = 0;
    if (a == "--db" && has) {
      db = argv[++i];
    } else if (a == "--listen" && has) {
      host = argv[++i];
    } else if (a == "--port" && has && ReadInt(argv[i + 1], port)) {
      ++i;
    } else if (a == "--token-file" && has) {
      token_file = argv[++i];
    } else if (a == "--check-factor" && has && ReadInt(argv[i + 1], n)) {
      config.check_factor = n;
      ++i;
    } else if (a == "--check-addend" && has && ReadInt(argv[i + 1], n)) {
      config.check_addend = n;
      ++i;
    } else if (a == "--writes-per-minute" && has && ReadInt(argv[i + 1], config.writes_per_minute)) {
      ++i;
    } else if (a == "--reads-per-minute" && has && ReadInt(argv[i + 1], config.reads_per_minute)) {
      ++i;
    } else if (a == "--threads" && has && ReadInt(argv[i + 1], config.threads)) {
      ++i;
    } else if (a == "--pg-connections" && has && ReadInt(argv[i + 1], pg_connections)) {
      ++i;
    } else if (a == "--trust-forwarded-for") {
      config.trust_forwarded_for = true;
    } else {
      return Usage();
    }
  }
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
    store = OpenScoreStore(db, pg_connections);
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
  const int bound = server.Start(host, port);
  if (bound < 0) {
    Log("cannot listen on " + host + ":" + std::to_string(port));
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
