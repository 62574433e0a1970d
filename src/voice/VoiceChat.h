#pragma once
// The voice subsystem of the process, put together: the driver with sign-in and rooms, the
// room's audio settings, the devices, the proximity mixer, the phone's audio mode and the
// HUD with the player's toggles. The room calls back into these through IVoiceRoomHooks.
#include <string>
#include <vector>

#include "voice/IVoiceRoomHooks.h"
#include "voice/PlatformAudioController.h"
#include "voice/VoiceAudio.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceDevices.h"
#include "voice/VoiceMixer.h"
#include "voice/VoiceUI.h"
#include "voice/audio/AudioEngine.h"

namespace kvo {

class IMicPermission;
class IVoiceGame;
class IVoiceScreen;

class VoiceChat final : public IVoiceRoomHooks {
 public:
  // androidAudio: the phone's audio manager; none on a desktop.
  VoiceChat(IVoiceGame& game, EosAuth::PlatformFactory factory, VoiceMixer::Map& map, IVoiceScreen& screen,
            IMicPermission& permission, AndroidAudioManager* androidAudio = nullptr);
  ~VoiceChat() override;

  VoiceBootstrap& bootstrap() { return boot_; }
  const VoiceBootstrap& bootstrap() const { return boot_; }
  VoiceAudio& audio() { return audio_; }
  const VoiceAudio& audio() const { return audio_; }
  VoiceDevices& devices() { return devices_; }
  const VoiceDevices& devices() const { return devices_; }
  VoiceMixer& mixer() { return mixer_; }
  const VoiceMixer& mixer() const { return mixer_; }
  PlatformAudioController& audioMode() { return audioMode_; }
  VoiceUI& ui() { return ui_; }
  const VoiceUI& ui() const { return ui_; }
  // What the audio engine reported this frame: a notice each, and a device that fell back to
  // the default is no longer the chosen one.
  void onAudioEvents(const std::vector<audio::AudioEvent>& events);

  // IVoiceRoomHooks
  void prepareRoom(voice::IRtcAudioInterface& audio, const std::string& local, const std::string& roomId) override {
    audio_.prepareRoom(audio, local, roomId);
  }
  void stopRoom(const std::string& roomId) override { audio_.stopRoom(roomId); }
  void setMicMuted(bool muted) override { audio_.setMicMuted(muted); }
  void setSpeakerVolume(float volume) override { audio_.setSpeakerVolume(volume); }
  void startMixer(voice::IRtcAudioInterface&, const std::string& local, const std::string&) override {
    mixer_.start(local);
  }
  void stopMixer() override { mixer_.stop(); }
  void updateGains() override { mixer_.updateGains(); }
  void startVoiceMode(bool speakerphone) override { audioMode_.StartVoiceMode(speakerphone); }
  void stopVoiceMode() override { audioMode_.StopVoiceMode(); }
  bool isInVoiceMode() const override { return audioMode_.IsInVoiceMode(); }
  bool micActive() const override { return ui_.micActive; }
  bool speakerOn() const override { return ui_.speakerOn; }
  void setMicActive(bool on) override { ui_.micActive = on; }
  void setSpeakerOn(bool on) override { ui_.speakerOn = on; }
  void onJoinFailed(const std::string& text) override { ui_.onJoinFailed(text); }
  void onDeny(int8_t reason) override { ui_.onDeny(reason); }
  void onSpeaking(bool speaking) override { ui_.onSpeaking(speaking); }

 private:
  IVoiceGame& game_;
  VoiceBootstrap boot_;
  VoiceAudio audio_;
  VoiceMixer mixer_;
  PlatformAudioController audioMode_;
  VoiceDevices devices_;
  VoiceUI ui_;
};

}  // namespace kvo
