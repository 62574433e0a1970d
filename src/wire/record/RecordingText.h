#pragma once
// A recording as text, one line per record (kovara-dump): number, time, session, direction
// (">" to the server, "<" to the client), the command and its payload, decoded where a
// decoder is known, else in hex.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "wire/record/Recording.h"

namespace kvo::record {

struct TextOptions {
  size_t hexLimit = 96;  // payload bytes shown in hex; 0: all
  // The payload as text, or nothing to show it in hex. Given the direction, the command and
  // the payload (the sub-command byte included).
  std::function<std::optional<std::string>(const Record&)> decode;
  // A name for the command, or an empty text.
  std::function<std::string(const Record&)> name;
};

std::string headerText(const Header& header);
// number: 1 for the first record.
std::string recordText(const Record& record, size_t number, const TextOptions& options);
std::string hexText(std::span<const int8_t> bytes, size_t limit);

}  // namespace kvo::record
