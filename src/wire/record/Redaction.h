#pragma once
// Secrets never reach a recording: the password fields of the login (-29/0) and the
// registration (-29/1), a guest's account name (its only credential: -29/0 with type 1, the
// guest fields of -29/1, -101 both ways), the protection codes (-28/37, -28/39, -28/41), the
// inventory lock code (-104) and the card fields (-28/16) are replaced by markers. The
// replay compares the client's requests after the same replacement.
#include <cstdint>
#include <span>
#include <string_view>

#include "wire/Bytes.h"
#include "wire/Framing.h"

namespace kvo::record {

// Stands in for a secret text; an empty text stays empty (it hides nothing).
inline constexpr std::string_view SECRET_MARKER = "<redacted>";
// Stands in for a secret number.
inline constexpr int32_t SECRET_NUMBER = 0;

struct Redacted {
  ByteArray payload;
  bool changed = false;  // a secret was replaced, or the payload could not be read and
                         // everything after its sub-command was dropped
};

Redacted redactSecrets(Direction direction, int8_t command, std::span<const int8_t> payload);

}  // namespace kvo::record
