#include "shell/log.h"

#include <ctime>
#include <stdexcept>

namespace {
const std::string kSeparator(60, '-');
}

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
  return buf;
}

TLog::TLog(std::string path) : path_(std::move(path)) {
  std::remove(path_.c_str());
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error("Cannot create log file " + path_);
  Write("Log started: " + LocalTimeText());
  Write(kSeparator);
}

TLog::~TLog() {
  if (file_ == nullptr) return;
  std::fputs((kSeparator + "\r\n").c_str(), file_);
  std::fputs(("Log ended: " + LocalTimeText() + "\r\n").c_str(), file_);
  std::fclose(file_);
}

void TLog::Write(const std::string& text) {
  if (file_ == nullptr) return;
  const std::string line = text + "\r\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    throw std::runtime_error("Cannot write log file " + path_);
}

void TLog::LogLine(const std::string& text) { Write(text); }
void TLog::LogError(const std::string& text) { Write("Error : " + text); }
void TLog::LogSeparator() { Write(kSeparator); }
