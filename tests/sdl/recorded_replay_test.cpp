// A mission recorded by the real window loop (SDL's dummy video driver, real
// clock, frames and ticks as they fall) plays back in the headless runner to
// the state the game ended in; files it must not trust are refused.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/game_window.h"
#include "app/main_loop.h"
#include "engine/sdl/sdl_backend.h"
#include "engine/sdl/sdl_platform.h"
#include "frontend/console.h"
#include "frontend/screen_requests.h"
#include "game/game.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// A fresh install's data: the build's, without what earlier runs left.
void CopyData(const std::string& to) {
  fs::create_directories(to);
  std::error_code ec;  // other tests' files may vanish under the copy: theirs, and dropped below anyway
  fs::copy(FERRODUNE_TEST_DATA, to, fs::copy_options::recursive, ec);
  for (const auto& e : fs::directory_iterator(to)) {
    const std::string name = e.path().filename().string();
    // `rfind(left, 0) == 0` is a prefix test. The trailing dot matters: "gdata.bin." removes
    // "gdata.bin.x" but keeps "gdata.bin" itself.
    for (const char* left : {"gamecfg.ini.", "gdata.bin.", "configkey.ini", "current_profile", "profiles.list"})
      if (name.rfind(left, 0) == 0) fs::remove(e.path());
  }
}

// Puts the key into SDL's own queue, so the window loop picks it up as it would a key from a
// keyboard. The keysym is derived from the scancode, which keeps the two in agreement.
void PushKey(SDL_Scancode code, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  SDL_PushEvent(&e);
}

struct RunnerResult {
  // Stays -1 when the command could not be started at all, which no exit code can equal.
  int status = -1;
  std::string out;  // stdout and stderr
};

RunnerResult Headless(const std::string& args) {
  RunnerResult r;
  // The shell splits `args`, so a path inside it must hold no spaces. Joining stderr to stdout
  // lets the tests find a refusal's reason wherever the runner prints it.
  FILE* p = popen((std::string(FERRODUNE_HEADLESS) + " " + args + " 2>&1").c_str(), "r");
  if (p == nullptr) return r;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), buf.size(), p) != nullptr) r.out += buf.data();
  const int w = pclose(p);
  // `pclose` gives a wait status, not an exit code. A normal exit with 2 becomes 2, and an end by
  // signal 9 becomes 128 + 9 = 137, so a crash cannot pass for one of the expected codes.
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  return r;
}

// A file that cannot be opened reads as an empty string, which is why both tests first check that
// the recording is not empty.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One window session: the first training ground, walked right, a bomb, then down,
// recorded with the console's record / stoprecord.
class RecordedReplay : public ::testing::Test {
 protected:
  // Runs once for the suite, so both tests read the same recording. A failed ASSERT here returns
  // early and leaves `file_` empty; `Recorded()` is then empty too.
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // Must come before the platform opens a window, because SDL reads the variable when it starts
    // its video.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    CopyData(dir_->path() + "/game/data");
    SdlPlatform platform;
    std::string error;
    ASSERT_TRUE(platform.CreateGameWindow("Ferrodune", error)) << error;
    // The device draws to the platform's window and the game refers to both. Locals are destroyed
    // in reverse order, so the game goes first and the platform last; keep the declarations in
    // this order.
    EngineDevice device(MakeSdlBackend(platform.window(), "software", platform.presentation()));
    Game g(device, platform);
    g.roots.program_dir = dir_->path() + "/game";
    g.roots.data_dir = dir_->path() + "/game/data";
    g.log_path = dir_->path() + "/game/log.txt";
    g.profile_override = "player";
    g.rng.Seed(SDL_GetPerformanceCounter());  // as the game does: the recording names the seed it plays
    ASSERT_TRUE(FormCreate(g));
    ConsoleRun(g, "record walk");
    g.state.map_file = "data\\maps\\training\\training_lvl_01.map";
    RequestTransition(g, TransitionTarget::ToMission);
    // Keys are timed in callback calls counted from the first one that sees recording on, so a
    // slow start does not shift them. If that is call 12, Right goes down at call 17, Space at
    // call 72 and the recording is stopped at call 182.
    int pass = 0, started = -1;
    RunMainLoop(g, platform, 0, [&] {
      ++pass;
      if (started < 0 && g.replay.recording) started = pass;
      const int at = started < 0 ? -1 : pass - started;
      if (at == 5) PushKey(SDL_SCANCODE_RIGHT, true);
      if (at == 60) PushKey(SDL_SCANCODE_SPACE, true);
      if (at == 62) PushKey(SDL_SCANCODE_SPACE, false);
      if (at == 90) PushKey(SDL_SCANCODE_RIGHT, false);
      if (at == 91) PushKey(SDL_SCANCODE_DOWN, true);
      if (at == 150) PushKey(SDL_SCANCODE_DOWN, false);
      if (at == 170) ConsoleRun(g, "stoprecord");
      // Before recording starts `at` is -1, so the loop keeps going. After 170 it runs on only
      // while the recording is still open. The 2000 limit ends a session in which recording never
      // starts or never stops.
      return pass < 2000 && (at < 170 || g.replay.recording);
    });
    FormDestroy(g);
    file_ = dir_->path() + "/game/replays/walk.replay";
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Plays `text` as a replay on a fresh copy of the data.
  static RunnerResult Play(const std::string& text, const std::string& name) {
    // Both paths are built from `name`, so each call needs its own name, or it would meet the data
    // an earlier run has used.
    const std::string data = dir_->path() + "/" + name + "-data", file = dir_->path() + "/" + name + ".replay";
    CopyData(data);
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // runner opens the file.
    std::ofstream(file, std::ios::binary) << text;
    return Headless("--data " + data + " --replay " + file);
  }
  static std::string Recorded() { return ReadAll(file_); }
  // Changes the first match only. Text without a match comes back unaltered, so a damage case
  // whose pattern has gone out of date plays as a good recording and fails its expected status.
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }

  static TempDir* dir_;
  static std::string file_;
};

TempDir* RecordedReplay::dir_ = nullptr;
std::string RecordedReplay::file_;

}  // namespace

TEST_F(RecordedReplay, AWindowSessionPlaysBackToItsState) {
  const std::string text = Recorded();
  ASSERT_FALSE(text.empty()) << "no replay written";
  // The keys, the frames the loop drew between ticks and the clock are all in it.
  for (const char* needed : {" down 205\n", " up 205\n", " down 57\n", " frame\n", " clock "})
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
  const size_t at = text.find("\nstate: ");
  ASSERT_NE(at, std::string::npos);
  // `at` is the newline before the label. "\nstate: " is 8 characters long, so the value starts at
  // `at + 8`, and its 16 characters are compared as text with what the runner prints.
  const std::string state = text.substr(at + 8, 16);
  const RunnerResult run = Play(text, "same");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("state=" + state), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("screen=Mission"), std::string::npos) << run.out;
}

TEST_F(RecordedReplay, FilesItCannotTrustAreRefusedWithAReason) {
  const std::string text = Recorded();
  ASSERT_FALSE(text.empty());
  const size_t key = text.find(" down 205\n");
  ASSERT_NE(key, std::string::npos);
  // Finds the start of the line holding the key press. The join below then drops that line with
  // its newline: "a\n5 down 205\nb" becomes "a\nb". The file stays well formed and only the input
  // is gone.
  const size_t line_start = text.rfind('\n', key) + 1;
  const std::string without_key = text.substr(0, line_start) + text.substr(text.find('\n', key) + 1);
  struct Case {
    const char* name;
    std::string text;
    // 2 for a file that is refused, 1 for one that plays but ends in another state than the
    // recorded one.
    int status;
    const char* says;
  };
  // The binary case passes its length, 7, because the text contains a zero byte; its literal is
  // split so that the E is not read as part of the hex escape. In the map case, 10 skips
  // "map_hash: " and 26 also skips the 16 digits being replaced, so the line keeps its length and
  // only the value differs.
  const Case cases[] = {
      {"other_version", Replace(text, "version: ", "version: 0.9-"), 2, "a replay plays only in the version"},
      {"empty", "", 2, "not a replay"},
      {"binary",
       std::string("\x7f"
                   "ELF\0\x01\x02",
                   7) +
           text,
       2, "not a replay"},
      {"cut_header", text.substr(0, text.find("\nprofile:")), 2, "incomplete"},
      {"bad_pin", Replace(text, "pin cycle60 ", "pin cycle60 x"), 2, "cycle60 is damaged"},
      {"bad_tick_line", Replace(text, " down 205", " down 999"), 2, "cannot read this line"},
      {"bad_header_line", Replace(text, "ticks: ", "ticks: -"), 2, "is damaged"},
      {"other_map",
       text.substr(0, text.find("map_hash: ") + 10) + "0000000000000001" + text.substr(text.find("map_hash: ") + 26), 2,
       "not the one it was recorded on"},
      {"lost_input", without_key, 1, "the recording ended in"},
  };
  for (const Case& c : cases) {
    const RunnerResult run = Play(c.text, c.name);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.out;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.name << ": " << run.out;
  }
}
