#pragma once
// The client's crash-safe whole-file write (platform/base/AtomicFile.h), raising on failure as the
// server's start-up and save paths expect.
#include <filesystem>
#include <string_view>

namespace kvo::server {

// Throws std::runtime_error naming the step that failed; the target is then unchanged.
void writeFileAtomically(const std::filesystem::path& target, std::string_view content);

}  // namespace kvo::server
