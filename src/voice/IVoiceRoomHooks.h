#pragma once
// What a voice room drives besides the platform: the audio settings of the room, the
// proximity mixer, the phone's audio mode, and the player's toggles and voice notices. The
// defaults do nothing and keep the toggles, for a client without those parts.
#include <cstdint>
#include <string>

#include "voice/platform/IVoicePlatform.h"

namespace kvo {

class IVoiceRoomHooks {
 public:
  virtual ~IVoiceRoomHooks() = default;
  // audio of the room
  virtual void prepareRoom(voice::IRtcAudioInterface& /*audio*/, const std::string& /*local*/,
                           const std::string& /*roomId*/) {}
  virtual void stopRoom(const std::string& /*roomId*/) {}
  virtual void setMicMuted(bool /*muted*/) {}
  virtual void setSpeakerVolume(float /*volume*/) {}
  // proximity mixer
  virtual void startMixer(voice::IRtcAudioInterface& /*audio*/, const std::string& /*local*/,
                          const std::string& /*roomId*/) {}
  virtual void stopMixer() {}
  virtual void updateGains() {}
  // the phone's audio mode
  virtual void startVoiceMode(bool /*speakerphone*/) {}
  virtual void stopVoiceMode() {}
  virtual bool isInVoiceMode() const { return false; }
  // the player's toggles and notices
  virtual bool micActive() const { return micActive_; }
  virtual bool speakerOn() const { return speakerOn_; }
  virtual void setMicActive(bool on) { micActive_ = on; }
  virtual void setSpeakerOn(bool on) { speakerOn_ = on; }
  // A join failed: the text goes to the notice line and the microphone toggle goes off.
  virtual void onJoinFailed(const std::string& text) = 0;
  // The server gave no room (S_JOIN_DENY).
  virtual void onDeny(int8_t reason) = 0;
  virtual void onSpeaking(bool /*speaking*/) {}

 private:
  bool micActive_ = false;
  bool speakerOn_ = true;
};

}  // namespace kvo
