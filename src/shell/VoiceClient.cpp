/*
 * Connects the voice subsystem to one variant of the game. The class passes itself to the voice
 * chat as its game, map and screen, and answers those interfaces by reading the variant's current
 * state on each call, without caching it. Each frame runs the audio engine, hands its events to
 * the chat and then advances the voice driver.
 */
#include "shell/VoiceClient.h"

#include "game/FeatureRegistry.h"
#include "platform/Engine.h"
#include "platform/base/mSystem.h"
#include "protocol/ISession.h"
#include "protocol/ISessionControl.h"
#include "protocol/Service.h"
#include "shell/GameCanvas.h"
#include "shell/Main.h"
#include "shell/game/GameScr.h"
#include "voice/platform/MurmurVoicePlatform.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

// Members are initialised in the order the class declares them, not the order written here: the
// audio host before the engine that uses it, then the media, the permission and the chat. Moving a
// declaration would hand out references to objects not yet built.
VoiceClient::VoiceClient(Main& variant1, Engine& engine)
    : main_(variant1),
      engine_(engine),
      audio_(audioHost_),
      media_(audio_),
      chat_(*this,
            [this] {
              return std::make_unique<voice::MurmurVoicePlatform>((engine_.dataDir() / "voice" / "device-id").string(),
                                                                  media_);
            },
            *this, *this, permission_) {
  // Missing sound is only logged; construction goes on and the feature is still registered.
  if (!audioHost_.available()) mSystem::warn("[VOICE] no sound: " + audioHost_.initError());
  main_.features().add(feature_);
}

// The feature is a member, so it must leave the list before it is destroyed, or the variant would
// keep a dangling reference. The variant must therefore outlive this object.
VoiceClient::~VoiceClient() { main_.features().remove(feature_); }

void VoiceClient::frame() {
  const int64_t now = mSystem::currentTimeMillis();
  chat_.onAudioEvents(audio_.tick(now));
  // The first frame has no predecessor (-1) and counts as 0 seconds. Later ones convert
  // milliseconds: 1000 then 1016 gives 0.016.
  const float dt = lastFrameMs_ < 0 ? 0.0f : static_cast<float>(now - lastFrameMs_) / 1000.0f;
  lastFrameMs_ = now;
  bootstrap().update(dt);
}

bool VoiceClient::isConnected() const { return main_.session().isConnected(); }

void VoiceClient::sendMessage(Message message) {
  // Without a session the message is dropped silently.
  if (ISession* session = main_.service().session()) session->sendMessage(std::move(message));
}

void VoiceClient::startOKDlg(const std::string& text) { main_.gameCanvas().startOKDlg(text); }

void VoiceClient::addInfo(const std::string& text) { main_.mapState().info1.addInfo(text, 0); }

// True only with a game screen current and an own character whose id is above 0. The cast of a
// null screen gives null, hence false.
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
void VoiceClient::log(const std::string& line) { mSystem::debug(line); }
void VoiceClient::logWarning(const std::string& line) { mSystem::warn(line); }

std::optional<MapPosition> VoiceClient::ownPosition() const {
  const auto me = main_.world().myCharz();
  if (!me) return std::nullopt;
  return MapPosition{me->cx, me->cy};
}

std::optional<MapPosition> VoiceClient::positionOf(int32_t charId) const {
  const auto c = main_.mapState().findCharInMap(charId);
  if (!c) return std::nullopt;
  return MapPosition{c->cx, c->cy};
}

int VoiceClient::canvasWidth() const { return main_.gameCanvas().w; }
int VoiceClient::canvasHeight() const { return main_.gameCanvas().h; }
std::optional<Image> VoiceClient::loadImage(const std::string& path) { return main_.gameCanvas().loadImage(path); }
FontLibrary& VoiceClient::fontLibrary() { return engine_.fonts(); }

PointerState VoiceClient::pointer() const {
  const GameCanvas& c = main_.gameCanvas();
  // The values are matched by position, so their order must follow PointerState's fields. The
  // result is a copy; clearAllPointerEvents clears the canvas's flags, not a state already taken.
  return {c.isPointerDown, c.isPointerJustDown, c.isPointerJustRelease, c.isPointerClick, c.px, c.py};
}

void VoiceClient::clearAllPointerEvents() { main_.gameCanvas().clearAllPointerEvent(); }
bool VoiceClient::isOfflineMap() const { return main_.tileMap().isOfflineMap(); }
bool VoiceClient::dialogOpen() const { return main_.gameCanvas().currentDialog != nullptr; }
bool VoiceClient::chatOpen() const { return main_.gameCanvas().isChatOpen; }

}  // namespace kvo
