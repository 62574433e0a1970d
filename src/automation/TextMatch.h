#pragma once
// Case-insensitive matching of player-facing (Vietnamese) texts, by Unicode lower-casing.
#include <string>
#include <string_view>

namespace kvo {

std::string toLowerUtf8(std::string_view text);
// True when `text` contains `word`, ignoring case.
bool containsIgnoreCase(std::string_view text, std::string_view word);

}  // namespace kvo
