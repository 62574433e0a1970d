/*
 * Converts a character record to and from its JSON object and supplies the checked member readers
 * this needs. Reading goes field by field: each number passes intMember with the limits of its C++
 * type before it is narrowed, so a bad value throws instead of wrapping. The play state is handed
 * to playToJson and playFromJson.
 */
#include "CharacterFields.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "CharacterRecord.h"

namespace kvo::server {

using nlohmann::json;

namespace {

constexpr int64_t I16_MIN = std::numeric_limits<int16_t>::min(), I16_MAX = std::numeric_limits<int16_t>::max();
constexpr int64_t I32_MIN = std::numeric_limits<int32_t>::min();
constexpr int64_t I32_MAX = std::numeric_limits<int32_t>::max();

}  // namespace

int64_t intMember(const json& j, const char* key, int64_t lo, int64_t hi) {
  const auto found = j.find(key);
  if (found == j.end()) throw std::runtime_error(std::string("missing \"") + key + "\"");
  // Only integers: a float out of range would not convert safely.
  if (!found->is_number_integer()) throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
  int64_t v = 0;
  // Unsigned values are compared as unsigned first, since one above the int64_t maximum would turn
  // negative when converted. The hi < 0 test keeps the cast of hi from becoming a huge limit.
  if (found->is_number_unsigned()) {
    const auto u = found->get<uint64_t>();
    if (hi < 0 || u > static_cast<uint64_t>(hi)) throw std::runtime_error(std::string("\"") + key + "\" out of range");
    v = static_cast<int64_t>(u);
  } else {
    v = found->get<int64_t>();
  }
  if (v < lo || v > hi) throw std::runtime_error(std::string("\"") + key + "\" out of range");
  return v;
}

// The fallback covers only an absent key; a null or mistyped value still throws. The fallback
// itself is not checked against the range.
int64_t intMember(const json& j, const char* key, int64_t lo, int64_t hi, int64_t fallback) {
  return j.contains(key) ? intMember(j, key, lo, hi) : fallback;
}

std::string textMember(const json& j, const char* key) {
  const auto found = j.find(key);
  if (found == j.end() || !found->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
  return found->get<std::string>();
}

json characterFields(const CharacterRecord& c) {
  return json{{"v", CHARACTER_RECORD_VERSION}, {"gender", c.gender}, {"head", c.head}, {"body", c.body},
              {"leg", c.leg},  {"map", c.mapId},  {"x", c.x},       {"y", c.y},       {"power", c.power},
              {"play", playToJson(c.play)}};
}

void readCharacterFields(const json& j, CharacterRecord& c) {
  if (!j.is_object()) throw std::runtime_error("a character is not an object");
  // Older files may hold any race number; the three known ones are kept.
  c.gender = static_cast<int8_t>(std::clamp<int64_t>(intMember(j, "gender", I32_MIN, I32_MAX), 0, 2));
  c.head = static_cast<int16_t>(intMember(j, "head", I16_MIN, I16_MAX));
  c.body = static_cast<int16_t>(intMember(j, "body", I16_MIN, I16_MAX));
  c.leg = static_cast<int16_t>(intMember(j, "leg", I16_MIN, I16_MAX));
  c.mapId = static_cast<int>(intMember(j, "map", I32_MIN, I32_MAX));
  c.x = static_cast<int16_t>(intMember(j, "x", I16_MIN, I16_MAX));
  c.y = static_cast<int16_t>(intMember(j, "y", I16_MIN, I16_MAX));
  c.power = intMember(j, "power", 0, std::numeric_limits<int64_t>::max(), 0);
  // Records without play state get the defaults of a new CharacterPlay.
  c.play = j.contains("play") ? playFromJson(j["play"]) : CharacterPlay{};
}

}  // namespace kvo::server
