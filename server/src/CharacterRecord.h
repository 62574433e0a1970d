#pragma once
// Every field of a character that is kept. A new field is added here and in
// CharacterFields.cpp (how it is written to and read from the character row).
#include <cstdint>
#include <limits>
#include <string>

#include "CharacterPlay.h"

namespace kvo::server {

struct CharacterRecord {
  int32_t id = 0;
  std::string name;
  int8_t gender = 0;
  int16_t head = 0, body = 0, leg = 0;
  int mapId = 0;
  int16_t x = 0, y = 0;
  int64_t power = 0;
  CharacterPlay play;  // HP, KI, money, the bag, the shortcuts, the fighting mode
};

// Character ids travel as 32-bit integers.
inline constexpr int64_t MAX_CHARACTER_ID = std::numeric_limits<int32_t>::max();

}  // namespace kvo::server
