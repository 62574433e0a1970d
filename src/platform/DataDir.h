#pragma once
// Where the player's data lives: --data-dir, else $KOVARA_DATA_DIR, else
// $XDG_DATA_HOME/kovara, else ~/.local/share/kovara.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kvo {

using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
// The process environment (empty values count as unset).
std::optional<std::string> processEnv(const char* name);

// The directory to use; none (reason in *error) when not even $HOME is known.
std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& flag,
                                                    const EnvLookup& env, std::string* error);
// Creates the directory if missing and proves it writable; false with one line naming the
// path otherwise.
bool ensureWritableDir(const std::filesystem::path& dir, std::string* error);

}  // namespace kvo
