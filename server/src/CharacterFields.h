#pragma once
// The fields of a character record as one JSON object: the character row's `record` column
// and the entries of an imported accounts.json read through the same two functions. A new
// persisted field is a member of CharacterRecord plus one line in each function (with a
// default for records written before it existed).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace kvo::server {

struct CharacterRecord;

// Version of the record layout, stored in the object as "v".
inline constexpr int CHARACTER_RECORD_VERSION = 1;

// Everything but the id and the name, which have columns of their own.
nlohmann::json characterFields(const CharacterRecord& c);
// Fills c from an object written by characterFields (or an accounts.json entry). Throws
// std::runtime_error naming the field for a missing, mistyped or out-of-range value.
void readCharacterFields(const nlohmann::json& j, CharacterRecord& c);

// An integer member in [lo, hi]; throws std::runtime_error naming it otherwise.
int64_t intMember(const nlohmann::json& j, const char* key, int64_t lo, int64_t hi);
// Same, with a default when the member is missing.
int64_t intMember(const nlohmann::json& j, const char* key, int64_t lo, int64_t hi, int64_t fallback);
std::string textMember(const nlohmann::json& j, const char* key);

}  // namespace kvo::server
