#pragma once
// One game message: a command number and its payload. A message built for sending owns a
// myWriter (dos); a received message wraps its payload in a myReader (dis).
//
// readLong() follows the connection's "long as int" read option (ReadOptions, owned by the
// session that received the message). A received message may be created on a network
// thread, so it is given a pointer to its session's options at creation and reads the switch
// when readLong is called; no options means 8-byte longs.
#include <atomic>
#include <cstdint>
#include <memory>

#include "wire/Bytes.h"
#include "wire/myReader.h"
#include "wire/myWriter.h"

namespace kvo {

// How a connection's payloads are read. Set from the frame thread, read by any thread.
struct ReadOptions {
  // The server sends its "long*" fields as 4-byte ints.
  std::atomic<bool> longAsInt{false};
};

class Message {
 public:
  int8_t command = 0;
  std::unique_ptr<myReader> dis;  // set only on received messages
  std::unique_ptr<myWriter> dos;  // set only on messages for sending

  // For sending; the int form keeps the low 8 bits of the command.
  explicit Message(int command);
  explicit Message(int8_t command);
  // Received: wraps data (moved in, not copied).
  Message(int8_t command, ByteArray data, const ReadOptions* options = nullptr);

  Message(Message&&) noexcept = default;
  Message& operator=(Message&&) noexcept = default;

  // StreamError when the message has no reader (a message for sending) or no writer.
  myReader& reader();
  myWriter& writer();
  OptionalBytes getData() const;

  // 4 bytes sign-extended while the switch is on, else 8 bytes.
  int64_t readLong();
  // The switch as it stands now (the width of this message's "long*" fields).
  bool longAsInt() const {
    return options_ && options_->longAsInt.load(std::memory_order_relaxed);
  }
  // Called after a message was sent or handled; releases nothing.
  void cleanup() {}

 private:
  const ReadOptions* options_ = nullptr;
};

}  // namespace kvo
