/*
 * Reads whole files under a size limit and replaces files through a temporary sibling. Both
 * ReadRegularFile overloads share one template, which gets its descriptor from OpenRegularFile, so
 * the regular-file test is made on the opened file itself. Writes go from CreateTemporaryBeside to
 * a rename, and a failure in between unlinks the temporary. The temporary's name is a contract:
 * RemoveStaleTemporaries parses the process id back out of it, so CreateTemporaryBeside and
 * IsTemporaryFileName must change together.
 */
#include "formats/file_io.h"

#include "formats/file_aside.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTempMark = ".tmp:";

// Unless `prefix_only`, it asks for one byte more than allowed: with a limit of 10, an 11th byte
// arriving proves the file too large, whatever fstat said. With `prefix_only` the limit itself is
// the target, so TooLarge cannot occur. `out` is assigned only on success and keeps its old
// contents otherwise.
template <typename Buffer>
FileReadStatus ReadInto(const std::string& path, size_t max_bytes, Buffer& out, bool prefix_only) {
  FileReadStatus status = FileReadStatus::Ok;
  const int fd = OpenRegularFile(path, status);
  if (fd < 0) return status;
  struct stat st {};
  const size_t expected = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
  // The size is only a hint: the file may grow while it is read.
  const size_t want = prefix_only ? max_bytes : max_bytes + 1;
  Buffer buf;
  buf.resize(std::min(expected, want));
  size_t have = 0;
  for (;;) {
    if (have == buf.size()) {
      if (buf.size() >= want) break;
      // A full buffer does not prove the end of the file, only a read of 0 does. A 100-byte file
      // fills its 100-byte buffer, which grows to 4096 (or to `want` if that is less) for one more
      // read. The 4096 floor also gets a zero size hint going.
      buf.resize(std::min(want, std::max<size_t>(buf.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, buf.data() + have, buf.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileReadStatus::Unreadable;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  ::close(fd);
  if (have > max_bytes) return FileReadStatus::TooLarge;
  buf.resize(have);
  out = std::move(buf);
  return FileReadStatus::Ok;
}

bool AllDigits(const std::string& s, size_t from, size_t to) {
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

}  // namespace

const char* FileReadStatusText(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::Ok: return "ok";
    case FileReadStatus::Missing: return "cannot open file";
    case FileReadStatus::NotRegular: return "not a regular file";
    case FileReadStatus::TooLarge: return "file too large";
    case FileReadStatus::Unreadable: return "cannot read file";
  }
  return "cannot read file";
}

int OpenRegularFile(const std::string& path, FileReadStatus& status) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // Any failure to open counts as Missing, a refused permission included.
    status = FileReadStatus::Missing;
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    status = FileReadStatus::NotRegular;
    return -1;
  }
  // The flag was needed only for the open; callers get a descriptor with ordinary blocking reads.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  status = FileReadStatus::Ok;
  return fd;
}

FileReadStatus ReadRegularFile(const std::string& path, size_t max_bytes, std::string& out, bool prefix_only) {
  return ReadInto(path, max_bytes, out, prefix_only);
}

FileReadStatus ReadRegularFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, bool prefix_only) {
  return ReadInto(path, max_bytes, out, prefix_only);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path, size_t max_bytes) {
  std::vector<uint8_t> bytes;
  const FileReadStatus status = ReadRegularFile(path, max_bytes, bytes);
  if (status != FileReadStatus::Ok)
    throw std::runtime_error(std::string(FileReadStatusText(status)) + " \"" + path + "\"");
  return bytes;
}

int CreateTemporaryBeside(const std::string& path, std::string& temp, int& error) {
  // The process id keeps two running copies apart and the counter keeps calls within one process
  // apart. A name can still be taken by a leftover of an earlier process with the same id, so
  // EEXIST moves on to the next number; any other error ends the loop at once.
  static std::atomic<unsigned> counter{0};
  const std::string stem = path + kTempMark + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) return fd;
    error = errno;
    if (error != EEXIST) break;
  }
  return -1;
}

// lstat looks at the link itself, so a symbolic link passes the check, and the rename then
// replaces the link and not the file it points to. A missing target passes too and is simply
// created.
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
  // Whatever a player put there that is no file (a FIFO, a device) is theirs, not ours to replace.
  if (struct stat st{}; ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    error = "\"" + path + "\" is not a regular file; it is left as it is";
    return false;
  }
  std::string temp;
  int create_error = 0;
  const int fd = CreateTemporaryBeside(path, temp, create_error);
  if (fd < 0) {
    error = "cannot create \"" + temp + "\": " + std::strerror(create_error);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Saved before close, which may set errno itself; a failed close counts as a failed write
  // because it can be the first report of lost data.
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (done != bytes.size() || !closed) {
    error = "cannot write \"" + temp + "\": " + std::strerror(done != bytes.size() ? write_errno : errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The temporary lies in the target's folder, so the rename stays within one file system and
  // swaps the contents in a single step.
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot replace \"" + path + "\": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

FileReadStatus ProbeFileInTheWay(const std::string& path, size_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return FileReadStatus::Ok;
  if (!S_ISREG(st.st_mode)) return FileReadStatus::NotRegular;
  return static_cast<uint64_t>(st.st_size) > max_bytes ? FileReadStatus::TooLarge : FileReadStatus::Ok;
}

std::string MoveFileAside(const std::string& path) {
  // Each taken name moves on to the next number; once all 99 are taken, the file stays in place
  // and the result is empty.
  for (int n = 1; n <= 99; ++n) {
    const std::string aside = path + ".unreadable:" + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return {};
    // A file system without the no-replace rename: look first.
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0) continue;
    return ::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
  }
  return {};
}

void WriteFileAtomic(const std::string& path, std::span<const uint8_t> bytes) {
  std::string error;
  if (!ReplaceFileContents(path, bytes, error)) throw std::runtime_error(error);
}

bool IsTemporaryFileName(const std::string& file_name) {
  // For "gdata.bin.tmp:123-4" the mark is at 9, the id starts at 14 and the dash is at 17. A mark
  // at 0 is refused, since a temporary has its target's name in front. Ten digits hold any 32-bit
  // process id and keep the later strtol within a 64-bit long.
  const size_t mark = file_name.rfind(kTempMark);
  if (mark == std::string::npos || mark == 0) return false;
  const size_t pid_at = mark + std::strlen(kTempMark);
  const size_t dash = file_name.find('-', pid_at);
  return dash != std::string::npos && AllDigits(file_name, pid_at, dash) &&
         AllDigits(file_name, dash + 1, file_name.size()) && dash - pid_at <= 10;
}

int RemoveStaleTemporaries(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return 0;
  std::vector<fs::path> stale;
  // Folder links are not followed: nothing outside `folder` is touched.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_symlink(type_ec) || !it->is_regular_file(type_ec)) continue;
    const std::string name = it->path().filename().string();
    if (!IsTemporaryFileName(name)) continue;
    const size_t pid_at = name.rfind(kTempMark) + std::strlen(kTempMark);
    // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH means it is
    // gone; a permission error means it is alive under another user. Zero and negative ids must be
    // excluded first, because kill would take them as process groups.
    const long pid = std::strtol(name.c_str() + pid_at, nullptr, 10);
    // A live process may be writing it right now (another copy of the game).
    if (pid <= 0 || pid > INT_MAX || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
      continue;
    stale.push_back(it->path());
  }
  int removed = 0;
  // Removal waits until the walk is over, so the iterator never runs over a folder that is being
  // changed beneath it.
  for (const fs::path& p : stale) {
    std::error_code rm_ec;
    if (fs::remove(p, rm_ec)) ++removed;
  }
  return removed;
}
