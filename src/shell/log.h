#pragma once
// The run's plain-text log: CR LF lines, flushed one by one so it is complete
// up to the last line even after a crash. A log that cannot be written never
// stops the game: it stops logging and says so once.
#include <cstdio>
#include <string>

class TLog {
 public:
  // Starts a new log in place of any existing file. The old file is replaced
  // only once the new one is open and started; when that fails the run goes
  // on without a log (see TakeFailureReport).
  explicit TLog(std::string path = "log.txt");
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  void LogLine(const std::string& text);
  void LogError(const std::string& text);
  void LogSeparator();
  const std::string& path() const { return path_; }
  bool working() const { return file_ != nullptr; }

  // True the first time it is asked after the log failed, with the text to
  // show the player; false before and ever after.
  bool TakeFailureReport(std::string& text);

 private:
  void Write(const std::string& text);
  void Fail(const std::string& what, int error);
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string failure_;
  bool reported_ = false;
};

std::string LocalTimeText();
