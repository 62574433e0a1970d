#pragma once
// The network protocol of the game session; stored as a 32-bit int.
#include <cstdint>

namespace kvo {

enum class GiaoThucMang : int32_t {
  TCP = 0,
  WSS = 1,
};

}  // namespace kvo
