#pragma once
// Where the dispatcher hands voice control messages (command 115, variant 1 only).
namespace kvo {

class Message;

class IVoiceNet {
 public:
  virtual ~IVoiceNet() = default;
  virtual void onServerVoice(Message& msg) = 0;
};

}  // namespace kvo
