// Engine key codes of any value through the key table and the slot table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/KeySlots.h"
#include "text/MyKeyMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 4 <= size; i += 4) {
    int32_t key = 0;
    std::memcpy(&key, data + i, 4);
    for (int32_t code : {kvo::MyKeyMap::map(key), key}) {
      for (int slot : kvo::slotsOfKeyCode(code)) {
        if (slot < 0 || slot >= kvo::KEY_SLOT_COUNT) __builtin_trap();
      }
    }
  }
  return 0;
}
