#pragma once
// Payloads as text for kovara-dump, read with the wire/messages structs where one exists
// for the command and direction; nothing for the others (they are shown in hex).
#include <optional>
#include <string>

#include "wire/messages/Fields.h"
#include "wire/record/Recording.h"

namespace kvo::dump {

// The record's payload read as its message; nothing when no struct is known or the payload
// does not read as one. width: how the record's connection reads "long*" fields.
std::optional<std::string> decodePayload(const record::Record& record, messages::LongWidth width);

}  // namespace kvo::dump
