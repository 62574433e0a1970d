#pragma once
// The anti-bot question (-85) both ways: the server's new question, and one character of the
// player's answer.
#include <cstdint>
#include <string>

#include "wire/Bytes.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo::messages {

// -85/0 to the client, after the sub-command: the picture's length (ushort) and its bytes (a
// PNG), then the characters offered as keys (text, one key per character).
struct AntiBotQuestion {
  ByteArray picture;
  std::string keys;
  void read(myReader& r);
  // A picture longer than a ushort can say is refused (StreamError).
  void write(myWriter& w) const;
  bool operator==(const AntiBotQuestion&) const = default;
};

// -85 to the server: one character as typed or tapped, a 0 byte and its low 8 bits.
struct AntiBotAnswer {
  uint8_t character = 0;
  void read(myReader& r);
  void write(myWriter& w) const;
  bool operator==(const AntiBotAnswer&) const = default;
};

}  // namespace kvo::messages
