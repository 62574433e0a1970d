/*
 * Supplies the device key from memory, from its file, or by creating that file once. deviceKey()
 * runs under the mutex and calls readKey() first; createKey() follows only when the file does not
 * exist. A new key is returned by reading the file back, so the caller gets what is on disk,
 * whichever process put it there.
 */
#include "storage/FileKeyStore.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/base/mSystem.h"
#include "platform/base/AtomicFile.h"
#include "storage/StoreDirectory.h"

namespace kvo {

namespace {

void logProblem(const std::string& what) { mSystem::warn("FileKeyStore: " + what); }

std::string errnoText() { return std::generic_category().message(errno); }

}  // namespace

FileKeyStore::FileKeyStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

// A variable that is set but empty counts as unset. The empty path returned at the end makes
// deviceKey() give up with a logged problem.
std::filesystem::path FileKeyStore::defaultDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) return std::filesystem::path(config) / "kovara";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::filesystem::path(home) / ".config" / "kovara";
  return {};
}

std::optional<DeviceKey> FileKeyStore::deviceKey() {
  // Held through reading and creating: the temp name differs only by process id, so two threads
  // creating a key through this object would otherwise share one temp file.
  std::lock_guard lock(mutex_);
  if (cached_) return cached_;
  if (dir_.empty()) {
    logProblem("no directory for the device key");
    return std::nullopt;
  }
  const auto file = dir_ / FILE_NAME;
  bool missing = false;
  // A failure leaves the cache empty, so the next call tries again.
  cached_ = readKey(file, &missing);
  // Any other failure, such as denied access or a wrong length, must not lead to a new key.
  if (!cached_ && missing) cached_ = createKey(file);
  return cached_;
}

std::optional<DeviceKey> FileKeyStore::readKey(const std::filesystem::path& file, bool* missing) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Set only when the open fails; otherwise the caller's initial false stands, so a file of the
    // wrong length does not count as missing.
    if (missing) *missing = errno == ENOENT;
    if (errno != ENOENT) logProblem("cannot open " + file.string() + ": " + errnoText());
    return std::nullopt;
  }
  DeviceKey key{};
  uint8_t extra = 0;
  size_t got = 0;
  while (got < key.size()) {
    const ssize_t n = ::read(fd, key.data() + got, key.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // One more read must hit the end of the file, so a file one byte too long is refused just like
  // one that is too short.
  const bool exact = got == key.size() && ::read(fd, &extra, 1) == 0;
  ::close(fd);
  if (!exact) {
    OPENSSL_cleanse(key.data(), key.size());
    // Damaged: never replaced, or the records sealed under it would be lost for good.
    logProblem(file.string() + " is not a 32-byte key");
    return std::nullopt;
  }
  return key;
}

std::optional<DeviceKey> FileKeyStore::createKey(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) {
    logProblem("cannot create " + dir_.string() + ": " + ec.message());
    return std::nullopt;
  }
  ::chmod(dir_.c_str(), 0700);
  DeviceKey key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
    logProblem("no random bytes for the device key");
    return std::nullopt;
  }
  // Written under a name of its own, then linked into place: link never replaces an
  // existing key, so a process that loses the race reads the winner's key.
  const std::filesystem::path temp =
      file.string() + "." + std::to_string(::getpid()) + std::string(StoreDirectory::TEMP_SUFFIX);
  std::string error;
  const bool written = writeFileAtomically(
      temp, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()), &error);
  // Wiped whether or not the write worked; the key is read from the file again below.
  OPENSSL_cleanse(key.data(), key.size());
  if (!written) {
    logProblem("cannot write the device key: " + error);
    return std::nullopt;
  }
  // EEXIST counts as success because another process has already placed a key, which readKey()
  // then returns.
  const bool linked = ::link(temp.c_str(), file.c_str()) == 0 || errno == EEXIST;
  // Taken before the unlink, which may change errno.
  const std::string linkError = errnoText();
  ::unlink(temp.c_str());
  if (!linked) {
    logProblem("cannot place the device key: " + linkError);
    return std::nullopt;
  }
  // A failed sync is only logged: the key file is already in place and can be used.
  if (!StoreDirectory::sync(dir_, error)) logProblem(error);
  return readKey(file);
}

}  // namespace kvo
