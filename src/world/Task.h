#pragma once
// The own character's main quest.
#include <cstdint>
#include <string>
#include <vector>

namespace kvo {

struct Task {
  struct SubTask {
    std::string name;
    int8_t npcId = 0;
    int16_t mapId = 0;
    std::string contentInfo;
  };
  int16_t taskId = 0;
  int32_t index = 0;
  std::string name;
  std::string details;
  std::vector<SubTask> subNames;
  std::vector<int16_t> counts;
  int16_t count = 0;
};

}  // namespace kvo
