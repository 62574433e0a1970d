/*
 * Connects the game's feature callbacks to the voice subsystem and keeps no voice state of its
 * own. Events go to VoiceNet or the settings panel, touches and painting to VoiceUI, and the marks
 * beside names are decided from the room's member table. The state dump reads room, mixer, devices
 * and HUD together, so it shows what they hold at that moment.
 */
#include "voice/VoiceFeature.h"

#include <nlohmann/json.hpp>

#include "voice/IVoiceScreen.h"
#include "voice/VoiceChat.h"
#include "voice/VoiceConst.h"
#include "wire/Commands.h"
#include "wire/Message.h"
#include "world/Char.h"

namespace kvo {

void VoiceFeature::step() {
  // A dialog over the game screen keeps the taps for itself.
  if (!screen_.dialogOpen()) chat_.ui().handleTouch();
}

// Returns true for a voice message and for the settings key. The login news is passed on but still
// yields false.
bool VoiceFeature::onEvent(const GameEvent& event) {
  VoiceBootstrap& boot = chat_.bootstrap();
  if (const auto* voice = std::get_if<event::VoiceMessage>(&event)) {
    // The payload is wrapped as a message again so that VoiceNet can read it from its first byte,
    // the message type.
    Message msg(cmd::VOICE, voice->payload);
    boot.net().onServerVoice(msg);
    return true;
  }
  if (std::holds_alternative<event::LoginSent>(event)) boot.net().onLoginSent();
  // While the chat is open the key is left alone, so typing a "v" there does not open the panel.
  if (const auto* key = std::get_if<event::KeyTyped>(&event); key && key->code == SETTINGS_KEY && !screen_.chatOpen()) {
    VoiceUI& ui = chat_.ui();
    ui.menuOpen ? ui.closeMenu() : ui.openSettings();
    return true;
  }
  return false;
}

void VoiceFeature::menuRows(std::vector<MenuRow>& rows) {
  rows.push_back({SETTINGS_ROW, [this] { chat_.ui().openSettings(); }});
}

// The id is captured by value, since the row's action may run after this call has returned.
void VoiceFeature::characterMenuRows(int32_t charId, std::vector<MenuRow>& rows) {
  // No reason is asked for and no note written: the server gets the bare report.
  rows.push_back({REPORT_ROW, [this, charId] { chat_.bootstrap().net().sendReport(charId, 0, nullptr); }});
}

void VoiceFeature::paintOverlay(mGraphics& g) { chat_.ui().paint(g); }

void VoiceFeature::paintBesideName(mGraphics& g, const Char& c, int nameRight, int nameMidY) {
  const VoiceRoom& room = chat_.bootstrap().room();
  // Every state other than MIC_ACTIVE gets the mark, so a member just added, whose state is still
  // MIC_UNAVAILABLE, shows it too. Characters outside the member table get none.
  if (!room.inRoom() || !room.hasMember(c.charID) || room.memberMicState(c.charID) == VoiceConst::MIC_ACTIVE) return;
  chat_.ui().paintMuteIcon(g, nameRight + 15, nameMidY + 1);
}

bool VoiceFeature::holdsMapTaps() const { return chat_.ui().menuOpen; }

void VoiceFeature::onResetToLogin() { chat_.ui().closeMenu(); }

void VoiceFeature::dumpState(nlohmann::json& out) const {
  const VoiceBootstrap& boot = chat_.bootstrap();
  const VoiceRoom& room = boot.room();
  const VoiceMixer& mixer = chat_.mixer();
  nlohmann::json members = nlohmann::json::array();
  // The ids are a copy and each lookup below stands alone: for a member removed in between, the id
  // is empty and the state MIC_UNAVAILABLE.
  for (int32_t charId : room.memberCharIds()) {
    nlohmann::json m = {{"charId", charId}, {"productUserId", room.puidOf(charId)}, {"mic", room.memberMicState(charId)}};
    // Only the other members are mixed: the own entry has neither.
    if (const auto it = mixer.appliedGains().find(charId); it != mixer.appliedGains().end()) {
      m["gain"] = it->second;
      // Tells the outcome of the mixer's last update, not a gain computed now.
      m["received"] = !mixer.isFar(charId);
    }
    members.push_back(std::move(m));
  }
  const VoiceDevices& devices = chat_.devices();
  const VoiceUI& ui = chat_.ui();
  out["voice"] = {{"signedIn", boot.auth().Ready()},
                  {"productUserId", boot.auth().Puid()},
                  {"room", room.roomId},
                  {"joining", room.isJoining()},
                  {"testing", room.IsTesting},
                  {"nativeUnavailable", boot.auth().NativeUnavailable()},
                  {"micActive", ui.micActive},
                  {"speakerOn", ui.speakerOn},
                  {"settingsOpen", ui.menuOpen},
                  {"input", {{"id", devices.selectedInputId}, {"name", devices.selectedInputName}}},
                  {"output", {{"id", devices.selectedOutputId}, {"name", devices.selectedOutputName}}},
                  {"members", members}};
}

}  // namespace kvo
