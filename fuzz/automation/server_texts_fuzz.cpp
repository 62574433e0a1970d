// Texts the server sends that the character automation reads: an intrinsic result or choice
// ("... +N%", "... dưới N%", "... đến N%") and a sprite sheet's name ("..._CxR"). Any bytes;
// what they give back stays within the text and within the sizes a sheet may have.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/Ctv2Loader.h"
#include "automation/IntrinsicText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kvo::IntrinsicText parsed = kvo::parseIntrinsic(text);
  if (parsed.name.size() > text.size()) __builtin_trap();
  if (parsed.value && text.find('%') == std::string_view::npos) __builtin_trap();
  if (kvo::intrinsicMaximum(text) && text.find("đến ") == std::string_view::npos) __builtin_trap();
  if (const auto sheet = kvo::Ctv2Loader::sheetSize(std::string(text)); sheet && (sheet->first <= 0 || sheet->second <= 0))
    __builtin_trap();
  return 0;
}
