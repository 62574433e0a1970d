#pragma once
// One bonus of an item: its kind and value.
#include <cstdint>
#include <memory>

#include "world/ItemOptionTemplate.h"

namespace kvo {

struct ItemOption {
  int32_t param = 0;
  int8_t active = 0;
  int8_t activeCard = 0;
  std::shared_ptr<const ItemOptionTemplate> optionTemplate;
};

}  // namespace kvo
