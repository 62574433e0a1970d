/*
 * Stands in for a network session behind ISessionControl: connect() stores its target, most other
 * requests only add to a counter, and the answers come from public fields the test sets. Neither
 * connect() nor close() changes connected or connecting, so the test moves those itself.
 */
#pragma once
// A session the test controls: connected or not, with a given ping.
#include <string>

#include "protocol/ISessionControl.h"

namespace kvo::test {

class FakeSession : public ISessionControl {
 public:
  void connect(const std::string& h, int p) override {
    host = h;
    port = p;
    ++connects;
  }
  void close() override { ++closes; }
  bool isConnected() const override { return connected; }
  bool isConnecting() const override { return connecting; }
  void clearSendingMessage() override { ++clears; }
  void update() override {}
  int32_t pingMs() const override { return ping; }
  bool isCompareIPConnect() const override { return true; }
  void sendClientInfo() override { ++clientInfos; }

  bool connected = false, connecting = false;
  int32_t ping = -1;
  std::string host;
  int port = 0, connects = 0, closes = 0, clears = 0, clientInfos = 0;
};

}  // namespace kvo::test
