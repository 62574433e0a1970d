/*
 * Carries out what the protocol side asks of the interface, by two routes. Screen switches, login
 * actions and connection changes are queued by later() and run in order when runLoginSteps is
 * called; dialogs, loading state, camera and input requests act at once on the canvas and game
 * screen. Notices become game events and go through publish to the variant's features. The object
 * holds no interface state beyond the queue, so each call reads the canvas, world and session as
 * they are at that moment, and a queued step sees them as they are when it runs.
 */
#include "shell/VariantClient.h"

#include "automation/Ctv2Loader.h"
#include "game/FeatureRegistry.h"
#include "net/NetConfig.h"
#include "platform/mGraphics.h"
#include "platform/base/mSystem.h"
#include "protocol/Controller.h"
#include "protocol/GameSession.h"
#include "protocol/ISessionControl.h"
#include "protocol/MapLoader.h"
#include "protocol/Service.h"
#include "shell/ChooseCharScr.h"
#include "shell/CreateCharScr.h"
#include "shell/GameCanvas.h"
#include "shell/IServerScreen.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/Management.h"
#include "shell/ServerListScreen.h"
#include "shell/SessionWiring.h"
#include "shell/game/GameScr.h"
#include "shell/game/TransportScr.h"
#include "shell/SoundMn.h"
#include "shell/SplashScr.h"
#include "shell/panel/Panel.h"
#include "text/mResources.h"
#include "world/World.h"

namespace kvo {

void VariantClient::showOk(const std::string& text) { main_.gameCanvas().startOKDlg(text); }

void VariantClient::closeDialog() { main_.gameCanvas().endDlg(); }

void VariantClient::runLoginSteps() {
  // Steps asked for while these run wait for the next frame step.
  std::vector<std::function<void()>> steps;
  // Swapping empties loginSteps_ before the first step runs. A step that calls later() then
  // appends to the member and not to the vector being walked, where a reallocation would
  // invalidate the loop.
  steps.swap(loginSteps_);
  for (const auto& step : steps) step();
}

// The switch itself is in switchScreen; a caller must not expect currentScreen to have changed
// when this returns.
void VariantClient::showScreen(Screen screen) {
  later([this, screen] { switchScreen(screen); });
}

void VariantClient::switchScreen(Screen screen) {
  GameCanvas& canvas = main_.gameCanvas();
  switch (screen) {
    case Screen::Login:
    case Screen::Register: {
      LoginScr& login = main_.loginScr();
      // Registering happens on the login screen, so both cases make it current first. When it is
      // already current it is not switched to again, and Register only adds its action.
      if (canvas.currentScreen != &login) login.switchToMe();
      if (screen == Screen::Register) login.actRegister();
      break;
    }
    case Screen::ChooseChar: {
      ChooseCharScr& choose = main_.chooseCharScr();
      // The character count is read when the step runs, so it includes a list that arrived after
      // the request, and it is handed over before the screen becomes current.
      choose.updateChooseCharacter(static_cast<int>(main_.world().charList.size()));
      choose.switchToMe();
      break;
    }
    case Screen::CreateChar:
      main_.createCharScr().switchToMe();
      break;
    case Screen::ZoneList:
      main_.panel().show("zones", /*ask=*/false);
      break;
    case Screen::FriendList:
      main_.panel().show("friends", /*ask=*/false);
      break;
    case Screen::Shop:
      main_.panel().show("shop", /*ask=*/false);
      break;
    case Screen::Intrinsics:
      main_.panel().show("intrinsic", /*ask=*/false);
      break;
    case Screen::SecondPet:
      main_.panel().show("pet2", /*ask=*/false);
      break;
    case Screen::LuckyRound:
      publish(event::LuckyRoundShown{});  // the hub draws the wheel
      break;
    case Screen::TopUp:
      // A screen of a feature not built yet: what it would show is in the world.
      break;
  }
}

void VariantClient::stopPanelsAndSound() {
  main_.panel().hide();
  main_.sound().stopAll();
  main_.world().zones.clear();  // the zone list was the old map's
}

void VariantClient::showTransport(int16_t maxTime, int8_t type) { main_.transportScr().show(maxTime, type); }

// The wait flag is cleared in every case, but the server screen comes up only from the login
// screen. A player who has already moved on to another screen is not pulled back.
void VariantClient::endLoginWait() {
  GameCanvas& canvas = main_.gameCanvas();
  canvas.isContinueToLogin = false;
  if (canvas.loginScr && canvas.currentScreen == canvas.loginScr && canvas.serverScreen)
    canvas.serverScreen->screen().switchToMe();
}

// Only resets state: the map wait, the login wait and the loading deadline that beginMapLoading
// sets. It changes no screen and shows no message, so the caller does that separately.
void VariantClient::loginRefused() {
  GameCanvas& canvas = main_.gameCanvas();
  main_.world().isLoadingMap = false;
  canvas.isContinueToLogin = false;
  canvas.timeBreakLoading = 0;
}

// Acts at once, unlike showScreen. The login screen, the splash and the game screen each keep
// their place; from other screens the server screen takes over, provided the canvas has one.
void VariantClient::showServerScreen() {
  GameCanvas& canvas = main_.gameCanvas();
  if (!canvas.serverScreen) return;
  if (canvas.loginScr && canvas.currentScreen == canvas.loginScr) return;
  // The splash hands over by itself once connected (and marks the server screen ready); a
  // player in a map stays there.
  if (canvas.splashScr && canvas.currentScreen == canvas.splashScr.get()) return;
  if (canvas.currentScreen == &main_.gameScr()) return;
  canvas.serverScreen->screen().switchToMe();
}

void VariantClient::savePass() {
  later([this] { main_.loginScr().savePass(); });
}
void VariantClient::doLogin() {
  later([this] { main_.loginScr().doLogin(); });
}
void VariantClient::forgetTemporaryAccount() {
  later([this] { main_.loginScr().forgetTemporaryAccount(); });
}
void VariantClient::closeSession() {
  later([this] { main_.session().close(); });
}
void VariantClient::connectIfNeeded() {
  later([this] { main_.gameCanvas().connect(); });
}
// The name is captured by value, because the caller's string may be gone by the time the step
// runs.
void VariantClient::saveTemporaryAccount(const std::string& name) {
  later([this, name] { main_.loginScr().saveTemporaryAccount(name); });
}
// clientType is worked out inside the step, so the values sent are those of the moment of sending,
// not of the request.
void VariantClient::sendClientType() {
  later([this] { main_.service().setClientType(clientType(main_)); });
}
void VariantClient::loginTemporaryAccount(const std::string& name) {
  later([this, name] { main_.loginScr().loginTemporaryAccount(name); });
}

// Both conditions are checked when the step runs. If either stops it, linkDefault keeps its
// earlier value and nothing is fetched.
void VariantClient::getServerList(const std::string& link) {
  later([this, link] {
    // A list given on the command line stays.
    if (!NetConfig::ChoPhepChonMayChu() || main_.management().serverListFromCommandLine) return;
    ServerListScreen& s = main_.serverListScreen();
    s.linkDefault = link;
    s.GetServerList(link);
  });
}

void VariantClient::beginMapLoading() {
  GameCanvas& canvas = main_.gameCanvas();
  // The deadline is an absolute time in milliseconds: now plus the allowed loading time.
  // loginRefused puts it back to 0.
  canvas.timeBreakLoading = mSystem::currentTimeMillis() + MapLoader::LOADING_BREAK_MS;
  canvas.isLoading = true;
  canvas.endDlg();
}

// The coordinates are passed on unchanged, so -1 for both places the view on the own character.
// The tile pictures are loaded only if the map uses another tile set than the loaded one.
void VariantClient::placeCamera(int32_t cx, int32_t cy) {
  GameScr& scr = main_.gameScr();
  scr.loadCamera(false, cx, cy);
  scr.loadMainTile();
}

// Puts the view on its target in one go, where updateCamera would approach it over several steps.
// The target must already be set, for instance by placeCamera.
void VariantClient::snapCamera() {
  GameScr& scr = main_.gameScr();
  scr.cmx = scr.cmtoX;
  scr.cmy = scr.cmtoY;
}

void VariantClient::clearPointer() { main_.gameCanvas().clearAllPointerEvent(); }

void VariantClient::clearKeys() {
  GameCanvas& canvas = main_.gameCanvas();
  canvas.clearKeyHold();
  canvas.clearKeyPressed();
}

// The own character must exist by now, since it is used without a null test. dHP and dMP take its
// current values before the switch, so the screen does not start with those of an earlier map.
void VariantClient::showGameScreen() {
  GameScr& scr = main_.gameScr();
  const auto me = main_.world().myCharz();
  scr.dHP = me->cHP;
  scr.dMP = me->cMP;
  scr.switchToMe();
}

void VariantClient::showMapNotice(const std::string& mapName, int32_t zoneId) {
  GameCanvas& canvas = main_.gameCanvas();
  // The dialog closes first: closing it hides the notice too.
  canvas.endDlg();
  canvas.infoDlg.show(mapName, main_.resources().zone + " " + std::to_string(zoneId),
                      MapLoader::ZONE_NOTICE_STEPS);
  canvas.isLoading = false;
  main_.gameScr().showArrival(mapName);
}

void VariantClient::endMapLoading() { main_.gameCanvas().isLoading = false; }
void VariantClient::exitClient() { main_.exit(); }

// A session of host h and port 5000 gives "h:5000". The pointer form of dynamic_cast yields null
// for another kind of session, which gives "?".
std::string VariantClient::serverAddress() const {
  const auto* session = dynamic_cast<const GameSession*>(&main_.session());
  return session ? session->host() + ":" + std::to_string(session->port()) : std::string("?");
}

int VariantClient::zoomLevel() const { return main_.g().zoomLevel; }
bool VariantClient::lowGraphic() const { return main_.gameCanvas().lowGraphic; }
std::optional<Image> VariantClient::loadImage(std::string_view path) { return main_.gameCanvas().loadImage(path); }

void VariantClient::mapEntered() {
  main_.sound().playMapMusic();
  publish(event::MapEntered{});
}
// infoLine and takeNpcLongMessage pass back whether a feature consumed the event, so the caller
// can handle it otherwise; the remaining notices drop that answer.
bool VariantClient::infoLine(const std::string& text) { return publish(event::InfoLine{text}); }
void VariantClient::serverAlert(const std::string& text) { publish(event::ServerAlert{text}); }
void VariantClient::systemNotice(const std::string& text) { publish(event::SystemNotice{text}); }
void VariantClient::npcDialog(int16_t npcId, const std::string& text) { publish(event::NpcDialog{npcId, text}); }
bool VariantClient::takeNpcLongMessage() { return publish(event::NpcLongMessage{}); }
void VariantClient::mapTransportList() { publish(event::MapTransportList{}); }
void VariantClient::intrinsicResult(const std::string& info) { publish(event::IntrinsicResult{info}); }
void VariantClient::modNotice(const std::string& text) { publish(event::ModNotice{text}); }
// The picture goes straight to the loader that handles images by name; it is not published, so
// features get no event for it.
void VariantClient::imageByNameArrived(const std::string& name, const Image& image) {
  main_.ctv2Loader().OnImageArrived(name, image);
}
void VariantClient::hit(int32_t charId, int64_t damage, bool critical) { publish(event::Hit{charId, damage, critical}); }
void VariantClient::voiceMessage(const ByteArray& payload) { publish(event::VoiceMessage{payload}); }

// Callers build the event inside the call, so the reference ends with it; a feature that needs the
// data later must keep its own copy.
bool VariantClient::publish(const GameEvent& event) { return main_.features().publish(event); }

}  // namespace kvo
