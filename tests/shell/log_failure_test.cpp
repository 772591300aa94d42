// A log that cannot be written: the game goes on, says so once, and never
// loses the previous run's log to a new one that did not open.
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

#include "app/game_window.h"
#include "resources/font_fixture.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "test_support.h"

namespace {

// Files this process writes may not grow past `bytes` while it lives: a disk
// that is full from that size on.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

std::string Read(const std::string& path) {
  std::string text;
  ReadWholeFile(path, text);
  return text;
}

}  // namespace

TEST(LogFailure, LogThatCannotBeCreatedIsReportedOnceAndKeepsTheOldOne) {
  TempDir d;
  const std::string blocked = d.Write("file-not-folder", "x") + "/log.txt";  // like a read-only folder
  TLog nowhere(blocked);
  EXPECT_FALSE(nowhere.working());
  nowhere.LogLine("goes nowhere");
  nowhere.LogError("neither does this");
  std::string report;
  ASSERT_TRUE(nowhere.TakeFailureReport(report));
  EXPECT_NE(report.find(blocked), std::string::npos) << report;
  EXPECT_FALSE(nowhere.TakeFailureReport(report));

  // A full disk at start: the previous run's log stays whole.
  const std::string path = d.Write("log.txt", "previous run\r\n");
  {
    FileSizeLimit full(8);
    TLog log(path);
    EXPECT_FALSE(log.working());
    log.LogLine("lost");
  }
  EXPECT_EQ(Read(path), "previous run\r\n");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(d.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2);  // no temporary left beside it
}

TEST(LogFailure, DiskFillingDuringPlayStopsTheLogWithOneReport) {
  TempDir d;
  const std::string path = d.path() + "/log.txt";
  TLog log(path);
  ASSERT_TRUE(log.working());
  std::string report;
  EXPECT_FALSE(log.TakeFailureReport(report));
  {
    FileSizeLimit full(300);
    for (int i = 0; i < 50; ++i) log.LogLine("line " + std::to_string(i) + " of a long mission");
  }
  EXPECT_FALSE(log.working());
  ASSERT_TRUE(log.TakeFailureReport(report));
  EXPECT_FALSE(log.TakeFailureReport(report));
  log.LogLine("after the disk filled");  // still nothing thrown
  EXPECT_EQ(Read(path).rfind("Log started: ", 0), 0u);
}

TEST(LogFailure, GameStartsWithAMessageBoxAndLaterFailuresBecomeOneConsoleLine) {
  TestGame t;
  t.g.log_path = t.dir.Write("not-a-folder", "x") + "/log.txt";
  t.dir.Write("data/current_profile", "[player]\r\nname=ann\r\n");
  WriteTestFonts(t.g);
  ASSERT_TRUE(FormCreate(t.g));
  ASSERT_EQ(t.platform.messages.size(), 1u);
  EXPECT_NE(t.platform.messages[0].find("log"), std::string::npos) << t.platform.messages[0];
  EXPECT_EQ(t.g.state.screen, GameScreen::MainMenu);
  FormDestroy(t.g);

  // A log that opened and then hits a full disk: one console line, no throw.
  TestGame u;
  u.dir.Write("data/current_profile", "[player]\r\nname=ann\r\n");
  WriteTestFonts(u.g);
  ASSERT_TRUE(FormCreate(u.g));
  const size_t lines = u.g.console.output.size();
  {
    FileSizeLimit full(1);
    for (int i = 0; i < 20; ++i) ConsoleError(u.g, "disk full " + std::to_string(i));
  }
  int reports = 0;
  for (const std::string& line : u.g.console.output) reports += line.find("log file") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(u.g.console.output.size(), lines + 21);
  EXPECT_TRUE(u.platform.messages.empty());
  FormDestroy(u.g);
}
