// The hub's stored button layout ("buttonPositions"): any bytes; a layout it accepts keeps
// the seven buttons within their offsets and reads back the same from its own form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "automation/ButtonLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kvo::ButtonLayout;
  const auto layout = ButtonLayout::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!layout) return 0;
  if (layout->buttons().size() != ButtonLayout::defaults().buttons().size()) __builtin_trap();
  for (const auto& b : layout->buttons())
    if (b.at.x < -ButtonLayout::MAX_OFFSET || b.at.x > ButtonLayout::MAX_OFFSET || b.at.y < -ButtonLayout::MAX_OFFSET ||
        b.at.y > ButtonLayout::MAX_OFFSET)
      __builtin_trap();
  if (ButtonLayout::parse(layout->format()) != layout) __builtin_trap();
  return 0;
}
