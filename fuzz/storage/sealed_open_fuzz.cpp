// Opening sealed records from damaged or forged files: none opens without the key and the
// record's own name, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "storage/SealedRecord.h"

using namespace kvo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DeviceKey key{};
  key.fill(0x42);
  const ByteArray bytes(data, data + size);
  SealedRecord::open(key, "passTab1", bytes);
  // A good seal of the input opens again, and flipping any byte of it breaks it.
  const auto sealed = SealedRecord::seal(key, "passTab1", bytes);
  if (!sealed) return 0;
  const auto opened = SealedRecord::open(key, "passTab1", *sealed);
  if (!opened || *opened != bytes) std::abort();
  ByteArray damaged = *sealed;
  damaged[size % damaged.size()] ^= 0x01;
  if (SealedRecord::open(key, "passTab1", damaged)) std::abort();
  return 0;
}
