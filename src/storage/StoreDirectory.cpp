/*
 * Finds and deletes leftover temp files in a store directory, and passes directory syncs on to
 * AtomicFile.
 */
#include "storage/StoreDirectory.h"

#include <system_error>

#include "platform/base/AtomicFile.h"

namespace kvo::StoreDirectory {

bool sync(const std::filesystem::path& dir, std::string& error) { return syncDirectory(dir, &error); }

int removeStrayTemps(const std::filesystem::path& dir) {
  int removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().ends_with(TEMP_SUFFIX)) continue;
    // A separate error code lets the scan continue past a file that cannot be removed.
    std::error_code removeError;
    if (std::filesystem::remove(it->path(), removeError)) ++removed;
  }
  return removed;
}

}  // namespace kvo::StoreDirectory
