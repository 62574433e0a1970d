#include "shell/PlatformNetPreferences.h"

#include "platform/Preferences.h"

namespace kvo {

std::optional<int> PlatformNetPreferences::GetInt(std::string_view key) {
  if (!prefs_.hasKey(key)) return std::nullopt;
  return prefs_.getInt(key);
}

void PlatformNetPreferences::SetInt(std::string_view key, int value) { prefs_.setInt(key, value); }

void PlatformNetPreferences::DeleteKey(std::string_view key) { prefs_.deleteKey(key); }

// A failed write is logged by the preferences; the choice stays in force in memory.
void PlatformNetPreferences::Save() { prefs_.save(); }

}  // namespace kvo
