#pragma once
// How reports and dumps name a message: its command, with the sub-command for the
// container commands (-28, -29, -30), as "-28/13".
#include <cstdint>
#include <span>
#include <string>

namespace kvo::record {

bool isContainerCommand(int8_t command);
std::string commandLabel(int8_t command, std::span<const int8_t> payload);

}  // namespace kvo::record
