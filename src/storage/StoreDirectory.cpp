#include "storage/StoreDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kvo::StoreDirectory {

namespace {

std::string failure(std::string_view step, const std::string& name) {
  return std::string(step) + " " + name + ": " + std::generic_category().message(errno);
}

}  // namespace

bool sync(const std::filesystem::path& dir, std::string& error) {
  const std::string name = dir.empty() ? std::string(".") : dir.string();
  const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = failure("cannot open directory", name);
    return false;
  }
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  bool ok = rc == 0;
  if (!ok) error = failure("cannot sync directory", name);
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = failure("cannot close directory", name);
  }
  return ok;
}

int removeStrayTemps(const std::filesystem::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().ends_with(TEMP_SUFFIX)) continue;
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace kvo::StoreDirectory
