/*
 * Lets the voice control classes run without a game. The test sets the public fields that the
 * game's getters return, the code under test calls the interface, and the messages, dialogs and
 * log lines it produces pile up in vectors in the order they came. The hooks work the same way for
 * the room side, with two flags for what is running. Nothing is cleared between steps, so a test
 * that counts entries must allow for earlier ones.
 */
#pragma once
// A stand-in for the game variant the voice classes serve, and room hooks that keep what
// they were told, for tests of the voice control classes.
#include <string>
#include <vector>

#include "voice/IVoiceGame.h"
#include "voice/IVoiceRoomHooks.h"
#include "wire/Bytes.h"

namespace kvo::test {

class VoiceTestGame : public IVoiceGame {
 public:
  struct Sent {
    int8_t type;
    ByteArray fields;  // after the type byte
  };

  bool connected = true;
  bool inGame = true;
  int map = 1, zone = 0;
  float master = 1.0f;
  std::string device = "test-device";
  std::vector<Sent> sent;
  std::vector<std::string> dialogs, notices, logs, warnings;

  // The voice sub-types sent so far, in order.
  std::vector<int8_t> sentTypes() const {
    std::vector<int8_t> types;
    for (const auto& s : sent) types.push_back(s.type);
    return types;
  }

  bool isConnected() const override { return connected; }
  void sendMessage(Message message) override {
    // A message without data becomes an empty array, which the next line drops because it has no
    // type byte to read.
    const ByteArray data = message.getData().value_or(ByteArray{});
    // Messages of other commands vanish without a trace, so sent can't show that one went out.
    if (message.command != 115 || data.empty()) return;
    // A payload of {3, 1, 2} is kept as type 3 with fields {1, 2}; a payload of the type byte
    // alone gives empty fields.
    sent.push_back({data[0], ByteArray(data.begin() + 1, data.end())});
  }
  void startOKDlg(const std::string& text) override { dialogs.push_back(text); }
  void addInfo(const std::string& text) override { notices.push_back(text); }
  bool inGameScreen() const override { return inGame; }
  int mapID() const override { return map; }
  int zoneID() const override { return zone; }
  std::string platformName() const override { return "Linux"; }
  std::string deviceName() const override { return device; }
  std::string deviceModel() const override { return "test-model"; }
  float masterVolume() const override { return master; }
  void setMasterVolume(float volume) override { master = volume; }
  void log(const std::string& line) override { logs.push_back(line); }
  void logWarning(const std::string& line) override { warnings.push_back(line); }
};

class VoiceTestHooks : public IVoiceRoomHooks {
 public:
  std::vector<std::string> failures;
  std::vector<int> denies;
  // Each call is kept, repeats included, so the last entry is the current state.
  std::vector<bool> micMuted;
  bool mixerRunning = false;
  bool voiceMode = false;

  void onJoinFailed(const std::string& text) override {
    failures.push_back(text);
    // Inherited from the hooks interface, so a failed join also goes through the microphone
    // switch.
    setMicActive(false);
  }
  void onDeny(int8_t reason) override { denies.push_back(reason); }
  void setMicMuted(bool muted) override { micMuted.push_back(muted); }
  void startMixer(voice::IRtcAudioInterface&, const std::string&, const std::string&) override { mixerRunning = true; }
  void stopMixer() override { mixerRunning = false; }
  void startVoiceMode(bool) override { voiceMode = true; }
  void stopVoiceMode() override { voiceMode = false; }
  bool isInVoiceMode() const override { return voiceMode; }
};

}  // namespace kvo::test
