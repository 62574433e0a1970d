/*
 * Builds the text label of a message; a container command with an empty payload gets the bare
 * command number, since there is no sub-command byte.
 */
#include "wire/record/CommandLabel.h"

#include "wire/Commands.h"

namespace kvo::record {

bool isContainerCommand(int8_t command) {
  return command == cmd::NOT_MAP || command == cmd::NOT_LOGIN || command == cmd::SUB_COMMAND;
}

std::string commandLabel(int8_t command, std::span<const int8_t> payload) {
  std::string label = std::to_string(command);
  if (isContainerCommand(command) && !payload.empty()) label += "/" + std::to_string(payload[0]);
  return label;
}

}  // namespace kvo::record
