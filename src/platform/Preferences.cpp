/*
 * Keeps string and 32-bit integer preferences in a sorted map and mirrors them to one JSON file.
 * Construction fills the map through parse(); the setters and deletions work on memory and raise a
 * dirty flag, and save() writes serialize()'s text and lowers the flag once the write has
 * succeeded. Getters hand back the caller's fallback when a key is missing or holds the other
 * type.
 */
#include "platform/Preferences.h"

#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/base/AtomicFile.h"
#include "platform/base/mSystem.h"

namespace kvo {

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
  std::error_code ec;
  // A file that does not exist leaves the map empty without a warning.
  if (!std::filesystem::exists(file_, ec)) return;
  std::string error;
  auto text = readSmallFile(file_, MAX_FILE_BYTES, &error);
  if (text && parse(*text, values_, &error)) return;
  values_.clear();
  const std::filesystem::path aside = file_.string() + ".bad";
  std::filesystem::rename(file_, aside, ec);
  mSystem::warn("preferences: " + error + "; starting empty, old file kept as " + aside.string());
}

// Entries are gathered in a local map and moved into out at the very end, so a failure halfway
// leaves out as it was. One bad entry rejects the whole text.
bool Preferences::parse(std::string_view text, std::map<std::string, Value, std::less<>>& out,
                        std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "damaged preferences file: " + why;
    return false;
  };
  if (text.size() > MAX_FILE_BYTES) return fail("too large");
  // The false turns exceptions off: malformed text comes back as a discarded value, tested on the
  // next line.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail("not a JSON object");
  std::map<std::string, Value, std::less<>> values;
  for (const auto& [key, value] : json.items()) {
    if (key.empty() || key.size() > MAX_KEY_BYTES) return fail("bad key length");
    if (value.is_string()) {
      const auto& s = value.get_ref<const std::string&>();
      if (s.size() > MAX_VALUE_BYTES) return fail("value of '" + key + "' too long");
      values.emplace(key, s);
    } else if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
               value.get<int64_t>() <= INT32_MAX) {
      values.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    } else {
      // Fractions, booleans, null, arrays and nested objects end up here, as does 3000000000,
      // which is above INT32_MAX.
      return fail("value of '" + key + "' is neither text nor a 32-bit integer");
    }
  }
  out = std::move(values);
  return true;
}

std::string Preferences::serialize(const std::map<std::string, Value, std::less<>>& values) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    // The key is captured under a new name because C++17 lambdas cannot capture a structured
    // binding directly.
    std::visit([&, &k = key](const auto& v) { json[k] = v; }, value);
  }
  // Replace invalid UTF-8 rather than throw: a preference never blocks the save.
  return json.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string Preferences::getString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  // No conversion between types: a key stored by setInt yields the fallback here.
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

int32_t Preferences::getInt(std::string_view key, int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (const auto* i = std::get_if<int32_t>(&it->second)) return *i;
  return fallback;
}

bool Preferences::setString(std::string_view key, std::string_view value) {
  // An empty key is refused as well, since parse() would reject a whole file containing one.
  if (key.empty() || key.size() > MAX_KEY_BYTES || value.size() > MAX_VALUE_BYTES) {
    mSystem::warn("preferences: refused an oversized entry");
    return false;
  }
  // Replaces an earlier value even if it was an integer, so a key's type can change.
  values_.insert_or_assign(std::string(key), std::string(value));
  dirty_ = true;
  return true;
}

bool Preferences::setInt(std::string_view key, int32_t value) {
  if (key.empty() || key.size() > MAX_KEY_BYTES) {
    mSystem::warn("preferences: refused an oversized key");
    return false;
  }
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
  return true;
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Preferences::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Preferences::deleteAll() {
  // Must run before clear(), which would hide whether there was anything to delete. An earlier
  // unsaved change keeps the flag up.
  dirty_ = dirty_ || !values_.empty();
  values_.clear();
}

bool Preferences::save() {
  std::string error;
  if (writeFileAtomically(file_, serialize(values_), &error)) {
    // After a failed write the flag stays set, so dirty() still reports unsaved changes.
    dirty_ = false;
    return true;
  }
  mSystem::warn("preferences: " + error);
  return false;
}

}  // namespace kvo
