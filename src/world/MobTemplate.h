#pragma once
// A kind of monster.
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

struct MobTemplate {
  int8_t mobTemplateId = 0;
  int8_t rangeMove = 0;
  int8_t speed = 0;
  int8_t type = 0;  // a Mob::TYPE_... movement kind
  int64_t hp = 0;
  std::string name;
  std::vector<uint8_t> data;  // frame data
  int8_t dartType = 0;
};

}  // namespace kvo
