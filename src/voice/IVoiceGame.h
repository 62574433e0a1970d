#pragma once
// What the voice classes see of the game variant they serve (variant 1): its game session,
// dialogs and notice line, whether the player is on the game screen, the map and zone, the
// device, the engine's master volume and log.
#include <string>

#include "wire/Message.h"

namespace kvo {

class IVoiceGame {
 public:
  virtual ~IVoiceGame() = default;
  virtual bool isConnected() const = 0;
  virtual void sendMessage(Message message) = 0;
  virtual void startOKDlg(const std::string& text) = 0;
  // The game screen's notice line (skipped when there is none).
  virtual void addInfo(const std::string& text) = 0;
  // The current screen is the game screen and the own character has a char id above 0.
  virtual bool inGameScreen() const = 0;
  virtual int mapID() const = 0;
  virtual int zoneID() const = 0;
  virtual std::string platformName() const = 0;
  virtual std::string deviceName() const = 0;
  virtual std::string deviceModel() const = 0;
  virtual float masterVolume() const = 0;
  virtual void setMasterVolume(float volume) = 0;
  // The voice layer's trace (debug level) and what goes wrong (warnings).
  virtual void log(const std::string& line) = 0;
  virtual void logWarning(const std::string& line) = 0;
};

}  // namespace kvo
