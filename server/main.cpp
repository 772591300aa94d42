// ferrodune-scores: the online score server. See README, "Score server".
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "replay_check.h"
#include "score_server.h"
#include "server_options.h"
#include "shell/version.h"
#include "verifier.h"

namespace {

// Finds the folder of the running binary whatever the working directory is, or "." if the link
// cannot be read. A binary directly under the root gives an empty string, which still works
// because callers append "/data" and the like.
std::string ProgramDir() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink writes no terminating zero, so the length has to come from its result.
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

int Usage() {
  std::fprintf(stderr,
               "usage: ferrodune-scores [--db FILE.sqlite | --db postgresql://...] [--listen ADDR] [--port N]\n"
               "                        [--token-file FILE] [--check-factor N] [--check-addend N]\n"
               "                        [--writes-per-minute N] [--reads-per-minute N] [--threads N]\n"
               "                        [--pg-connections N] [--trust-forwarded-for] [--refuse-unverified]\n"
               "                        [--data DIR] [--headless FILE] [--verifiers N] [--verify-only]\n"
               "                        [--replay-seconds N] [--replay-memory-mb N]\n"
               "--port 0..65535 (0: any free port), --threads 1..512, --pg-connections 1..64,\n"
               "--writes-per-minute and --reads-per-minute 0..1000000 (0: no limit), --verifiers 0..64,\n"
               "--replay-seconds 1..3600, --replay-memory-mb 64..65536.\n"
               "--data and --headless default to the game's data folder and headless runner beside this program.\n"
               "The client token comes from --token-file or FERRODUNE_SCORES_TOKEN, else the game's default.\n");
  return 2;
}

// Handed to the server and the verifiers as their log. The lock keeps lines whole and also guards
// the static buffer that gmtime returns. Stamps are in UTC.
void Log(const std::string& line) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::gmtime(&now));
  std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
}

}  // namespace

// Settles the options, opens the store, starts the verifiers and then the server, and sleeps until
// a stop signal. It returns 0 after a signal, 1 when something cannot be opened or started, and 2
// for a wrong command line.
int main(int argc, char** argv) {
  ServerOptions options;
  // Read before the command line, and a token file read below replaces it. An empty variable
  // counts as unset.
  if (const char* t = std::getenv("FERRODUNE_SCORES_TOKEN"); t != nullptr && *t != '\0') options.config.token = t;
  if (const std::string wrong = ParseServerOptions({argv + 1, argv + argc}, options); !wrong.empty()) {
    std::fprintf(stderr, "ferrodune-scores: %s\n", wrong.c_str());
    return Usage();
  }
  // A reference, so what is set below lands in options as well.
  ServerConfig& config = options.config;
  const std::string &db = options.db, &host = options.host, &token_file = options.token_file;
  if (!token_file.empty()) {
    std::ifstream in(token_file);
    std::string token;
    // Only the first line counts. A missing file or an empty line ends the program, so it does not
    // carry on with a different token than the one asked for.
    if (!std::getline(in, token) || token.empty()) {
      Log("cannot read a token from " + token_file);
      return 1;
    }
    config.token = token;
  }
  // The maps and the runner that judge replays: the game's, shipped beside the server.
  const std::string here = ProgramDir();
  if (options.data.empty()) options.data = here + "/data";
  if (options.headless.empty()) options.headless = here + "/ferrodune-headless";
  config.maps = LoadKnownMaps(options.data);
  if (config.maps.empty()) {
    Log("no shipped maps in " + options.data + "/maps (give the game's data folder with --data)");
    return 1;
  }
  config.game_version = kGameVersion;
  config.game_build = kGameBuild;
  // The shift turns megabytes into bytes, 64 into 67108864. The cast comes first because 65536 MB
  // is 2 to the 36th, too large for a 32-bit int.
  config.replay_limits = {options.headless, options.data, std::chrono::seconds(options.replay_seconds),
                          static_cast<int64_t>(options.replay_memory_mb) << 20};
  // Checked at startup so a wrong path shows here and not at the first replay. A process with no
  // verifiers does not need the runner.
  if ((options.verify_only || options.verifiers > 0) && access(options.headless.c_str(), X_OK) != 0) {
    Log("cannot run the game's headless runner " + options.headless + " (give it with --headless)");
    return 1;
  }
  // rfind with position 0 is a test for a prefix.
  if (options.verify_only && db.rfind("postgres", 0) != 0) {
    Log("--verify-only shares a PostgreSQL queue; with SQLite the server process verifies");
    return 2;
  }
  std::unique_ptr<ScoreStore> store;
  try {
    // Each verifier holds a connection while it judges a check.
    store = OpenScoreStore(db, options.pg_connections + options.verifiers);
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
  // Has to come before the verifiers and the server start. A thread started earlier would leave
  // the signals unblocked, and SIGTERM could end the process without the Stop calls below.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  Verifiers verifiers(*store, config.replay_limits, Log);
  // With --verify-only at least one verifier runs, even if --verifiers is 0.
  verifiers.Start(options.verify_only ? std::max(1, options.verifiers) : options.verifiers);
  int signal_number = 0;
  if (options.verify_only) {
    Log("verifying with " + std::to_string(std::max(1, options.verifiers)) + " worker(s)");
    std::fflush(stderr);
    sigwait(&stop_signals, &signal_number);
    verifiers.Stop();
    Log("stopped after " + std::to_string(verifiers.judged()) + " checks");
    return 0;
  }
  ScoreServer server(*store, config, Log);
  // Set before Start, so the first request already finds it. The reference stays valid because
  // verifiers is declared before server and so is destroyed after it.
  server.OnQueued([&verifiers] { verifiers.Wake(); });
  // Port 0 asks for any free port, so the log line below uses the returned number.
  const int bound = server.Start(host, options.port);
  if (bound < 0) {
    Log(server.start_error());
    return 1;
  }
  Log("listening on " + host + ":" + std::to_string(bound));
  std::fflush(stderr);
  sigwait(&stop_signals, &signal_number);
  // The server stops first because its requests can still wake the verifiers.
  server.Stop();
  verifiers.Stop();
  Log("stopped");
  return 0;
}
