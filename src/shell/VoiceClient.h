#pragma once
// Voice chat of the process, serving variant 1: the voice subsystem on the voice server's
// platform, seen through variant 1's session, screens and map, with the player's toggles and
// voice notices; its feature (voice/VoiceFeature.h) is one of variant 1's. The engine object
// "EOSVoice" of variant 1's scene drives it once per frame.
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "voice/IVoiceGame.h"
#include "voice/IVoiceRoomHooks.h"
#include "voice/VoiceBootstrap.h"
#include "voice/VoiceFeature.h"
#include "voice/platform/IVoiceMedia.h"

namespace kvo {

class Engine;
class Main;

class VoiceClient : public IVoiceGame, public IVoiceRoomHooks {
 public:
  VoiceClient(Main& variant1, Engine& engine);
  ~VoiceClient() override;

  VoiceBootstrap& bootstrap() { return boot_; }
  // One frame, with the game clock's time since the last one.
  void frame();

  // IVoiceGame
  bool isConnected() const override;
  void sendMessage(Message message) override;
  void startOKDlg(const std::string& text) override;
  void addInfo(const std::string& text) override;
  bool inGameScreen() const override;
  int mapID() const override;
  int zoneID() const override;
  std::string platformName() const override { return "LinuxPlayer"; }
  std::string deviceName() const override;
  std::string deviceModel() const override;
  float masterVolume() const override { return masterVolume_; }
  void setMasterVolume(float volume) override { masterVolume_ = volume; }
  void log(const std::string& line) override;
  void logWarning(const std::string& line) override;

  // IVoiceRoomHooks: the notices of the voice menu (its drawing and devices come later).
  void onJoinFailed(const std::string& text) override;
  void onDeny(int8_t reason) override;

 private:
  Main& main_;
  Engine& engine_;
  voice::NullVoiceMedia media_;  // no audio devices yet: rooms are joined, nothing is heard
  VoiceBootstrap boot_;
  VoiceFeature feature_{boot_};  // in variant 1's features while this lives
  int64_t lastFrameMs_ = -1;
  float masterVolume_ = 1.0f;
};

// The engine object that drives the voice client; it lives as long as variant 1's scene.
class VoiceDriver final : public Behaviour {
 public:
  explicit VoiceDriver(VoiceClient& client) : client_(client) {}
  void start() override { client_.bootstrap().auth().Startup(); }
  void onGUI(const GuiEvent& event) override {
    if (event.type == GuiEventType::Repaint) client_.frame();
  }
  void onApplicationPause(bool paused) override {
    paused ? client_.bootstrap().onPause() : client_.bootstrap().onResume();
  }
  void onApplicationQuit() override { client_.bootstrap().onQuit(); }

 private:
  VoiceClient& client_;
};

}  // namespace kvo
