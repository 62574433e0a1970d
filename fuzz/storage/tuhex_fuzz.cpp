// Hex text of old preference records: any text decodes or is refused, never more bytes
// than half its length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/KhoDuLieu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto bytes = kvo::KhoDuLieu::TuHex(text);
  if (bytes && bytes->size() != size / 2) std::abort();
  kvo::KhoDuLieu::TenTep(text);
  return 0;
}
