#pragma once
// Voice chat of the process, serving variant 1: the voice subsystem on the voice server's
// platform and the process's one audio engine, seen through variant 1's session, screens,
// map and characters; its feature (voice/VoiceFeature.h) is one of variant 1's. The engine
// object "EOSVoice" of variant 1's scene drives it once per frame.
#include <memory>
#include <string>

#include "platform/Behaviour.h"
#include "voice/IMicPermission.h"
#include "voice/IVoiceGame.h"
#include "voice/IVoiceScreen.h"
#include "voice/VoiceChat.h"
#include "voice/VoiceFeature.h"
#include "voice/audio/AudioEngine.h"
#include "voice/audio/EngineVoiceMedia.h"
#include "voice/audio/SdlAudioHost.h"

namespace kvo {

class Engine;
class Main;

class VoiceClient : public IVoiceGame, public VoiceMixer::Map, public IVoiceScreen {
 public:
  VoiceClient(Main& variant1, Engine& engine);
  ~VoiceClient() override;

  VoiceChat& chat() { return chat_; }
  VoiceBootstrap& bootstrap() { return chat_.bootstrap(); }
  // One frame: the audio devices (their events become notices), then the voice driver with
  // the game clock's time since the last frame.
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

  // VoiceMixer::Map
  std::optional<MapPosition> ownPosition() const override;
  std::optional<MapPosition> positionOf(int32_t charId) const override;

  // IVoiceScreen
  int canvasWidth() const override;
  int canvasHeight() const override;
  std::optional<Image> loadImage(const std::string& path) override;
  FontLibrary& fontLibrary() override;
  PointerState pointer() const override;
  void clearAllPointerEvents() override;
  bool isOfflineMap() const override;
  bool dialogOpen() const override;
  bool chatOpen() const override;

 private:
  Main& main_;
  Engine& engine_;
  audio::SdlAudioHost audioHost_;
  audio::AudioEngine audio_;
  audio::EngineVoiceMedia media_;
  DesktopMicPermission permission_;
  VoiceChat chat_;
  VoiceFeature feature_{chat_, *this};  // in variant 1's features while this lives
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
