#pragma once
// Failure of a transport operation (socket, TLS, WebSocket). The message is shown to the
// player or logged as is.
#include <stdexcept>
#include <string>

namespace kvo {

class NetError : public std::runtime_error {
 public:
  explicit NetError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kvo
