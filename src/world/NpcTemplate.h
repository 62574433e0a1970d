#pragma once
// A kind of non-player character.
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

struct NpcTemplate {
  int32_t npcTemplateId = 0;
  std::string name;
  int32_t headId = 0, bodyId = 0, legId = 0;
  std::vector<std::vector<std::string>> menu;
};

}  // namespace kvo
