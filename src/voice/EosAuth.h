#pragma once
// Start-up of the voice platform and the device's sign-in (yielding the product user id),
// and its registration with the game server once per game login.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "voice/platform/IVoicePlatform.h"

namespace kvo {

class IVoiceGame;
class VoiceBootstrap;
class VoiceNet;

class EosAuth {
 public:
  static constexpr int MAX_RETRY = 3;
  static constexpr float PLATFORM_WAIT_S = 15.0f;
  static constexpr float DEVICE_ID_WAIT_S = 10.0f;
  static constexpr float LOGIN_WAIT_S = 15.0f;
  static constexpr float RETRY_PAUSE_S = 3.0f;

  // Makes the platform (the plug-in); it may throw when the platform cannot be had.
  using PlatformFactory = std::function<std::unique_ptr<voice::IVoicePlatform>()>;

  EosAuth(VoiceBootstrap& boot, VoiceNet& net, IVoiceGame& game, PlatformFactory factory)
      : boot_(boot), net_(net), game_(game), factory_(std::move(factory)) {}

  void Startup();
  void OnLoginSent();
  void OnPuidReady(const std::string& id);
  void TryRegister();
  void ResetSession();
  void DisableNativeVoice(const std::string& reason, const std::exception* error);
  std::string DisplayName() const;
  bool IsPlatformReady();

  bool Ready() const { return !puid.empty(); }
  const std::string& Puid() const { return puid; }
  bool NativeUnavailable() const { return nativeUnavailable; }
  const std::string& NativeFailure() const { return nativeFailure; }
  voice::IVoicePlatform* platform() const { return platform_.get(); }
  // Ticks the platform: its completions and notifications run inside.
  void tickPlatform();

  std::string puid;
  bool started = false;
  bool loginSent = false;
  bool registered = false;
  bool nativeUnavailable = false;
  std::string nativeFailure;

 private:
  class StartupRoutine;
  friend class StartupRoutine;
  void runStartup(int attempt);

  VoiceBootstrap& boot_;
  VoiceNet& net_;
  IVoiceGame& game_;
  PlatformFactory factory_;
  std::unique_ptr<voice::IVoicePlatform> platform_;
};

}  // namespace kvo
