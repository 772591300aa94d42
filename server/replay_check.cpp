/*
 * Decides whether a submitted record is borne out by its replay. LoadKnownMaps hashes the shipped
 * maps and ReadReplayHead takes the version, build, map and map hash from the replay's first
 * lines, so a caller can turn down a mismatch before paying for a run. RunReplayCheck then writes
 * the replay to a temporary folder, has RunChild play it in a separate limited process, and
 * compares the fields of the runner's last "result=" line with the claim. An empty string means
 * agreement, other text is the reason, and `retry` marks a local failure rather than a verdict.
 */
#include "replay_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "progression/online_protocol.h"

namespace fs = std::filesystem;

std::map<std::string, KnownMap> LoadKnownMaps(const std::string& data_dir) {
  std::map<std::string, KnownMap> maps;
  for (const auto& [folder, story] : {std::pair{"single", true}, std::pair{"survival", false}}) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::path(data_dir) / "maps" / folder, ec)) {
      const std::string file = e.path().filename().string();
      if (!e.is_regular_file() || e.path().extension() != ".map") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      // The key drops ".map" and is lower-cased, so "E1M1.map" is found as "e1m1", the form
      // ReadReplayHead gives head.map. "survival" is read second, so a name in both folders keeps
      // the survival hash and story = false.
      maps[online::LowerAscii(file.substr(0, file.size() - 4))] = {online::MapFileHash(bytes.str()), story};
    }
  }
  return maps;
}

bool ReadReplayHead(const std::string& text, ReplayHead& head, std::string& why) {
  head = {};
  if (!text.starts_with("# Ferrodune replay")) {
    why = "the replay cannot be read";
    return false;
  }
  std::istringstream in(text);
  bool have_hash = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') break;  // the input begins
    const size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = line.substr(0, space), value = line.substr(space + 1);
    if (key == "version:") {
      head.version = value;
    } else if (key == "build:") {
      head.build = value;
    } else if (key == "map:") {
      const size_t slash = value.find_last_of("\\/");
      std::string name = slash == std::string::npos ? value : value.substr(slash + 1);
      if (name.size() > 4 && online::LowerAscii(name.substr(name.size() - 4)) == ".map") name.resize(name.size() - 4);
      head.map = online::LowerAscii(name);
    } else if (key == "map_hash:") {
      // Hexadecimal without "0x", and the whole value has to parse: "1f" gives 31, while "1fz" or
      // a number above 64 bits leaves have_hash false.
      const auto r = std::from_chars(value.data(), value.data() + value.size(), head.map_hash, 16);
      have_hash = r.ec == std::errc() && r.ptr == value.data() + value.size();
    }
  }
  if (head.version.empty() || head.map.empty() || !have_hash) {
    why = "the replay cannot be read";
    return false;
  }
  return true;
}

namespace {

// A temporary folder that goes with its contents.
struct WorkDir {
  std::string path;
  WorkDir() {
    // mkdtemp overwrites the six X in place, so it needs a writable buffer. On failure path stays
    // empty, which RunReplayCheck tests.
    std::string pattern = (fs::temp_directory_path() / "ferrodune-check-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~WorkDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

struct RunOutput {
  int exit_code = -1;  // -1: killed or did not start
  bool timed_out = false;
  std::string out, err;
};

// Runs the headless runner with the limits on a child process: CPU seconds and
// address space by rlimit, the wall clock by a kill.
RunOutput RunChild(const ReplayRunLimits& limits, const std::vector<std::string>& args) {
  RunOutput r;
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps a program started at the same time by another thread from holding a write end,
  // which would delay the end of file awaited below. The dup2 copies on 1 and 2 lose the flag, so
  // the runner keeps those.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return r;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return r;
  }
  // Built before fork, because in a process with several threads the child may call only
  // async-signal-safe functions until execve and so must not allocate. The pointers borrow from
  // args.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The server blocks its stop signals for sigwait; the runner must not inherit that.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlim_t cpu = static_cast<rlim_t>(limits.time.count());
    // The soft limit sends SIGXCPU, the hard one SIGKILL a second later. With the default 120 s
    // that is 120 and 121 s of CPU time, and the parent's wall clock gives up at 122 s.
    const rlimit cpu_limit{cpu, cpu + 1};
    const rlimit memory{static_cast<rlim_t>(limits.memory_bytes), static_cast<rlim_t>(limits.memory_bytes)};
    const rlimit files{64u << 20, 64u << 20};
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CPU, &cpu_limit);
    setrlimit(RLIMIT_AS, &memory);
    setrlimit(RLIMIT_FSIZE, &files);
    setrlimit(RLIMIT_CORE, &no_core);
    // Nothing of the server's environment (its token among others) reaches the runner.
    char* const env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("FERRODUNE_RASTER_THREADS=1"),
                         nullptr};
    execve(argv[0], argv.data(), env);
    // Reached only when execve fails. RunReplayCheck reads 127 as a runner that did not start;
    // _exit skips the exit handlers and stdio buffers copied from the server.
    _exit(127);
  }
  // With its own write ends still open, the parent would never see end of file after the child
  // exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (pid < 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    return r;
  }
  const auto deadline = std::chrono::steady_clock::now() + limits.time + std::chrono::seconds(2);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      r.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      // Once a stream holds 1 MiB, further bytes are read but dropped, so a talkative runner does
      // not block on a full pipe and memory stays bounded.
      if (n > 0 && sinks[i]->size() < (1u << 20)) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n <= 0) {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the finished stream drops out while the other
        // goes on.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& p : fds)
    if (p.fd >= 0) close(p.fd);
  int status = 0;
  // Reaps the child, so no zombie stays. Death by another signal than the two below leaves
  // exit_code at -1, which RunReplayCheck takes as worth a retry.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) r.timed_out = true;
  return r;
}

// The last line the runner wrote on stderr, without the path it names.
std::string Reason(const std::string& err) {
  std::string last;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) last = line;
  const size_t colon = last.find(": ");
  if (last.starts_with("--replay ") && colon != std::string::npos) last = last.substr(colon + 2);
  if (last.size() > 200) last.resize(200);
  return last;
}

// The added leading space lets the first field match and keeps "score" from matching inside
// "highscore=". In "result=ok score=500 map=x", " score=" is found at 10 of the padded text, so
// the value starts at 10 + 7 - 1 = 16 of the line. An absent key gives an empty string.
std::string Field(const std::string& line, const std::string& key) {
  const std::string want = " " + key + "=";
  const size_t at = (" " + line).find(want);
  if (at == std::string::npos) return {};
  const size_t from = at + want.size() - 1;
  return line.substr(from, line.find(' ', from) - from);
}

}  // namespace

std::string RunReplayCheck(const ReplayRunLimits& limits, const std::string& replay_text, const ScoreRecord& claim,
                           bool& retry) {
  retry = false;
  WorkDir dir;
  if (dir.path.empty()) {
    retry = true;
    return "no room for the check";
  }
  const std::string file = dir.path + "/record.replay", user = dir.path + "/user";
  {
    // The inner scope closes the stream, which flushes the file before the runner opens it.
    std::ofstream out(file, std::ios::binary);
    out << replay_text;
    if (!out) {
      retry = true;
      return "no room for the check";
    }
  }
  fs::create_directories(user);
  const RunOutput run =
      RunChild(limits, {limits.headless, "--data", limits.data, "--user", user, "--replay", file, "--to-results"});
  if (run.timed_out) return "the replay did not end within " + std::to_string(limits.time.count()) + " s";
  switch (run.exit_code) {
    case 0: break;
    case 1: return "the replay does not play back to the state it names";
    case 2: return "the replay is refused: " + Reason(run.err);
    case 3: return "the mission does not end where the replay does";
    // Only 127 and -1 ask for a retry; another unlisted exit code is a final refusal, as is a
    // timeout.
    default: retry = run.exit_code == 127 || run.exit_code < 0; return "the replay could not be played";
  }
  std::string result;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("result=")) result = line;
  if (result.empty()) return "the replay could not be played";
  const std::string score = Field(result, "score"), seconds = Field(result, "seconds");
  if (online::LowerAscii(Field(result, "map")) != claim.map) return "the replay is of another map";
  if (Field(result, "diff") != std::to_string(claim.difficulty)) return "the replay is of another difficulty";
  if (Field(result, "story") != (claim.story ? "1" : "0")) return "the replay is of another mode";
  // Numbers are compared as text, so a missing field or another spelling, such as "0500" for 500,
  // does not match.
  if (score != std::to_string(claim.score))
    return "the replay ends with the score " + score + ", not " + std::to_string(claim.score);
  if (seconds != std::to_string(claim.seconds))
    return "the replay ends after " + seconds + " seconds, not " + std::to_string(claim.seconds);
  return {};
}
