/*
 * Replaces a file through a temp file beside it and clears temp files left by earlier runs. The
 * temp file is synced and closed before the rename, so the target's name never moves to bytes that
 * have not been flushed; the directory sync then makes the rename itself durable. Each failing
 * step turns errno into text before any cleanup call can overwrite it.
 */
#include "storage/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kvo::AtomicFile {

namespace {

std::string failure(std::string_view step) {
  return std::string(step) + ": " + std::generic_category().message(errno);
}

// A single write may take only part of the data, so the loop moves on by what was accepted: 100
// bytes with 60 taken leaves 40 for the next call. Size 0 succeeds without a call.
bool writeAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool fsyncRetrying(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Writes the temp file completely and closes it; false with error set.
bool writeTemp(const std::string& temp, const void* data, size_t size, std::string& error) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = failure("open " + temp);
    return false;
  }
  bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
  if (!ok) error = failure("write " + temp);
  if (ok && !fsyncRetrying(fd)) {
    ok = false;
    error = failure("fsync " + temp);
  }
  // Closes on failure too, but reports a close error only if nothing failed earlier, keeping the
  // first cause.
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = failure("close " + temp);
  }
  return ok;
}

}  // namespace

bool write(const std::filesystem::path& file, const void* data, size_t size, std::string& error) {
  const std::string target = file.string();
  const std::string temp = target + std::string(TEMP_SUFFIX);
  if (!writeTemp(temp, data, size, error)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    error = failure("rename " + temp);
    ::unlink(temp.c_str());
    return false;
  }
  // A failure here returns false although the new content is already in place under the target's
  // name; only its survival of a crash is unconfirmed.
  return syncDirectory(file.parent_path(), error);
}

bool syncDirectory(const std::filesystem::path& dir, std::string& error) {
  // A bare file name such as "a.dat" has an empty parent path, which means the current directory.
  const std::string name = dir.empty() ? std::string(".") : dir.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = failure("open dir " + name);
    return false;
  }
  bool ok = fsyncRetrying(fd);
  if (!ok) error = failure("fsync dir " + name);
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = failure("close dir " + name);
  }
  return ok;
}

int removeStrayTemps(const std::filesystem::path& dir) {
  int removed = 0;
  std::error_code ec;
  // The error_code overloads keep this from throwing on a directory that is missing or unreadable:
  // the loop just ends with the count so far.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.ends_with(TEMP_SUFFIX)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace kvo::AtomicFile
