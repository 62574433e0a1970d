#pragma once
// What the shell needs from one game session (the main one or the second one). Main hands
// out one per session; until the sessions are installed an offline stand-in answers.
#include <cstdint>
#include <string>

namespace kvo {

class ISessionControl {
 public:
  virtual ~ISessionControl() = default;
  virtual void connect(const std::string& host, int port) = 0;
  virtual void close() = 0;
  virtual bool isConnected() const = 0;
  // An attempt is under way (connecting, or connected and waiting for the server's key).
  virtual bool isConnecting() const = 0;
  // Drops the queued outgoing messages.
  virtual void clearSendingMessage() = 0;
  // Hands received messages to the dispatcher (one GUI pass's share).
  virtual void update() = 0;
  // Last measured round trip, below 0 when unknown.
  virtual int32_t pingMs() const = 0;
  // The endpoint that failed is still the one being connected to.
  virtual bool isCompareIPConnect() const = 0;
  // After connecting: the client type and the device package information.
  virtual void sendClientInfo() = 0;
  // Connected, and the bytes travel encrypted.
  virtual bool isEncrypted() const { return false; }
};

// The stand-in: never connected, does nothing.
class OfflineSession final : public ISessionControl {
 public:
  void connect(const std::string&, int) override {}
  void close() override {}
  bool isConnected() const override { return false; }
  bool isConnecting() const override { return false; }
  void clearSendingMessage() override {}
  void update() override {}
  int32_t pingMs() const override { return -1; }
  bool isCompareIPConnect() const override { return true; }
  void sendClientInfo() override {}
};

}  // namespace kvo
