#pragma once
// One game message: a command number and its payload. A message built for sending owns a
// myWriter (dos); a received message wraps its payload in a myReader (dis).
//
// readLong() follows the server's "long as int" switch (ModFunc::isReadInt). A received
// message may be created on a network thread, so it is given a pointer to the variant's
// switch at creation (`&main.modFunc().isReadInt`) and reads it when readLong is called;
// no pointer means the switch is off (8-byte longs).
#include <atomic>
#include <cstdint>
#include <memory>

#include "wire/Bytes.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo {

class Message {
 public:
  int8_t command = 0;
  std::unique_ptr<myReader> dis;  // set only on received messages
  std::unique_ptr<myWriter> dos;  // set only on messages for sending

  // For sending; the int form keeps the low 8 bits of the command.
  explicit Message(int command);
  explicit Message(int8_t command);
  // Received: wraps data (moved in, not copied).
  Message(int8_t command, ByteArray data, const std::atomic<bool>* readIntSwitch = nullptr);

  Message(Message&&) noexcept = default;
  Message& operator=(Message&&) noexcept = default;

  // StreamError when the message has no reader (a message for sending) or no writer.
  myReader& reader();
  myWriter& writer();
  OptionalBytes getData() const;

  // 4 bytes sign-extended while the switch is on, else 8 bytes.
  int64_t readLong();
  // Called after a message was sent or handled; releases nothing.
  void cleanup() {}

 private:
  const std::atomic<bool>* readIntSwitch_ = nullptr;
};

}  // namespace kvo
