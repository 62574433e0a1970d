#pragma once
// Voice control messages on the game session (command 115): the client's requests, and the
// server's messages decoded and acted on. A message cut short is dropped without a word,
// keeping what was already applied.
#include <cstdint>
#include <functional>
#include <string>

#include "voice/IVoiceNet.h"
#include "wire/Message.h"

namespace kvo {

class IVoiceGame;
class IVoiceRoomHooks;
class EosAuth;
class VoiceRoom;

class VoiceNet : public IVoiceNet {
 public:
  VoiceNet(IVoiceGame& game, IVoiceRoomHooks& hooks) : game_(game), hooks_(hooks) {}
  void attach(EosAuth& auth, VoiceRoom& room) {
    auth_ = &auth;
    room_ = &room;
  }

  void sendRegister();
  void sendJoin();
  void sendLeave();
  void sendJoinTest();
  void sendMicState(int8_t state);
  void sendReport(int32_t targetId, int8_t reason, const std::string* note);
  void onServerVoice(Message& msg) override;
  void onLoginSent();

 private:
  void send(int8_t type, const std::function<void(myWriter&)>& fields = {});
  void act(int8_t type, myReader& r);

  IVoiceGame& game_;
  IVoiceRoomHooks& hooks_;
  EosAuth* auth_ = nullptr;
  VoiceRoom* room_ = nullptr;
};

}  // namespace kvo
