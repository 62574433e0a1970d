/*
 * Replaces a file by writing a temp file beside it, syncing that and renaming it over the target,
 * so a reader of the target sees the old content or the new, not a mixture. Each step runs only
 * after the one before it succeeded, and a failed step before the rename removes the temp file. A
 * size-capped reader returns whole files.
 */
#include "platform/base/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace kvo {
namespace {

// Returns false so a caller can report and leave in one statement. The error number is a parameter
// because cleanup calls such as close and unlink may change errno first.
bool fail(std::string* error, const std::string& step, const std::filesystem::path& path,
          int err) {
  if (error) *error = step + " " + path.string() + ": " + std::strerror(err);
  return false;
}

// write may take fewer bytes than asked, so the loop goes on from done; EINTR retries the same
// range.
bool writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool syncDirectory(const std::filesystem::path& dir, std::string* error) {
  // The parent path of a bare file name is empty, and open refuses an empty name.
  const std::filesystem::path name = dir.empty() ? std::filesystem::path(".") : dir;
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(error, "cannot open directory", name, errno);
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    return fail(error, "cannot sync directory", name, err);
  }
  if (::close(fd) != 0) return fail(error, "cannot close directory", name, errno);
  return true;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error, DirectorySync directorySync) {
  // Kept in the target's directory because rename cannot cross file systems.
  const std::filesystem::path temp = target.string() + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail(error, "cannot create", temp, errno);
  if (!writeAll(fd, bytes)) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(error, "cannot write", temp, err);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on
  // incomplete content.
  if (::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(error, "cannot sync", temp, err);
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(error, "cannot close", temp, err);
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail(error, "cannot rename over", target, err);
  }
  return directorySync == DirectorySync::ByCaller || syncDirectory(target.parent_path(), error);
}

std::optional<std::string> readSmallFile(const std::filesystem::path& file, size_t maxBytes,
                                         std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + file.string();
    return std::nullopt;
  }
  std::string data;
  char buffer[8192];
  // The last block usually comes up short and fails the read, yet gcount still holds its bytes: a
  // 10000-byte file arrives as 8192 and then 1808.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.append(buffer, static_cast<size_t>(in.gcount()));
    if (data.size() > maxBytes) {
      if (error) *error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
      return std::nullopt;
    }
  }
  if (in.bad()) {
    if (error) *error = "cannot read " + file.string();
    return std::nullopt;
  }
  return data;
}

}  // namespace kvo
