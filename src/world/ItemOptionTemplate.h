#pragma once
// Kind of an item bonus; `name` marks where the value goes with '#'.
#include <cstdint>
#include <string>

namespace kvo {

struct ItemOptionTemplate {
  int32_t id = 0;
  std::string name;
  int32_t type = 0;
};

}  // namespace kvo
