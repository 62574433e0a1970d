#pragma once
// A clan as the client knows it.
#include <cstdint>
#include <string>

namespace kvo {

struct Clan {
  int32_t ID = -1;
  int32_t imgID = 0;
  std::string name;
  std::string slogan;
  std::string leaderName;
  int32_t currMember = 0, maxMember = 0;
  int8_t level = 0;
  int64_t power = 0;
  int32_t clanPoint = 0;
  int32_t value = 0;  // the own clan's server value (-61)
};

}  // namespace kvo
