#pragma once
// Crash-safe whole-file replacement: the bytes go to "<name>~tmp" (mode 0600, truncated),
// are written in full, fsynced, renamed over <name>, and the directory is fsynced. After a
// crash at any moment the file holds either its old bytes or its new bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kvo::AtomicFile {

// Marks temp files; never part of a record's file name.
inline constexpr std::string_view TEMP_SUFFIX = "~tmp";

// True on success; otherwise false with `error` naming the failed step and the reason,
// and no temp file left behind.
bool write(const std::filesystem::path& file, const void* data, size_t size, std::string& error);

// fsync of a directory, so renames and deletions in it survive a crash.
bool syncDirectory(const std::filesystem::path& dir, std::string& error);

// Removes temp files a crash left in dir; returns how many.
int removeStrayTemps(const std::filesystem::path& dir);

}  // namespace kvo::AtomicFile
