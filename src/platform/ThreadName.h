#pragma once
// Names of threads as the system shows them (at most 15 bytes on Linux).
#include <string>
#include <string_view>

namespace kvo {

void setCurrentThreadName(std::string_view name);
std::string currentThreadName();

}  // namespace kvo
