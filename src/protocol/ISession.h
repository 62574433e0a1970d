#pragma once
// Where requests are sent: a session queues the message and its sender thread frames it.
#include "wire/Message.h"

namespace kvo {

class ISession {
 public:
  virtual ~ISession() = default;
  // Queues the message; never blocks and never sends by itself.
  virtual void sendMessage(Message message) = 0;
};

}  // namespace kvo
