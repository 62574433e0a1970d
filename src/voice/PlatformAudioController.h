#pragma once
// Puts the phone's audio into communication mode while the player is in a voice room, routed
// to the loudspeaker unless a headset is connected, and back to normal afterwards. On a
// desktop there is no such audio manager: the controller only logs what it would do.

namespace kvo {

// The Android audio manager's own methods, reached through the engine's Java bridge. Any of
// them may throw when the bridge, the activity or the manager is missing.
class AndroidAudioManager {
 public:
  static constexpr int MODE_NORMAL = 0;
  static constexpr int MODE_IN_COMMUNICATION = 3;

  virtual ~AndroidAudioManager() = default;
  virtual void setMode(int mode) = 0;
  virtual void setSpeakerphoneOn(bool on) = 0;
  virtual bool isWiredHeadsetOn() = 0;
  virtual bool isBluetoothA2dpOn() = 0;
  virtual bool isBluetoothScoOn() = 0;
};

class PlatformAudioController {
 public:
  // No manager: a desktop build.
  explicit PlatformAudioController(AndroidAudioManager* manager = nullptr) : manager_(manager) {}

  void StartVoiceMode(bool speakerphone);
  void StopVoiceMode();
  bool IsInVoiceMode() const { return isInVoiceMode; }

 private:
  bool headsetConnected();

  AndroidAudioManager* manager_;
  bool isInVoiceMode = false;
};

}  // namespace kvo
