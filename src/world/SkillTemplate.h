#pragma once
// A kind of skill: its name, class and how it is used.
#include <cstdint>
#include <string>

namespace kvo {

struct SkillTemplate {
  int8_t id = 0;
  int32_t classId = 0;
  std::string name;
  int32_t maxPoint = 0;
  int32_t manaUseType = 0;
  int32_t type = 0;
  int32_t iconId = 0;
  std::string damInfo;
  std::string description;
};

}  // namespace kvo
