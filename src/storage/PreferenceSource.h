#pragma once
// The stored preferences as the record store sees them: the old home of records (hex
// text under the record's key), read during migration and wiped with the store.
#include <optional>
#include <string>
#include <string_view>

namespace kvo {

class PreferenceSource {
 public:
  virtual ~PreferenceSource() = default;
  // Text under exactly this key, if any.
  virtual std::optional<std::string> getString(std::string_view key) = 0;
  // Removes one key and persists the change; a missing key is no error.
  virtual void deleteKey(std::string_view key) = 0;
  // Removes every key and persists the change.
  virtual void deleteAll() = 0;
};

}  // namespace kvo
