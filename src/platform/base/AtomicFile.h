#pragma once
// Crash-safe whole-file writes: a temp file beside the target (mode 0600), every byte
// written, fsync, rename over the target, fsync of the directory. Every call is checked.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kvo {

// Whether writeFileAtomically syncs the directory itself, or leaves that to a caller that
// syncs it once for several files (the rename is atomic either way; the sync makes it last).
enum class DirectorySync { Now, ByCaller };

// True on success; otherwise false with the failing step and errno text in *error, and the
// target left as it was.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr,
                         DirectorySync directorySync = DirectorySync::Now);

// fsync of a directory, so renames and deletions in it survive a crash; false with the
// failing step and errno text in *error.
bool syncDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

// The whole file, at most maxBytes; none if missing, unreadable or larger (reason in *error).
std::optional<std::string> readSmallFile(const std::filesystem::path& file, size_t maxBytes,
                                         std::string* error = nullptr);

}  // namespace kvo
