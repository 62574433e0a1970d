#pragma once
// Text kept as hexadecimal pairs of its bytes XORed with a key repeated along it (the stored
// server list, the hub's decoder). Reading ignores every "-"; writing uses lowercase digits.
#include <optional>
#include <string>
#include <string_view>

namespace kvo {

std::string hexXorEncode(std::string_view text, std::string_view key);
// Absent for anything but whole hexadecimal pairs (after the "-" are gone) or with an empty
// key. The bytes are not checked to be UTF-8.
std::optional<std::string> hexXorDecode(std::string_view stored, std::string_view key);

}  // namespace kvo
