#pragma once
// Stored preferences: a small JSON file in the data dir. Values change in memory; save()
// writes the whole file atomically (temp file, fsync, rename, fsync of the directory).
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace kvo {

class Preferences {
 public:
  static constexpr size_t MAX_FILE_BYTES = 1 << 20;
  static constexpr size_t MAX_KEY_BYTES = 256;
  static constexpr size_t MAX_VALUE_BYTES = 64 * 1024;

  // Reads the file if present; a damaged file is logged, kept aside as "<file>.bad" and
  // the preferences start empty.
  explicit Preferences(std::filesystem::path file);

  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  int32_t getInt(std::string_view key, int32_t fallback = 0) const;
  // False (and logged) when the key or value exceeds its cap.
  bool setString(std::string_view key, std::string_view value);
  bool setInt(std::string_view key, int32_t value);
  bool hasKey(std::string_view key) const;
  void deleteKey(std::string_view key);
  void deleteAll();
  // Writes the file; false with the reason logged on failure (the values stay in memory).
  bool save();
  // Changed since the last successful save (the engine saves at quit, as players expect).
  bool dirty() const { return dirty_; }

  const std::filesystem::path& file() const { return file_; }

  // Parses the file format; false with a reason for anything malformed. Exposed for tests
  // and the fuzz target.
  using Value = std::variant<std::string, int32_t>;
  static bool parse(std::string_view text, std::map<std::string, Value, std::less<>>& out,
                    std::string* error);
  static std::string serialize(const std::map<std::string, Value, std::less<>>& values);

 private:
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
};

}  // namespace kvo
