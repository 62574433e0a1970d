#pragma once
// Voice chat as a feature of the variant it serves (variant 1): the server's voice control
// messages (115) and the news that the login request left go to the voice subsystem; the HUD
// is drawn over the game screen and takes its touches in the step (every touch while the
// settings panel is open), the muted members get their mark beside their names, the game's
// menu gets the row that opens the settings panel, another character's menu the report row,
// and the state dump its "voice" part.
#include "game/Feature.h"

namespace kvo {

class IVoiceScreen;
class VoiceChat;

class VoiceFeature final : public Feature {
 public:
  static constexpr const char* SETTINGS_ROW = "Talk - Cấu hình mic";
  // The row on another character's menu that reports that character to the voice server.
  static constexpr const char* REPORT_ROW = "Tố cáo";
  // The key that opens and closes the settings panel on the game screen.
  static constexpr int SETTINGS_KEY = 'v';

  VoiceFeature(VoiceChat& chat, IVoiceScreen& screen) : chat_(chat), screen_(screen) {}

  std::string_view name() const override { return "Voice"; }
  void step() override;
  bool onEvent(const GameEvent& event) override;
  void menuRows(std::vector<MenuRow>& rows) override;
  void characterMenuRows(int32_t charId, std::vector<MenuRow>& rows) override;
  void paintOverlay(mGraphics& g) override;
  void paintBesideName(mGraphics& g, const Char& c, int nameRight, int nameMidY) override;
  // "voice": sign-in, room, toggles, chosen devices, the members with their gain.
  void dumpState(nlohmann::json& out) const override;
  bool holdsMapTaps() const override;
  void onResetToLogin() override;

 private:
  VoiceChat& chat_;
  IVoiceScreen& screen_;
};

}  // namespace kvo
