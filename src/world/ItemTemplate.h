#pragma once
// What an item is: kind, class, name, icon and the body part it shows.
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

struct ItemTemplate {
  int16_t id = 0;
  int8_t type = 0;
  int8_t gender = 0;
  std::string name;
  std::vector<std::string> subName;
  std::string description;
  int8_t level = 0;
  int16_t iconID = 0;
  int16_t part = -1;
  bool isUpToUp = false;
  int32_t w = 0, h = 0;
  int32_t strRequire = 0;
};

}  // namespace kvo
