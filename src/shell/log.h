#pragma once
// The run's plain-text log: CR LF lines, flushed one by one so it is complete
// up to the last line even after a crash.
#include <cstdio>
#include <string>

class TLog {
 public:
  // Replaces any existing file. Throws std::runtime_error when it cannot be created.
  explicit TLog(std::string path = "log.txt");
  ~TLog();
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;

  void LogLine(const std::string& text);
  void LogError(const std::string& text);
  void LogSeparator();
  const std::string& path() const { return path_; }

 private:
  void Write(const std::string& text);
  std::string path_;
  std::FILE* file_ = nullptr;
};

std::string LocalTimeText();
