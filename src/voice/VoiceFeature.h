#pragma once
// Voice chat as a feature of the variant it serves: the server's voice control messages
// (115) and the news that the login request left go to the voice subsystem, and the state
// dump gets its "voice" part. The voice HUD is drawn here once it exists.
#include "game/Feature.h"

namespace kvo {

class VoiceBootstrap;

class VoiceFeature final : public Feature {
 public:
  explicit VoiceFeature(VoiceBootstrap& boot) : boot_(boot) {}

  std::string_view name() const override { return "Voice"; }
  bool onEvent(const GameEvent& event) override;
  // "voice": signed in, product user id, room, joining, the members.
  void dumpState(nlohmann::json& out) const override;

 private:
  VoiceBootstrap& boot_;
};

}  // namespace kvo
