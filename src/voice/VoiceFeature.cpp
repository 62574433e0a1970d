#include "voice/VoiceFeature.h"

#include <nlohmann/json.hpp>

#include "voice/VoiceBootstrap.h"
#include "wire/Commands.h"
#include "wire/Message.h"

namespace kvo {

bool VoiceFeature::onEvent(const GameEvent& event) {
  if (const auto* voice = std::get_if<event::VoiceMessage>(&event)) {
    Message msg(cmd::VOICE, voice->payload);
    boot_.net().onServerVoice(msg);
    return true;
  }
  if (std::holds_alternative<event::LoginSent>(event)) boot_.net().onLoginSent();
  return false;
}

void VoiceFeature::dumpState(nlohmann::json& out) const {
  const VoiceRoom& room = boot_.room();
  nlohmann::json members = nlohmann::json::array();
  for (int32_t charId : room.memberCharIds()) {
    members.push_back({{"charId", charId}, {"productUserId", room.puidOf(charId)}, {"mic", room.memberMicState(charId)}});
  }
  out["voice"] = {{"signedIn", boot_.auth().Ready()},
                  {"productUserId", boot_.auth().Puid()},
                  {"room", room.roomId},
                  {"joining", room.isJoining()},
                  {"nativeUnavailable", boot_.auth().NativeUnavailable()},
                  {"members", members}};
}

}  // namespace kvo
