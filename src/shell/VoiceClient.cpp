#include "shell/VoiceClient.h"

#include "platform/Engine.h"
#include "platform/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/ISession.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "protocol/ISessionControl.h"
#include "shell/Main.h"
#include "game/FeatureRegistry.h"
#include "shell/game/GameScr.h"
#include "voice/VoiceConst.h"
#include "voice/platform/MurmurVoicePlatform.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

VoiceClient::VoiceClient(Main& variant1, Engine& engine)
    : main_(variant1),
      engine_(engine),
      boot_(*this, *this, [this] {
        return std::make_unique<voice::MurmurVoicePlatform>((engine_.dataDir() / "voice" / "device-id").string(), media_);
      }) {
  main_.features().add(feature_);
}

VoiceClient::~VoiceClient() { main_.features().remove(feature_); }

void VoiceClient::frame() {
  const int64_t now = mSystem::currentTimeMillis();
  const float dt = lastFrameMs_ < 0 ? 0.0f : static_cast<float>(now - lastFrameMs_) / 1000.0f;
  lastFrameMs_ = now;
  boot_.update(dt);
}

bool VoiceClient::isConnected() const { return main_.session().isConnected(); }

void VoiceClient::sendMessage(Message message) {
  if (ISession* session = main_.service().session()) session->sendMessage(std::move(message));
}

void VoiceClient::startOKDlg(const std::string& text) { main_.gameCanvas().startOKDlg(text); }

void VoiceClient::addInfo(const std::string& text) { main_.mapState().info1.addInfo(text, 0); }

bool VoiceClient::inGameScreen() const {
  const auto& canvas = main_.gameCanvas();
  if (!dynamic_cast<GameScr*>(canvas.currentScreen)) return false;
  const auto me = main_.world().myCharz();
  return me && me->charID > 0;
}

int VoiceClient::mapID() const { return main_.tileMap().mapID; }
int VoiceClient::zoneID() const { return main_.tileMap().zoneID; }
std::string VoiceClient::deviceName() const { return engine_.deviceName(); }
std::string VoiceClient::deviceModel() const { return engine_.deviceModel(); }
void VoiceClient::log(const std::string& line) { mSystem::log(line); }
void VoiceClient::logWarning(const std::string& line) { mSystem::log(line); }

void VoiceClient::onJoinFailed(const std::string& text) {
  logWarning("[VOICE] onJoinFailed: " + text);
  setMicActive(false);
  addInfo(text);
}

void VoiceClient::onDeny(int8_t reason) {
  const char* text = reason == 1   ? "Phòng thoại đang quá tải"
                     : reason == 2 ? "Máy chủ chưa bật thoại"
                     : reason == 4 ? "Đang trong phòng thoại rồi"
                                   : "Không lấy được phòng thoại";
  logWarning(std::string("[VOICE] onDeny: ") + text + " (" + std::to_string(reason) + ")");
  if (reason == 2 || reason == 3) setMicActive(false);
  if (reason == 2) boot_.suspendAutoJoin();
  addInfo(text);
}

}  // namespace kvo
