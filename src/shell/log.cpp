/*
 * Writes the run's log through one stream, and a null file_ means logging is off. The constructor
 * builds the log in a temporary file and renames it into place; after that, lines pass through
 * Write. The first error goes to Fail, which closes the stream and keeps the text that
 * TakeFailureReport hands out once.
 */
#include "shell/log.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "formats/file_io.h"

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
  std::string temp;
  int error = 0;
  const int fd = CreateTemporaryBeside(path_, temp, error);
  if (fd < 0) {
    Fail("create", error);
    return;
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    // Saved first, since close and unlink may change errno.
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    Fail("create", e);
    return;
  }
  Write("Log started: " + LocalTimeText());
  Write(kSeparator);
  // The open stream follows the renamed file, so later lines land in the new log.
  if (file_ != nullptr && std::rename(temp.c_str(), path_.c_str()) != 0) Fail("create", errno);
  if (file_ == nullptr) ::unlink(temp.c_str());  // the old log stays as it was
}

TLog::~TLog() {
  if (file_ == nullptr) return;
  Write(kSeparator);
  Write("Log ended: " + LocalTimeText());
  // Checked again because the writes above may have failed and closed it.
  if (file_ != nullptr) std::fclose(file_);
}

void TLog::Fail(const std::string& what, int error) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  failure_ = "Cannot " + what + " log file " + path_ + ": " + std::strerror(error) + "; the game goes on without it";
}

void TLog::Write(const std::string& text) {
  if (file_ == nullptr) return;
  const std::string line = text + "\r\n";
  // Cleared so an old error is not reported; if the failure sets none, EIO stands in.
  errno = 0;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    Fail("write", errno != 0 ? errno : EIO);
}

bool TLog::TakeFailureReport(std::string& text) {
  if (failure_.empty() || reported_) return false;
  reported_ = true;
  text = failure_;
  return true;
}

void TLog::LogLine(const std::string& text) { Write(text); }
void TLog::LogError(const std::string& text) { Write("Error : " + text); }
void TLog::LogSeparator() { Write(kSeparator); }
