#pragma once
// Directory upkeep around the crash-safe writes of platform/base/AtomicFile.h (temp file beside
// the target, fsync, rename, fsync of the directory).
#include <filesystem>
#include <string>
#include <string_view>

namespace kvo::StoreDirectory {

// The suffix of writeFileAtomically's temp files. Record file names end in "-" and eight
// hex digits, so no record is ever mistaken for a temp file.
inline constexpr std::string_view TEMP_SUFFIX = ".tmp";

// fsync of a directory, so renames and deletions in it survive a crash; false with the
// failed step and reason in `error`.
bool sync(const std::filesystem::path& dir, std::string& error);

// Removes the temp files a crash left in dir; returns how many.
int removeStrayTemps(const std::filesystem::path& dir);

}  // namespace kvo::StoreDirectory
