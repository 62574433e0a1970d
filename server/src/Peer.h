#pragma once
// One connected client as the game world sees it: it can be sent messages and dropped.
#include <cstdint>
#include <string>

#include "wire/Bytes.h"

namespace kvo::server {

class Peer {
 public:
  virtual ~Peer() = default;
  // Queues one message (framed and scrambled by the connection).
  virtual void send(int8_t command, const ByteArray& payload) = 0;
  // Ends the connection after what is queued has gone out; logged once with the reason.
  virtual void drop(const std::string& reason) = 0;
  // Connection number and address, for log lines.
  virtual const std::string& label() const = 0;
  // The source address without the port: what failed logins are counted by.
  virtual const std::string& host() const = 0;
};

}  // namespace kvo::server
