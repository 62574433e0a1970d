#pragma once
// NetConfig's view of the engine's stored preferences. Install it at start-up:
//   NetConfig::SetPreferences(std::make_shared<PlatformNetPreferences>(engine.preferences()));
#include "net/INetPreferences.h"

namespace kvo {

class Preferences;

class PlatformNetPreferences : public INetPreferences {
 public:
  explicit PlatformNetPreferences(Preferences& prefs) : prefs_(prefs) {}

  std::optional<int> GetInt(std::string_view key) override;
  void SetInt(std::string_view key, int value) override;
  void DeleteKey(std::string_view key) override;
  void Save() override;

 private:
  Preferences& prefs_;
};

}  // namespace kvo
