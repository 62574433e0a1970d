#include "shell/PlayState.h"

#include <nlohmann/json.hpp>
#include <typeinfo>

#include "net/NetConfig.h"
#include "protocol/Session_ME.h"
#include "protocol/Session_ME2.h"
#include "shell/SessionWiring.h"
#include "shell/GameCanvas.h"
#include "shell/LoginScr.h"
#include "shell/Main.h"
#include "shell/ServerListScreen.h"
#include "world/MapState.h"
#include "world/TileMap.h"
#include "world/World.h"

namespace kvo {

void playState(Main& m, nlohmann::json& out) {
  const ServerListScreen& servers = m.serverListScreen();
  out["server"] = {{"name", servers.tenMayChu()},
                   {"index", servers.ipSelect},
                   {"count", servers.address.size()},
                   {"testConnect", servers.testConnect},
                   {"proto", NetConfig::GiaoThuc() == GiaoThucMang::WSS ? "wss" : "tcp"},
                   {"tls", NetConfig::DungTls()}};
  try {
    out["connection"] = sessionsDumpState(m.sessionME(), m.sessionME2());
  } catch (const std::bad_cast&) {
    out["connection"] = {{"main", {{"connected", m.session().isConnected()}}}};
  }
  const TileMap& map = m.tileMap();
  out["map"] = {{"id", map.mapID}, {"name", map.mapName}, {"zone", map.zoneID}};
  const World& w = m.world();
  if (w.myChar) {
    const Char& me = *w.myChar;
    out["me"] = {{"id", me.charID}, {"name", me.cName}, {"x", me.cx}, {"y", me.cy},
                 {"state", me.statusMe}};
  } else {
    out["me"] = nullptr;
  }
  const MapState& scr = m.mapState();
  out["inMap"] = {{"chars", scr.vCharInMap.size()},
                  {"mobs", scr.vMob.size()},
                  {"npcs", scr.vNpc.size()},
                  {"items", scr.vItemMap.size()}};
  out["autoPlay"] = {{"on", scr.isAutoPlay}, {"canAutoPlay", scr.canAutoPlay}, {"isChangeZone", scr.isChangeZone}};
  const Capcha& capcha = scr.capcha;
  std::string keys;
  for (const auto& key : capcha.strCapcha) keys += key;
  out["antiBot"] = {{"open", capcha.isOpen()}, {"keys", keys}, {"input", capcha.keyInput}};
  const GameCanvas& c = m.gameCanvas();
  out["waits"] = {{"login", c.isContinueToLogin || w.timeLogin > 0},
                  {"loginQueue", w.timeLogin},
                  {"loadingMap", w.isLoadingMap}};
  const LoginScr& login = m.loginScr();
  out["login"] = {{"isLogin2", login.isLogin2}, {"isCheck", login.isCheck}};
}

}  // namespace kvo
