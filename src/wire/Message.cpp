/*
 * Each constructor creates either a reader or a writer, and the accessors throw StreamError when
 * the other one is asked for.
 */
#include "wire/Message.h"

namespace kvo {

// The cast picks the int8_t constructor; 229 becomes command -27.
Message::Message(int command) : Message(static_cast<int8_t>(command)) {}

Message::Message(int8_t command) : command(command), dos(std::make_unique<myWriter>()) {}

Message::Message(int8_t command, ByteArray data, const ReadOptions* options)
    : command(command), dis(std::make_unique<myReader>(std::move(data))), options_(options) {}

myReader& Message::reader() {
  if (!dis) throw StreamError("message " + std::to_string(command) + " has no payload to read");
  return *dis;
}

myWriter& Message::writer() {
  if (!dos) throw StreamError("message " + std::to_string(command) + " is not for sending");
  return *dos;
}

// Unlike writer(), this does not throw on a received message but returns no bytes.
OptionalBytes Message::getData() const {
  if (!dos) return std::nullopt;
  return dos->getData();
}

int64_t Message::readLong() {
  if (longAsInt()) return reader().readInt();
  return reader().readLong();
}

}  // namespace kvo
