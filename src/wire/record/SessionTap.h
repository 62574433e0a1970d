#pragma once
// What a game session reports to a recorder. The session calls it on its own threads: a
// message just before its bytes are written, or as soon as it arrived and before it is
// handled, so a recording always keeps a request before the answer it caused.
#include <cstdint>
#include <span>

#include "wire/Framing.h"

namespace kvo::record {

class SessionTap {
 public:
  virtual ~SessionTap() = default;
  virtual void message(Direction direction, int8_t command, std::span<const int8_t> payload) = 0;
  // The transport connected; the key request goes out next. readOptions: READ_LONG_AS_INT.
  virtual void opened(uint8_t readOptions) = 0;
  // The connection that opened ended; byServer: the server or the network ended it.
  virtual void closed(bool byServer) = 0;
};

}  // namespace kvo::record
