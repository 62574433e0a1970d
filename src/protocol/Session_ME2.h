#pragma once
// The variant's second connection, for bulk downloads from the server the key message
// names: always plain TCP, no ping, no frame-driven reading; its callbacks carry
// isMain = false.
#include <cstdint>
#include <string>

#include "protocol/GameSession.h"

namespace kvo {

class Session_ME2 : public GameSession {
 public:
  explicit Session_ME2(SessionHost host = {});
  ~Session_ME2() override;

  void connect(const std::string& host, int port) override;
  void update() override;

  int64_t timeWaitConnect = 0;
};

}  // namespace kvo
