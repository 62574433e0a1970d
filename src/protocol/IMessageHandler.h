#pragma once
// What a game session calls: the messages it received (on the frame thread) and its
// connection events (on network threads; an implementation only records them there).
namespace kvo {

class Message;

class IMessageHandler {
 public:
  virtual ~IMessageHandler() = default;
  virtual void onMessage(Message& msg) = 0;
  virtual void onConnectOK(bool isMain1) = 0;
  virtual void onConnectionFail(bool isMain1) = 0;
  virtual void onDisconnected(bool isMain1) = 0;
};

}  // namespace kvo
