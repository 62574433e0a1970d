#pragma once
// The part of the engine's stored preferences that NetConfig needs.
#include <optional>
#include <string_view>

namespace kvo {

class INetPreferences {
 public:
  virtual ~INetPreferences() = default;
  virtual std::optional<int> GetInt(std::string_view key) = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  // Writes the preferences to storage now.
  virtual void Save() = 0;
};

}  // namespace kvo
