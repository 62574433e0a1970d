#pragma once
// A session that keeps every message the client sends, command and payload.
#include <cstdint>
#include <vector>

#include "protocol/ISession.h"
#include "wire/Message.h"

namespace kvo::test {

class RecordingSession : public ISession {
 public:
  void sendMessage(Message message) override {
    commands.push_back(message.command);
    auto data = message.getData();
    payloads.push_back(data ? *data : ByteArray{});
  }
  int count(int8_t cmd) const {
    int n = 0;
    for (int8_t c : commands) n += c == cmd;
    return n;
  }
  // The payload of the last message of that command; empty when none was sent.
  ByteArray last(int8_t cmd) const {
    for (size_t i = commands.size(); i-- > 0;)
      if (commands[i] == cmd) return payloads[i];
    return {};
  }
  std::vector<int8_t> commands;
  std::vector<ByteArray> payloads;
};

}  // namespace kvo::test
