#include "wire/record/CommandLabel.h"

namespace kvo::record {

bool isContainerCommand(int8_t command) { return command == -28 || command == -29 || command == -30; }

std::string commandLabel(int8_t command, std::span<const int8_t> payload) {
  std::string label = std::to_string(command);
  if (isContainerCommand(command) && !payload.empty()) label += "/" + std::to_string(payload[0]);
  return label;
}

}  // namespace kvo::record
