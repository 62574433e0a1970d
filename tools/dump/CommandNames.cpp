#include "CommandNames.h"

#include "wire/record/CommandLabel.h"

namespace kvo::dump {

std::string nameOf(bool toServer, int8_t command, std::span<const int8_t> payload) {
  const Side side = toServer ? Side::ToServer : Side::ToClient;
  const bool container = record::isContainerCommand(command) && !payload.empty();
  const int sub = container ? payload[0] : NO_SUB;
  for (const CommandName& n : commandNames()) {
    if (n.command == command && n.sub == sub && (n.side == side || n.side == Side::Both)) return n.name;
  }
  return {};
}

}  // namespace kvo::dump
