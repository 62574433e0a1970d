#pragma once
// The names of wire/Commands.h, looked up by direction, command and sub-command (the table
// is generated from the header at build time).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kvo::dump {

enum class Side : uint8_t { Both, ToClient, ToServer };
inline constexpr int NO_SUB = -1000;

struct CommandName {
  Side side;
  int command;
  int sub;  // NO_SUB for a command that is no container
  const char* name;
};

const std::vector<CommandName>& commandNames();

// "MAP_ENTRY", "notLogin::CLIENT_TYPE" style names; empty when the header has none.
std::string nameOf(bool toServer, int8_t command, std::span<const int8_t> payload);

}  // namespace kvo::dump
