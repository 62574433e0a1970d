#pragma once
// Crash-safe whole-file replacement: a temporary file beside the target (mode 0600), every
// byte written, fsync, rename over the target, fsync of the directory. A crash leaves either
// the old file or the new one, never half of one.
#include <filesystem>
#include <string_view>

namespace kvo::server {

// Throws std::runtime_error naming the step that failed; the target is then unchanged.
void writeFileAtomically(const std::filesystem::path& target, std::string_view content);

}  // namespace kvo::server
