/*
 * Chooses the data directory from a flag or from variables, and separately tests a directory by
 * writing into it. The choice reads variables only through the lookup it is given and never
 * touches the disk, so a path it returns may not exist until ensureWritableDir has created it.
 */
#include "platform/DataDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/base/AtomicFile.h"

namespace kvo {

std::optional<std::string> processEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& flag,
                                                    const EnvLookup& env, std::string* error) {
  if (flag && !flag->empty()) return std::filesystem::path(*flag);
  if (auto dir = env("KOVARA_DATA_DIR")) return std::filesystem::path(*dir);
  // A shared base directory gets a subdirectory: /srv/d here gives /srv/d/kovara, while the flag
  // and KOVARA_DATA_DIR are used exactly as given.
  if (auto xdg = env("XDG_DATA_HOME")) return std::filesystem::path(*xdg) / "kovara";
  if (auto home = env("HOME")) return std::filesystem::path(*home) / ".local" / "share" / "kovara";
  if (error) *error = "no data directory: give --data-dir DIR or set KOVARA_DATA_DIR or HOME";
  return std::nullopt;
}

bool ensureWritableDir(const std::filesystem::path& dir, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    if (error) {
      *error = "data directory " + dir.string() + " cannot be created: " +
               (ec ? ec.message() : std::string("not a directory"));
    }
    return false;
  }
  // access() is not enough (read-only mounts, ACLs): prove it with a real write.
  const auto probe = dir / ".kovara-write-test";
  std::string why;
  if (!writeFileAtomically(probe, "ok\n", &why)) {
    if (error) *error = "data directory " + dir.string() + " is not writable: " + why;
    return false;
  }
  // Passing ec keeps remove from throwing; its result is not looked at, so a probe file left
  // behind still counts as success.
  std::filesystem::remove(probe, ec);
  return true;
}

}  // namespace kvo
