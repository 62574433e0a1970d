#pragma once
// Shared pieces of the session tests: a handler that records what the session delivers,
// polling with a deadline, and the server's side of the bytes for scripted transports.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "wire/Framing.h"
#include "protocol/IMessageHandler.h"
#include "wire/Message.h"
#include "wire/Scrambler.h"

namespace kvo::test {

struct Received {
  int8_t command;
  std::vector<int8_t> payload;
};

class RecordingHandler : public IMessageHandler {
 public:
  enum class Event { ConnectOK, ConnectionFail, Disconnected };
  struct EventRecord {
    Event event;
    bool isMain;
  };

  void onMessage(Message& msg) override;
  void onConnectOK(bool isMain) override { record(Event::ConnectOK, isMain); }
  void onConnectionFail(bool isMain) override { record(Event::ConnectionFail, isMain); }
  void onDisconnected(bool isMain) override { record(Event::Disconnected, isMain); }

  std::vector<Received> messages();
  size_t messageCount();
  std::vector<EventRecord> events();
  bool has(Event event, bool isMain);
  // Called for every message on the dispatching thread.
  std::function<void(const Received&)> onEach;

 private:
  void record(Event event, bool isMain);
  std::mutex mutex_;
  std::vector<Received> messages_;
  std::vector<EventRecord> events_;
};

// Polls cond, calling pump before each look, until it holds or the deadline passes.
bool eventually(const std::function<bool()>& cond, const std::function<void()>& pump = {},
                std::chrono::milliseconds timeout = std::chrono::seconds(3));

// The server's side of a connection, for transports the test feeds by hand.
class ServerSide {
 public:
  explicit ServerSide(std::vector<int8_t> key = {0x13, 0x37, 0x42}) : key_(std::move(key)) {}
  // The key message (unscrambled); afterwards frames are scrambled.
  std::vector<int8_t> keyMessage(const std::string& ip2 = "", int32_t port2 = 0,
                                 bool isConnect2 = false);
  std::vector<int8_t> frame(int8_t command, const std::vector<int8_t>& payload);
  Scrambler& scrambler() { return scrambler_; }

 private:
  std::vector<int8_t> key_;
  Scrambler scrambler_;
};

// Log lines captured while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  std::vector<std::string> lines();
  bool contains(const std::string& text);

 private:
  // Shared with the sink: a session thread that took the sink just before the capture ended
  // may still write a line, after this object is gone.
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
};

}  // namespace kvo::test
